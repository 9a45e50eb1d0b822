#pragma once
// The two game objects that draw the board on the play screen: the tiles displayer (the cells,
// chosen per cell among the layers, their covers, the tool icon on the hovered tile and the
// refusal sign over the clue corner) and the numbers displayer (the selected layer's clue lines
// with the hovered row and column highlighted). Each fades in and out on its own; the play screen
// paces the start and the end of a level on those fades.
#include <array>
#include <vector>

#include "engine/core/objects/GameObject.h"
#include "engine/presentation/media/AppImage.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezSettings.h"
#include "platform/Draw.h"

// Draws the cells, their covers and the pointer's icons; fades the dots, crosses and covered cells.
class TDisplayer_Tiles : public TGameObject {
  QT_CLASS(TDisplayer_Tiles);
  float dEmptyAlpha = 0;  // where EmptyAlpha is going
  float EmptyAlpha = 0;
  Ref<TAppImage> NoImage;
  Ref<TDurezezLevel> Level;

  // [0, k] the colour dot, [1, k] the hammer, for the tile sizes k.
  static inline std::array<std::array<Ref<TAppImage>, kDurezezTileSizes>, 2> CursorIcons{};

  void OnSetup() override;
  void OnUpdate() override;
  void OnDraw() override;
  void OnPrepare() override;
  virtual void SetLevel(const Ref<TDurezezLevel>& level);
  virtual void DrawTile(int row, int col);
  virtual void DrawTiles();
  virtual void DrawCovers();
  // A developer aid, not called: the debug view of every line of the selected layer.
  virtual void DrawDebug();
  virtual void DrawMouseIcon();
  // The dots, crosses and covered cells fade out (20 frames).
  virtual void HideEmpty();
  virtual int isHidden();

private:
  // What the cells' drawing follows: while it is the same, the cells drawn last frame are queued
  // again as they were drawn.
  struct CellsKey {
    const void* level = nullptr;
    const void* logic = nullptr;
    const void* host = nullptr;
    int layer = 0, rows = 0, cols = 0, tileSize = 0;
    float overlayAlpha = 0;
    int64_t changes = -1;
    bool operator==(const CellsKey&) const = default;
  };
  CellsKey keptKey_;
  platform::KeptDraws keptCells_;
  std::vector<TDurezezTile*> coverTiles_;
};

// Draws the selected layer's clue lines; its own colour alpha fades them and every child.
class TDisplayer_Numbers : public TGameObject {
  QT_CLASS(TDisplayer_Numbers);
  float dAlpha = 0;  // where the colour alpha is going
  Ref<TDurezezLevel> Level;

  void OnDraw() override;
  void OnUpdate() override;
  void OnPrepare() override;
  virtual void SetLevel(const Ref<TDurezezLevel>& level);
  virtual void HideNumbers();
  virtual int isHidden();

private:
  // What one line or number of the drawing shows; while every one and the board are the same,
  // the clues drawn last frame are queued again as they were drawn.
  struct Shown {
    const void* object = nullptr;
    const void* image = nullptr;
    const void* color = nullptr;
    float alpha = 0, scale = 0, rotation = 0;
    int x = 0, y = 0, covers = 0;
    bool operator==(const Shown&) const = default;
  };
  struct CluesKey {
    const void* level = nullptr;
    const void* logic = nullptr;
    const void* host = nullptr;
    const void* bands[2] = {nullptr, nullptr};
    float bandScales[2] = {0, 0};
    int layer = -1, tileSize = 0;
    int64_t changes = -1;  // the bands lie along the first row and column of tiles
    bool operator==(const CluesKey& o) const {
      return level == o.level && logic == o.logic && host == o.host && bands[0] == o.bands[0] &&
             bands[1] == o.bands[1] && bandScales[0] == o.bandScales[0] && bandScales[1] == o.bandScales[1] &&
             layer == o.layer && tileSize == o.tileSize && changes == o.changes;
    }
  };
  // What moving the clues follows: while it is the same and every clue's fade has reached its
  // end, moving them again changes nothing.
  struct AdvanceKey {
    const void* level = nullptr;
    const void* logic = nullptr;
    int layer = -1, hard = -1, easy = -1, zeroSensitive = -1;
    float alphaDone = -1, alphaAllDone = -1;
    int64_t changes = -1;
    bool operator==(const AdvanceKey&) const = default;
  };
  // What drawing the clues changes made first, as drawing them would.
  void AdvanceLines(int layer);
  AdvanceKey advanced_;
  bool settled_ = false;
  CluesKey keptCluesKey_;
  std::vector<Shown> shown_, keptShown_;
  std::vector<int> hovers_, keptHovers_;
  platform::KeptDraws keptClues_;
};

// Makes the board displayers, the captions and the tile ghosts known to the run-time type
// registry, so that screen files can name them (game start-up).
void RegisterBoardDisplayClasses();
