#pragma once
// The board logic: each frame it updates the clue lines, finds the hovered tile of the selected
// layer, starts, follows, cancels or applies a hold (a straight line dragged from a start tile)
// and updates the tiles. It is also the board's settings; creating one makes it current.
#include <vector>

#include "game/durezez/DurezezSettings.h"
#include "platform/List.h"

class TDurezezCover;
class TDurezezTileCover;
class TDurezezNumberCover;

class TDurezezLogic : public DurezezSettings {
  QT_CLASS(TDurezezLogic);
  TDurezezLogic();
  ~TDurezezLogic() override;

  Ref<TDurezezLevel> Level;
  Ref<TDurezezTile> Over;
  Ref<TDurezezTile> LastOver;
  Ref<TDurezezTile> HoldStart;
  TList<TDurezezTile> HoldedList;
  int isHolded = 0;  // 0 none, 1 primary, 2 secondary
  int CurrHand = 1;  // 1 hand, 2 hammer
  int isHard = 0;
  int isCoverAnimating = 0;
  TList<TDurezezTileCover> Covers_Tiles;
  TList<TDurezezNumberCover> Covers_Numbers;
  int CountSpecialCovers = 0;
  int DUREZEZ_EVENT_MistakeDone = 0;

  // 1 left, 2 up, 3 right, 4 down, 0 none.
  virtual int FindDir(const Ref<TDurezezTile>& start);
  virtual Ref<TList<TDurezezTile>> FindHoldedList(const Ref<TDurezezTile>& start);
  virtual Ref<TDurezezTile> FindTileHorizontal(const Ref<TDurezezTile>& start, float px);
  virtual Ref<TDurezezTile> FindTileVertical(const Ref<TDurezezTile>& start, float py);
  virtual void UpdateOver();
  virtual void UpdateHold();
  virtual void UpdateTiles();
  virtual void UpdateNumbers();
  virtual void Update();
  virtual void SetLevel(const Ref<TDurezezLevel>& level);
  virtual void SetCurrColorByIndex(int layer);
  virtual void SetCurrHand(int tool);
  // 1 go on, 0 cancel, -1 release.
  virtual int isHoldedDifferent(int kind);
  virtual int isTileHolded(const Ref<TDurezezTile>& tile);
  virtual int isTileColoredUncovered(int row, int col);
  virtual int isTileColored(int row, int col);
  virtual int GetHoldType();
  virtual Ref<TList<TDurezezTile>> GetAllUncoveredTiles();
  virtual Ref<TList<TDurezezTile>> GetAllUncoveredTilesForColor(int layer);
  virtual int GetTileHoldedNumber(const Ref<TDurezezTile>& tile);
  virtual int GetCurrColor();
  virtual void Durezez_Show();
  virtual void Durezez_Brake();
  virtual void ReleaseHand(int kind);
  virtual void ClearHolded();
  virtual void ClearMarks();
  virtual void Clear();
  virtual void ClearTilesCovers();
  virtual void UncoverTilesAtPosition(int row, int col);
  virtual int CatchEvent_MistakeMade();
  virtual void OnSpecialTileCoversFinished() {}

  // Lets go of the level and the cover prototypes (the logic is inert afterwards).
  void Free();
  // A tile's state, pictures or covers changed (its own operations say so): the next cover pass
  // takes it in.
  void TileChanged(TDurezezTile& tile);
  // The tiles of the level's selected layer whose covers may draw something, in row order (every
  // other tile's covers are all hidden), when the last cover pass still stands for that layer;
  // false when it does not and every tile's covers must be drawn.
  bool TilesShowingCovers(const TDurezezLevel& level, std::vector<TDurezezTile*>& out);

private:
  // The cover pass over only the tiles whose covers can show otherwise than at the last pass.
  bool CoverPassNeedsAll() const;
  void UpdateCoversOf(std::vector<TDurezezTile*>& tiles);
  void KeepCoverPassState();

  // What the last cover pass saw. Every tile of the selected layer then had each standard cover
  // (hover, row and column, held line) showing as its update would show it; those covers depend
  // only on the hovered tile, whether anything is held, the held line and the tile's own state.
  Ref<TDurezezLevel> passLevel_;
  int passLayer_ = -1;
  Ref<TDurezezTile> passOver_;
  bool passHeld_ = false;
  std::vector<Ref<TDurezezTile>> passHeldList_;
  // Tiles with a cover of another kind (an action's, or one a level brought): updated every pass.
  std::vector<Ref<TDurezezTile>> watched_;
  // Tiles changed since the last pass.
  std::vector<Ref<TDurezezTile>> changed_;
  // Tiles of the layer with a cover showing, or of another kind, after the last pass, in row order.
  std::vector<Ref<TDurezezTile>> shown_;
  bool coversStale_ = true;  // the next pass takes every tile
  int64_t passCount_ = 0;
  // The hovered tile found last, and where it was looked for: the same pointer over the same
  // board finds the same tile.
  struct HoverKey {
    const void* level = nullptr;
    int layer = -1, x = 0, y = 0, tileSize = 0;
    int64_t changes = -1;
    bool operator==(const HoverKey&) const = default;
  };
  HoverKey hoverKey_;
  Ref<TDurezezTile> hoverFound_;
  // The board the clue lines were last updated for.
  struct NumbersKey {
    const void* level = nullptr;
    int64_t changes = -1;
    int hard = -1;
    bool operator==(const NumbersKey&) const = default;
  };
  NumbersKey numbersKey_;
  // The marks cleared on every tile of this level with the tiles as they were at this count of
  // changes: since then only the tiles numbered for a held line (numbered_) can carry any.
  Ref<TDurezezLevel> marksLevel_;
  int64_t marksAtChanges_ = -1;
  std::vector<Ref<TDurezezTile>> numbered_;
  // The covers were all hidden by ClearTilesCovers and none was updated or given since.
  bool coversCleared_ = false;
  int64_t clearedAtCoversGiven_ = -1;
};

// Makes every board class known to the run-time type registry (game start-up).
void RegisterDurezezClasses();
