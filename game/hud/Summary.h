#pragma once
// The pop-ups at the end of a level: the summary, which records and pays a won level and shows its
// solved picture shrinking into a frame, and the lose pop-up, which offers a restart or the title.
#include <functional>
#include <vector>

#include "engine/presentation/media/AppImage.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/screens/PopUp.h"

class TDurezezLevel;

// What the summary needs from parts built elsewhere. Each hook does nothing (or answers 0) while
// empty; the part that owns the call fills it.
struct SummarySeams {
  // The awards, every frame the summary is open: CheckSummaryAwards, then GiveNextAwaitingAward.
  std::function<void()> UpdateAwards;
  // The awards the win has just earned (CheckSummaryAwards), queued before the win is saved.
  std::function<void()> QueueAwards;
  // The diary's NewStage and NewLevel, after the first win of a level.
  std::function<void(int stage, int level)> SetDiaryNewLevel;
  // A mini-game's unlock price; while empty no mini-game is offered.
  std::function<int(int game)> MiniGamePrice;
  // The unlock pop-up: SetGame (game), FuncAFter := ok, FuncAfterNo := cancel, then shown.
  std::function<void(int game, std::function<void()> ok, std::function<void()> cancel)> OfferMiniGame;
  // The mini-game chooser: BackTo := the map, then the change to the game's screen.
  std::function<void(int game)> PlayMiniGame;
};
SummarySeams& GetSummarySeams();

// One cell of the solved picture: where it started on the board, its place in the frame, where it
// is drawn now, and its palette index (-1 for an empty cell).
struct TSummaryCell {
  float x1 = 0, y1 = 0;
  float x2 = 0, y2 = 0;
  float x = 0, y = 0;
  float h = 0, w = 0;  // angle (degrees) and radius of DrawSingleTile
  int ColorIndex = -1;
};

// The solved picture: every tile moves and shrinks from the board into the frame while turning
// into a flat square of its colour.
class TSummaryLevel : public TGameObject {
  QT_CLASS(TSummaryLevel);

  int Rows = 0, Cols = 0;
  std::vector<std::vector<TSummaryCell>> Tab;  // [row, col]
  Ref<TAppImage> Img;
  float Size[2] = {0, 0};
  float CenterX[2] = {0, 0};
  float CenterY[2] = {0, 0};
  float CurrSize = 0, Cx = 0, Cy = 0;
  float Per = 0;  // 0 on the board, 1 in the frame

  virtual void DrawSingleTile(int row, int col);
  virtual void DrawTile(const TSummaryCell& cell);

  void OnFree() override;
  void OnDraw() override;
  void OnUpdate() override;
};

// The picture of the level, centred on (x, y) and fitted to a w x h frame; Null without a level.
Ref<TSummaryLevel> CreateSummaryLevel(const Ref<TDurezezLevel>& level, float x, float y, float w, float h);

// The summary of a won level, pop-up "Summary" (112). A plain pop-up: it shows at once and takes
// clicks from its first frame.
class TSummary : public TAppPopUp {
  QT_CLASS(TSummary);

  Ref<TGameObject> LevelHandle;
  Ref<TGameObject> LevelSize;
  Ref<TUILightButton> ButtonRestart;
  Ref<TUILightButton> ButtonPlay;
  Ref<TUILabel> LevelTitle;
  Ref<TGameObject> GiveAwardInfo;
  float LevelW = 0, LevelH = 0;
  Ref<TProfileLevel> LevelData;
  int WasChecked = 0;

  static Ref<TAppImage> SummaryPixel;
  static int OfferedMiniGame;

  void OnSetup() override;
  void OnPrepare() override;
  void OnUpdate() override;
  void Interface() override;

  virtual void GoReplay();
  // The offer of the first mini-game the player can now afford and was never offered: 1 when the
  // unlock pop-up was shown, 0 when there was nothing to offer.
  virtual int CheckMiniGamesUnlock(std::function<void()> okFunc, std::function<void()> cancelFunc);

  static void Func_GoReplay();
  static void OnYesReplay();
  static void PROFILE_FLOW_PlayFromSummarY();
  static void _PLAY_MINI_FUNC();
  static void _PLAY_Func2();
  static void _RESTART_Func3();
  static void _RESTART_Func();
  static void _RESTART_Func2();
  static void _PLAY_Func();
};

// The pop-up "Lose" (113), shown when a level is lost.
class TLoseLevel : public TPopUp {
  QT_CLASS(TLoseLevel);

  Ref<TUILightButton> ButtonRestart;
  Ref<TUILightButton> ButtonMainMenu;

  void OnSetup() override;
  void OnInterface() override;
};

// Start-up: the two pop-ups, registered with the frame loop.
void CreateSummary();
void CreateLoseLevel();
// Null until created.
Ref<TSummary>& SummaryPopUp();
Ref<TLoseLevel>& LoseLevelPopUp();
