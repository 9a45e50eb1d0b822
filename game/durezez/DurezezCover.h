#pragma once
// Covers: the animated overlays of tiles and clue numbers (hover, row and column highlight, held
// line numbers, the done cross, and the one-shot animations after the hand or the hammer acted).
#include <array>
#include <cstdint>

#include "engine/presentation/media/AppImage.h"
#include "platform/Rtti.h"

class TDurezezTile;
class TDurezezNumber;

// The base of all covers.
class TDurezezCover : public Object {
  QT_CLASS(TDurezezCover);
  int isVisible = 0;

  virtual void Free() {}
  virtual void Draw() final;
  virtual void Update() final;
  virtual void Check() {}
  virtual int OnUpdate() { return 0; }
  virtual void OnDraw() {}
  virtual void OnPrepare() { isVisible = 0; }
  virtual void OnInit() {}
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnMouseHover() {}
};

// A cover on a board tile.
class TDurezezTileCover : public TDurezezCover {
  QT_CLASS(TDurezezTileCover);
  Ref<TDurezezTile> Tile;

  static inline float CoverPulse = 0;
  static inline float CoverPulseTarget = 0;

  void Free() override;
  TDurezezTileCover();
  ~TDurezezTileCover() override;
  virtual void SetTile(const Ref<TDurezezTile>& tile);
  virtual void OnFree() {}
  virtual int isSpecialTileCover() { return 0; }
  // Whether it marks a tile of the held line (drawn over the tile's other covers).
  virtual bool isHoldCover() const { return false; }
  void OnDraw() override;
  // The hover pulse, once per frame from the play screen.
  static void UpdateTileCoverA();
};

// A cover on a clue number.
class TDurezezNumberCover : public TDurezezCover {
  QT_CLASS(TDurezezNumberCover);
  Ref<TDurezezNumber> Number;

  void Free() override;
  virtual void OnFree() {}
  TDurezezNumberCover();
  ~TDurezezNumberCover() override;
  virtual void SetNumber(const Ref<TDurezezNumber>& number);
};

// The hovered tile.
class TDurezezTileCover_Over : public TDurezezTileCover {
  QT_CLASS(TDurezezTileCover_Over);
  int OnUpdate() override;
};

// The other tiles of the hovered tile's row and column.
class TDurezezTileCover_OverLine : public TDurezezTileCover {
  QT_CLASS(TDurezezTileCover_OverLine);
  int OnUpdate() override;
};

// A tile of the held line, with its place in the line.
class TDurezezTileCover_Hold : public TDurezezTileCover {
  QT_CLASS(TDurezezTileCover_Hold);
  int OnUpdate() override;
  void OnDraw() override;
  bool isHoldCover() const override { return true; }
};

// The cross over a done clue number.
class TDurezezNumberCover_Done : public TDurezezNumberCover {
  QT_CLASS(TDurezezNumberCover_Done);
  // [number size, 0 one digit / 1 two digits].
  static inline std::array<std::array<Ref<TAppImage>, 2>, 6> DoneCrossImages{};

  // Loads path + "-" size + "-0.png" and "-1.png" for every number size.
  static void Setup(StringView path, int loadLater);
  static void FreeImages();
  int OnUpdate() override;
  void OnDraw() override;
};

// A timed one-shot animation: the covered cell fades away over the tile's new state.
class TDurezezTileCover_Action : public TDurezezTileCover {
  QT_CLASS(TDurezezTileCover_Action);
  int64_t WaitTime = 0;
  float Per = 0;
  float pSpeed = 0.1f;

  void OnDraw() override;
  int OnUpdate() override;
  int isSpecialTileCover() override { return 1; }
  virtual void OnFinish() {}
};

class TDurezezTileCover_Show_OK : public TDurezezTileCover_Action {
  QT_CLASS(TDurezezTileCover_Show_OK);
  virtual void OnDraw1() {}
};
class TDurezezTileCover_Show_X : public TDurezezTileCover_Action {
  QT_CLASS(TDurezezTileCover_Show_X);
  virtual void OnDraw1() {}
};
class TDurezezTileCover_Brake_OK : public TDurezezTileCover_Action {
  QT_CLASS(TDurezezTileCover_Brake_OK);
  virtual void OnDraw1() {}
};
class TDurezezTileCover_Brake_X : public TDurezezTileCover_Action {
  QT_CLASS(TDurezezTileCover_Brake_X);
  virtual void OnDraw1() {}
};

// An empty class kept for the data files that name it.
class TDurezezColor : public Object {
  QT_CLASS(TDurezezColor);
};

Ref<TDurezezTileCover_Show_OK> AddShowOkCover(const Ref<TDurezezTile>& tile, int delay);
Ref<TDurezezTileCover_Show_X> AddShowXCover(const Ref<TDurezezTile>& tile, int delay);
Ref<TDurezezTileCover_Brake_OK> AddBrakeOkCover(const Ref<TDurezezTile>& tile, int delay);
Ref<TDurezezTileCover_Brake_X> AddBrakeXCover(const Ref<TDurezezTile>& tile, int delay);
