/*
 * Runs the play screen from the moment a level is handed in to its win or loss. OnSetup builds the
 * logic and binds the screen's objects, SetLevel passes one level to the logic, the displayers and
 * the panels, and OnPrepare resets the screen for a new start. After that OnUpdate acts on State:
 * kBegin shows the opening, kGame plays, kLose and kWin wait for the board to hide before a pop-up
 * opens. The board's code reaches the screen through MainGameHost, and the hooks in MainGameSeams
 * link in the tutorial, awards and menu.
 */
#include "game/maingame/MainGame.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/utils/Helpers.h"
#include "engine/presentation/particles/ParticleSystem.h"
#include "engine/presentation/sound/SoundManager.h"
#include "engine/presentation/ui/UIImage.h"
#include "game/durezez/DurezezCover.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezLogic.h"
#include "game/durezez/DurezezNumber.h"
#include "game/durezez/DurezezTile.h"
#include "game/hud/Summary.h"
#include "game/maingame/BoardDisplayers.h"
#include "game/maingame/Captions.h"
#include "game/maingame/HintFlight.h"
#include "game/maingame/MainGameSeams.h"
#include "game/maingame/Panels.h"
#include "game/maingame/TileFantoms.h"
#include "game/shell/GameStartup.h"
#include "game/shell/LoadingScreen.h"
#include "gamebase/profiles/Profile.h"
#include "gamebase/sound/GameSounds.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/VirtualKeys.h"

QT_REGISTER_CLASS(TMainGame, TGameScreen) {
  c.Field("Background", &TMainGame::Background);
  c.Field("BackgroundHandle", &TMainGame::BackgroundHandle);
  c.Field("BackObj", &TMainGame::BackObj);
  c.Field("BackTop", &TMainGame::BackTop);
  c.Field("BackLeft", &TMainGame::BackLeft);
  c.Field("BackMain", &TMainGame::BackMain);
  c.Field("DisplayerTiles", &TMainGame::DisplayerTiles);
  c.Field("DisplayerNumbers", &TMainGame::DisplayerNumbers);
  c.Field("TileFantoms", &TMainGame::TileFantoms);
  c.Field("NumbersBacks", &TMainGame::NumbersBacks);
  c.Field("ColorPanel", &TMainGame::ColorPanel);
  c.Field("HintsPanel", &TMainGame::HintsPanel);
  c.Field("StarsPanel", &TMainGame::StarsPanel);
  c.Field("ToolsPanel", &TMainGame::ToolsPanel);
  c.Field("InfoPanel", &TMainGame::InfoPanel);
  c.Field("HintsLabel", &TMainGame::HintsLabel);
  c.Field("HintDisplayer", &TMainGame::HintDisplayer);
  c.Field("Particles", &TMainGame::Particles);
  c.Field("CashLabel", &TMainGame::CashLabel);
  c.Field("TimeLabel", &TMainGame::TimeLabel);
  c.Field("CashCaptions", &TMainGame::CashCaptions);
  c.Field("TutorialDisplayer", &TMainGame::TutorialDisplayer);
  c.Field("TutorialButtons", &TMainGame::TutorialButtons);
  c.Field("TutorialNext", &TMainGame::TutorialNext);
  c.Field("TutorialPrev", &TMainGame::TutorialPrev);
  c.Field("TutorialSkip", &TMainGame::TutorialSkip);
  c.Field("ButtonMenu", &TMainGame::ButtonMenu);
  c.Field("ButtonHint", &TMainGame::ButtonHint);
  c.Field("Logic", &TMainGame::Logic);
  c.Field("Level", &TMainGame::Level);
  c.Field("State", &TMainGame::State);
  c.Field("Counter", &TMainGame::Counter);
  c.Field("isColorChangingLocked", &TMainGame::isColorChangingLocked);
  c.Field("GiveAwardInfo", &TMainGame::GiveAwardInfo);
  c.Field("LastBack", &TMainGame::LastBack);
  c.Field("isUnplayableTold", &TMainGame::isUnplayableTold);
  c.Method("LockColorChanging", &TMainGame::LockColorChanging);
  c.Method("UnLockColorChanging", &TMainGame::UnLockColorChanging);
  c.Method("GetCurrentInColorIndex", &TMainGame::GetCurrentInColorIndex);
  c.Method("isColorDone", &TMainGame::isColorDone);
  c.Method("SetGameState", &TMainGame::SetGameState);
}

// Made on first use, so a hook can be set before the screen exists. An unset hook is empty, and
// the code here tests for that.
MainGameSeams& GetMainGameSeams() {
  static MainGameSeams seams;
  return seams;
}

namespace {

Ref<TMainGame> g_mainGame;

template <class T>
Ref<T> FindGame(TAppObj& root, StringView name) {
  return Cast<T>(root.FindGameObject(name));
}
template <class T>
Ref<T> FindAny(TAppObj& root, StringView name) {
  return Cast<T>(root.FindObject(name));
}

// Skips a hook nobody has set and drops whatever it returns; hooks whose answer matters are read
// directly instead.
template <class F, class... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

String Dec(int64_t v) { return platform::IntToString(static_cast<int>(v)); }

String TwoDigits(int v) { return v < 10 ? u"0" + Dec(v) : Dec(v); }

void SetEnabled(const Ref<TGameObject>& object, bool on) {
  if (!object) return;
  if (on)
    object->Enable();
  else
    object->Disable();
}

// The text with its first `mark` replaced by the value.
String WithMark(String text, StringView mark, StringView value) {
  // Only the first mark is replaced, and a text without it comes back unchanged.
  if (const size_t at = text.find(mark); at != String::npos) text.replace(at, mark.size(), value);
  return text;
}

int ProfileGold() { return CurrentProfile ? CurrentProfile->Gold : 0; }
int ProfileTutorialLevel() { return CurrentProfile ? CurrentProfile->TutorialLevel : 0; }

}  // namespace

// ---- The board's host

int MainGameHost::isTileAvailable_SHOW(int r, int c) { return game_.isTileAvailable_SHOW(r, c); }
int MainGameHost::isTileAvailable_BRAKE(int r, int c) { return game_.isTileAvailable_BRAKE(r, c); }
void MainGameHost::AddCashCaption(int x, int y, int delay) {
  if (game_.CashCaptions) game_.CashCaptions->AddCashCaption(x, y, delay);
}
void MainGameHost::AddCash(int cash) { game_.AddCash(cash); }
void MainGameHost::SetCounter(int value) { game_.Counter = value; }
void MainGameHost::SetCounterTime(int64_t time) { game_.CounterTime = time; }
void MainGameHost::OnMistakeDone() { game_.OnMistakeDone(); }
void MainGameHost::DrawTutorialTileLighter(TDurezezTile& tile) { game_.DrawTutorialTileLighter(tile); }
bool MainGameHost::LightsTutorialTiles() { return ProfileTutorialLevel() != 0; }
// With no hook the answer is 0, unlike the tile tests, which then allow the tile.
int MainGameHost::isRightMouseAvailable() {
  const auto& f = GetMainGameSeams().RightMouseAvailable;
  return f ? f() : 0;
}
float MainGameHost::BackTopScaleY() { return game_.BackTop ? game_.BackTop->TFR->sy : 1.0f; }
float MainGameHost::BackLeftScaleX() { return game_.BackLeft ? game_.BackLeft->TFR->sx : 1.0f; }

// ---- The screen

TMainGame::TMainGame() : host_(*this) {}

TMainGame::~TMainGame() {
  // The registered host is a member of this screen and dies with it. The test leaves alone a host
  // that another screen has registered since.
  if (&GetDurezezHost() == &host_) SetDurezezHost(nullptr);
}

void TMainGame::RegisterVariables() {}

void TMainGame::OnSetup() {
  SetupGame();
  SetupGameObjects();
  SetupTileFantoms();
  Call(GetMainGameSeams().SetupTutorialTips);
  SetupUI();
  Call(GetMainGameSeams().SetNewsletterReward, std::function<void()>(&TMainGame::AddCashFunc));
}

void TMainGame::SetupGame() {
  Logic = New<TDurezezLogic>();
  Logic->Setup(BaseDir + u"MainGame/", 0);
  Logic->SetupData();
  TDurezezNumberCover_Done::Setup(BaseDir + u"MainGame/DurezezData/Cross", 0);
  SetDurezezHost(&host_);
}

void TMainGame::SetupGameObjects() {
  TutorialButtons = FindGame<TGameObject>(*this, u"TutorialButtons");
  // The order fixes the indices: PrepareTutorial takes 0 as the previous button and 2 as the next.
  static const char16_t* kTutorialChildren[3] = {u"Tutorial_Prev", u"Tutorial_Skip", u"Tutorial_Next"};
  for (int i = 0; i < 3; ++i)
    TutorialButtonObject[i] = TutorialButtons ? FindGame<TGameObject>(*TutorialButtons, kTutorialChildren[i]) : nullptr;
  TutorialNext = FindGame<TUIButton>(*this, u"But_Next");
  TutorialSkip = FindGame<TUIButton>(*this, u"But_Skip");
  TutorialPrev = FindGame<TUIButton>(*this, u"But_Prev");
  BackTop = FindGame<TGameObject>(*this, u"BackTop");
  BackLeft = FindGame<TGameObject>(*this, u"BackLeft");
  BackMain = FindGame<TGameObject>(*this, u"BackMain");
  BackObj = FindGame<TGameObject>(*this, u"Backs");
  ButtonMenu = BindScreenObject<TUILightButton>(*this, u"MenuButton");
  ButtonHint = FindGame<TUILightButton>(*this, u"HintLight");
  HintsLabel = FindGame<TUILabel>(*this, u"HintCounter");
  HintDisplayer = FindGame<THintDisplayer>(*this, u"HintDisplayer");
  Particles = FindGame<TParticleSystemEmitter>(*this, u"Particles");
  CashLabel = FindGame<TUILabel>(*this, u"CashLabel");
  TimeLabel = FindGame<TUILabel>(*this, u"TimeLabel");
  CashCaptions = FindGame<TCaptionsDisplayer>(*this, u"CashCaptions");
  TutorialDisplayer = FindGame<TGameObject>(*this, u"TutorialDisplayer");
  GiveAwardInfo = FindGame<TGameObject>(*this, u"GiveAwardInfo");
  BackgroundHandle = FindAny<TGameObject>(*this, u"BackgroundHandle");
  DisplayerTiles = BindScreenObject<TDisplayer_Tiles>(*this, u"DisplayerTiles");
  DisplayerNumbers = BindScreenObject<TDisplayer_Numbers>(*this, u"DisplayerNumbers");
  // Looked up by the same name as BackObj: that pointer moves the backs with the board, this one
  // fades them with the numbers.
  NumbersBacks = FindAny<TGameObject>(*this, u"Backs");
}

void TMainGame::SetupTileFantoms() { TileFantoms = FindAny<TTilesFantomsObject>(*this, u"TileFantoms"); }

void TMainGame::SetupUI() {
  ColorPanel = BindScreenObject<TColorsPanel>(*this, u"Colors");
  HintsPanel = FindAny<THintsPanel>(*this, u"Hints");
  StarsPanel = FindAny<TStarsPanel>(*this, u"StarsPanel");
  ToolsPanel = BindScreenObject<TToolsPanel>(*this, u"Tools");
  InfoPanel = FindAny<TInfoPanel>(*this, u"Info");
  const String elements = BaseDir + u"MainGame/GameElements/";
  Ref<TAppImage> top = LoadAppImage(elements + u"White-Back-Top.png");
  Ref<TAppImage> left = LoadAppImage(elements + u"White-Back-Left.png");
  SetAppImageHandle(top, 0, 128);
  SetAppImageHandle(left, 128, 0);
  // The hovered column's back and the hovered row's are drawn alike with clues between that miss
  // the row's: on one small texture the second joins the first's batch.
  if (DurezezSettings::isPacking) {
    // The results are taken in the order handed in, here and in PackPanelPictures.
    const std::vector<Ref<TAppImage>> packed = PackAppImages({top, left});
    top = packed[0];
    left = packed[1];
  }
  TDurezezNumberLine::LineBackImages = {top, left};
  TCashCaption::Setup();
}

// Adds to the profile's gold, where AddCash only raises the level's score. OnSetup passes it on as
// a plain function, so it has to do without a screen.
void TMainGame::AddCashFunc() {
  if (!CurrentProfile) return;
  CurrentProfile->AddGold(1000);
  // Written at once: the sign-up marks the player subscribed right after, for good.
  CurrentProfile->Save();
}

// Needs the Logic made in SetupGame. A null level is allowed: the logic and the displayers are
// told, the rest is skipped, and OnUpdate then reports it. Calling it again with the same level,
// as DeveloperKeys does, brings the displayers and the backs in line with changed sizes.
void TMainGame::SetLevel(const Ref<TDurezezLevel>& level) {
  Level = level;
  Logic->SetLevel(level);
  if (DisplayerTiles) DisplayerTiles->SetLevel(level);
  if (DisplayerNumbers) DisplayerNumbers->SetLevel(level);
  if (!level) return;
  if (BackObj) BackObj->Dim->x = level->CurrX, BackObj->Dim->y = level->CurrY;
  CalculateBackDims();
  if (HintsLabel) HintsLabel->SetText(Dec(level->Hints));
  Logic->Update();
  if (StarsPanel) StarsPanel->OnSetLevel(level);
}

void TMainGame::SetGameState(int s) { State = s; }

// The score is kept apart from the profile's gold; CashLabel shows the sum of both.
void TMainGame::AddCash(int n) {
  if (Level) Level->Score += n;
}

String TMainGame::GetTimeSTring() {
  if (!Level) return u"00:00";
  return TwoDigits(Level->Minutes) + u":" + TwoDigits(Level->Seconds);
}

int TMainGame::GetCurrentInColorIndex() { return Level ? Level->CurrColor : 0; }
int TMainGame::isColorDone(int layer) { return IsLevelColorDone(layer); }

void TMainGame::DrawTutorialTileLighter(TDurezezTile& tile) {
  if (ProfileTutorialLevel() != 0) Call(GetMainGameSeams().DrawTutorialTileLighter, TutorialDisplayer, tile);
}

// A tile is free to use unless both a displayer and a hook are there to say otherwise.
int TMainGame::isTileAvailable_SHOW(int r, int c) {
  const auto& f = GetMainGameSeams().TutorialTileAvailableShow;
  return TutorialDisplayer && f ? f(TutorialDisplayer, r, c) : 1;
}
int TMainGame::isTileAvailable_BRAKE(int r, int c) {
  const auto& f = GetMainGameSeams().TutorialTileAvailableBrake;
  return TutorialDisplayer && f ? f(TutorialDisplayer, r, c) : 1;
}

void TMainGame::LockColorChanging() { isColorChangingLocked = 1; }
void TMainGame::UnLockColorChanging() { isColorChangingLocked = 0; }

void TMainGame::CheckMusic() {
  if (MusicOn) GameSounds::PlayLevelMusic();
}

void TMainGame::SwitchOffLevel() {
  SetEnabled(DisplayerTiles, false);
  SetEnabled(DisplayerNumbers, false);
}

void TMainGame::OnMistakeDone() { LoseStar(); }

void TMainGame::LoseStar() {
  if (!Level) return;
  // The panel is told before StarsLost rises, so DropStar is given the level with the old count.
  if (StarsPanel) StarsPanel->DropStar(Level);
  Level->SecondsForStars = 0;
  Level->StarsLost += 1;
}

void TMainGame::CalculateBackDims() {
  if (!Level) return;
  const float size = static_cast<float>(Level->GetCurrTileSize());
  // A scale of 1 stands for 128 pixels here: a 40 pixel tile with 216 pixels of numbers gives 256
  // / 128 = 2. The left back's width is worked out in the same way.
  if (BackTop) BackTop->TFR->sx = Level->Width, BackTop->TFR->sy = (size + Level->NumbersHeight()) / 128.0f;
  if (BackLeft) BackLeft->TFR->sx = (size + Level->NumbersWidth()) / 128.0f, BackLeft->TFR->sy = Level->Height;
  if (BackMain) BackMain->TFR->sx = Level->Width, BackMain->TFR->sy = Level->Height;
}

// ---- Preparing

void TMainGame::OnPrepare() {
  isUnplayableTold = 0;
  PackPanelPictures();
  PrepareBackground();
  PrepareDrawObjects();
  PrepareBegin();
  PrepareTutorial();
  UpdateTime();
}

void TMainGame::PackPanelPictures() {
  if (!DurezezSettings::isPacking) return;
  // The panel's stars, gears, tools, coin and buttons lie between the board's labels and the
  // panel's own: on one texture they join a few batches instead of one each. The panel's backdrop,
  // nearly as tall as the screen, keeps its own: a page's shelf beside it would stay mostly empty.
  // Pictures already moved are no whole pictures and stay where they are.
  constexpr int kTallest = 512;
  std::vector<Ref<TUIImage>> widgets;
  std::vector<Ref<TAppImage>> images;
  // A std::function, because the lambda calls itself to walk the whole tree below the screen.
  const std::function<void(TAppObj&)> collect = [&](TAppObj& parent) {
    for (const Ref<TAppObj>& child : parent.Children) {
      if (const Ref<TUIImage> widget = Cast<TUIImage>(child);
          widget && widget->Image && widget->LoadedUrl.starts_with(u"Panels/") &&
          AppImageHeight(widget->Image, 1) <= kTallest) {
        widgets.push_back(widget);
        // A picture two widgets show is moved once.
        if (std::find(images.begin(), images.end(), widget->Image) == images.end()) images.push_back(widget->Image);
      }
      collect(*child);
    }
  };
  collect(*this);
  // The page is filled in shelves in the order given: the tallest first leave the least room empty.
  std::stable_sort(images.begin(), images.end(), [](const Ref<TAppImage>& a, const Ref<TAppImage>& b) {
    return AppImageHeight(a, 1) > AppImageHeight(b, 1);
  });
  const std::vector<Ref<TAppImage>> packed = PackAppImages(images);
  // packed[i] replaces images[i], which the widget still holds at this point, so comparing
  // pointers finds its new picture; widgets sharing a picture get the same one.
  for (const Ref<TUIImage>& widget : widgets)
    for (size_t i = 0; i < images.size(); ++i)
      if (widget->Image == images[i]) widget->SetImage(packed[i], 0);
}

void TMainGame::PrepareBackground() {
  if (!isNewBackground()) return;
  if (Background) {
    // The local reference keeps the old background alive until Free, after the member is cleared
    // and the child removed.
    const Ref<TBackground> old = Background;
    Background = nullptr;
    if (BackgroundHandle) BackgroundHandle->RemoveChild(old);
    old->Free();
  }
  int n = 0;
  // Draws again until the number differs from the last, so no background comes twice running:
  // after 3 only 1, 2 or 4 will do.
  do n = platform::Rand(1, 4);
  while (n == LastBack);
  std::printf("RAN: %d\n", n);
  Background = LoadBackgroundObject(n);
  LastBack = n;
  if (Background && BackgroundHandle) BackgroundHandle->AddChild(Background);
}

void TMainGame::PrepareDrawObjects() {
  SetEnabled(DisplayerTiles, true);
  SetEnabled(DisplayerNumbers, true);
}

void TMainGame::PrepareBegin() {
  // The hovered tile may belong to the board shown before, so it is forgotten before the new one
  // opens.
  Logic->Over = nullptr;
  Logic->ClearTilesCovers();
  // Without a level there is nothing to keep, and a player recorded on this screen would be led
  // back to the level that cannot be played.
  if (CurrentProfile && Level) {
    CurrentProfile->Screen = RefTo(this);
    CurrentProfile->Save();
  }
  State = kBegin;
  ClearTileFantoms();
  SetEnabled(TileFantoms, true);
  // Numbers and their backs start invisible; Update_BEGIN brings them in once the tile fantoms are
  // done.
  if (DisplayerNumbers) DisplayerNumbers->RGB->a = 0;
  if (NumbersBacks) NumbersBacks->RGB->a = 0;
  GameSounds::PlayLevelMusic();
  if (CashLabel) CashLabel->SetText(Dec(ProfileGold() + (Level ? Level->Score : 0)));
  if (TimeLabel) TimeLabel->SetText(GetTimeSTring());
  // The delay grows by 50 for each step right or down, so the fantoms go as a diagonal wave: row
  // 0, column 0 gets 500, row 2, column 3 gets 750.
  if (Level)
    for (int i = 0; i < Level->Rows; ++i)
      for (int j = 0; j < Level->Cols; ++j) CreateTileFantom(i, j, (i + j) * 50 + 500);
  Counter = 1;
  if (TimeLabel) TimeLabel->SetText(u"1");
}

void TMainGame::PrepareTutorial() {
  // Runs without a lesson too, so the tips of an earlier one are cleared before the displayer is
  // switched off.
  Call(GetMainGameSeams().ClearTutorial, TutorialDisplayer);
  const int tutorial = ProfileTutorialLevel();
  if (tutorial == 0) {
    SetEnabled(TutorialDisplayer, false);
    UnLockColorChanging();
    return;
  }
  SetEnabled(TutorialDisplayer, true);
  SetEnabled(TutorialButtons, true);
  LockColorChanging();
  // The tool is the board's, kept from level to level and from player to player: a lesson starts
  // with the one its first tip asks for, or the tip could not be followed.
  if (const auto& tool = GetMainGameSeams().TutorialStartTool)
    if (const int picked = tool(tutorial); picked != 0) Logic->SetCurrHand(picked);
  const Ref<TGameObject>& prev = TutorialButtonObject[0];
  const Ref<TGameObject>& next = TutorialButtonObject[2];
  // Lessons run from 1 to 4, so the first has no way back and the last no way on.
  SetEnabled(prev, tutorial != 1);
  SetEnabled(next, tutorial != 4);
}

// The question names the lesson it leads to, so the player knows which one the button opens.
String TMainGame::TutorialMoveQuestion(int line, int step) {
  const int to = ProfileTutorialLevel() + step;
  String text = GetTxt(line);
  const String mark = u"#VALUE#";
  if (const size_t at = text.find(mark); at != String::npos) text.replace(at, mark.size(), Dec(to));
  return text;
}

void TMainGame::TellUnplayableLevel() {
  // While the pop-up does not exist the flag stays unset, so the next frame tries again.
  if (isUnplayableTold || !InfoPopUp()) return;
  isUnplayableTold = 1;
  // The file by its name: a path is one word, which the pop-up cannot wrap (the warning on the
  // standard error gives the whole path).
  const DurezezLevelRefusal& refusal = LastDurezezLevelRefusal();
  // Cuts after the last slash or backslash: "a/b.txt" gives "b.txt". With neither, find_last_of
  // returns npos, and npos + 1 wraps to 0, which keeps the whole path.
  const String name = refusal.path.substr(refusal.path.find_last_of(u"/\\") + 1);
  ShowInfo(WithMark(WithMark(GetTxt(16), u"#FILE#", name), u"#REASON#", refusal.reason),
           &TMainGame::LeaveUnplayableLevel);
}

void TMainGame::LeaveUnplayableLevel() {
  if (const Ref<TAppScreen> to = FindScreenByName(ProfileTutorialLevel() != 0 ? u"Title" : u"Map")) ChangeScreen(to);
}

// Only asks the question; the move itself is left to the TProfile function handed to ShowInfo, as
// in the two methods below.
void TMainGame::GoNextTutorial() { ShowInfo(TutorialMoveQuestion(10, 1), &TProfile::GoNextTutorialFunc, [] {}); }
void TMainGame::GoPrevTutorial() { ShowInfo(TutorialMoveQuestion(14, -1), &TProfile::GoPrevTutorialFunc, [] {}); }
void TMainGame::GoSkipTutorial() { ShowInfo(GetTxt(11), &TProfile::GoSkipTutorialFunc, [] {}); }

// ---- Every frame

void TMainGame::OnUpdate() {
  if (!Level) {
    TellUnplayableLevel();
    return;
  }
  // Runs in every state, as do the labels and the cover animation below; only the switch depends
  // on State.
  Call(GetMainGameSeams().ShowNewsletterIfDue);
  UpdateUI();
  TDurezezTileCover::UpdateTileCoverA();
  switch (State) {
    case kBegin:
      Update_BEGIN();
      break;
    case kGame:
      UpdateGame();
      break;
    case kLose:
      Update_LOSE();
      break;
    case kWin:
      Update_WIN();
      break;
    default:
      break;  // the hints are flying: the board, the clock and the end tests wait
  }
}

void TMainGame::UpdateUI() {
  if (!Level) return;
  if (HintsLabel) HintsLabel->SetText(Dec(Level->Hints));
  if (CashLabel) CashLabel->SetText(Dec(ProfileGold() + Level->Score));
  // UseHint does not count the hints itself and relies on the button being off at zero.
  SetEnabled(ButtonHint, Level->Hints != 0);
}

// Reads 0 without a displayer; Update_BEGIN needs 1 to move on to play, so the screen has to have
// one.
float TMainGame::NumbersAlpha() const { return DisplayerNumbers ? DisplayerNumbers->RGB->a : 0.0f; }

void TMainGame::FollowNumbersAlpha() {
  if (NumbersBacks) NumbersBacks->RGB->a = NumbersAlpha();
}

void TMainGame::Update_BEGIN() {
  Logic->Over = nullptr;
  Logic->ClearTilesCovers();
  // Pushed ahead on each frame of the opening, so the level's clock counts none of it.
  NextSecond = AppTime() + 1000;
  if (TileFantoms && !TileFantoms->isFinished()) return;
  SetEnabled(TileFantoms, false);
  if (DisplayerNumbers) DisplayerNumbers->dAlpha = 1.0f;
  // Both waits must be over before play starts: first the fantoms, then the numbers reaching full
  // alpha.
  if (NumbersAlpha() >= 1.0f) {
    State = kGame;
    NextSecond = AppTime() + 1000;
  }
  // Also runs on the frame that enters kGame, a state that no longer calls it, so the backs end at
  // the same alpha as the numbers.
  FollowNumbersAlpha();
}

void TMainGame::UpdateTime() {
  if (!Level) return;
  const int64_t now = AppTime();
  if (now <= NextSecond) return;
  // Restarts from now and counts one second at most per call, so time lost in a stall is not made
  // up: due at 5000 and called at 8000, it adds 1 second and waits until 9000.
  NextSecond = now + 1000;
  if (++Level->Seconds == 60) {
    Level->Seconds = 0;
    Level->Minutes += 1;
  }
}

// Lets the counter drop by one about every two seconds, never below 1. The board can set the value
// and move the next drop through the host's SetCounter and SetCounterTime.
void TMainGame::UpdateCounter() {
  const int64_t now = AppTime();
  if (now > CounterTime) {
    CounterTime = now + 2000;
    Counter = std::max(1, Counter - 1);
  }
  // Catches a negative value set through the host between two drops, before it is shown.
  if (Counter < 0) Counter = 1;
  if (TimeLabel) TimeLabel->SetText(Dec(Counter));
}

int TMainGame::isAnyTileAnimating() {
  // CurrColor indexes Tile below, so one outside the layers counts as nothing animating.
  if (!Level || Level->CurrColor < 0 || Level->CurrColor >= Level->LayerCount()) return 0;
  for (auto& row : Level->Tile[Level->CurrColor])
    for (auto& tile : row)
      if (tile->isACoverAnimating()) return 1;
  return 0;
}

int TMainGame::isWin() {
  if (!Level) return 0;
  for (int i = 0; i < Level->LayerCount(); ++i)
    if (!Level->isColorDone(i)) return 0;
  return 1;
}

void TMainGame::UpdateGame() {
  if (!Level) return;
  // Runs before the end tests, so a move made in this frame is counted in them.
  Logic->Update();
  UpdateTime();
  UpdateCounter();
  const MainGameSeams& seams = GetMainGameSeams();
  Call(seams.CheckGameAwards);
  Call(seams.GiveNextAwaitingAward);
  // Strictly more: with MaxMistakes 3 the fourth mistake loses. The loss waits until the current
  // colour's covers have stopped moving, and the return puts it ahead of a win in the same frame.
  if (Level->Mistakes > Level->MaxMistakes && !isAnyTileAnimating()) {
    Lose();
    return;
  }
  if (Logic->isCoverAnimating == 0 && isWin()) Win();
}

void TMainGame::Lose() {
  Logic->Clear();
  Logic->ClearTilesCovers();
  // Only the current colour's layer is blown up, each tile with a random delay of up to 500, so
  // they do not all go at once.
  if (Level && Level->CurrColor >= 0 && Level->CurrColor < Level->LayerCount())
    for (auto& row : Level->Tile[Level->CurrColor])
      for (auto& tile : row) CreateTileFantomLoseBlow(tile, platform::Rand(0, 500));
  HideBoard();
  // Leaving kGame stops UpdateGame, and with it the tests that would call Lose again.
  State = kLose;
  SetEnabled(TileFantoms, true);
}

void TMainGame::Win() {
  if (Ref<TAppSound> music = FindGlobalMusicById(4)) StartIntermissionMusic(music, 1.0f);
  HideBoard();
  State = kWin;
  // The tip's own end test runs only while the board is played, and the win may come in the very
  // frame the tip's cells are done: it goes with the win, not with that test.
  Call(GetMainGameSeams().TutorialLevelWon, TutorialDisplayer);
}

// Only starts the hiding; the updates for a win and a loss ask IsBoardHidden each frame whether it
// is finished.
void TMainGame::HideBoard() {
  if (DisplayerTiles) DisplayerTiles->HideEmpty();
  if (DisplayerNumbers) DisplayerNumbers->HideNumbers();
}

bool TMainGame::IsBoardHidden() {
  // A displayer that was not found counts as hidden, otherwise the end pop-ups would never open.
  return (!DisplayerTiles || DisplayerTiles->isHidden()) && (!DisplayerNumbers || DisplayerNumbers->isHidden());
}

void TMainGame::Update_LOSE() {
  FollowNumbersAlpha();
  if (IsBoardHidden() && LoseLevelPopUp()) ShowPopUp(LoseLevelPopUp());
}

void TMainGame::Update_WIN() {
  FollowNumbersAlpha();
  if (!IsBoardHidden()) return;
  if (SummaryPopUp()) OpenPopUp(SummaryPopUp());
  SetEnabled(DisplayerTiles, false);
  // The lesson is over: Back, Skip and Next would stand below the summary as if they still led
  // somewhere. Preparing the screen again brings them back.
  SetEnabled(TutorialButtons, false);
}

// Sends hints to up to two tiles, preferring the current colour. If that has only one left, chosen
// holds 1 and the remaining 2 - 1 = 1 comes from the other tiles.
void TMainGame::UseHint() {
  if (!Level) return;
  TList<TDurezezTile> chosen;
  {
    const Ref<TList<TDurezezTile>> own = Logic->GetAllUncoveredTilesForColor(Level->CurrColor);
    const Ref<TList<TDurezezTile>> taken = TakeRandomItems(*own, 2);
    for (const Ref<TDurezezTile>& t : *taken) chosen.AddLast(t);
  }
  if (chosen.Count() < 2) {
    const Ref<TList<TDurezezTile>> all = Logic->GetAllUncoveredTiles();
    TList<TDurezezTile> others;
    // A tile already chosen is left out, or two hints could fly to the same one.
    for (const Ref<TDurezezTile>& t : *all)
      if (!chosen.Contains(t)) others.AddLast(t);
    const Ref<TList<TDurezezTile>> taken = TakeRandomItems(others, 2 - chosen.Count());
    for (const Ref<TDurezezTile>& t : *taken) chosen.AddLast(t);
  }
  // Returns before the hint is spent when there is no tile to fly to.
  if (chosen.IsEmpty()) return;
  if (CurrentProfile) CurrentProfile->Stats[2] += 1;
  // One hint pays for both flights. CreateFlyingHint also sets kHint, so Interface takes no second
  // hint and the clock stands until they land.
  for (const Ref<TDurezezTile>& t : chosen) CreateFlyingHint(t, 90);
  Level->Hints -= 1;
}

// Only resolves the cells; the win itself is found by isWin in a later UpdateGame, as in normal
// play.
void TMainGame::CheatWin() {
  if (!Level) return;
  for (int r = 0; r < Level->Rows; ++r)
    for (int c = 0; c < Level->Cols; ++c) Level->CheatResolve(r, c);
}

void TMainGame::DeveloperKeys() {
  using namespace platform;
  if (!CheatsEnabled || !Level) return;
  if (KeyHit('L')) Lose();
  if (KeyHit('W')) CheatWin();
  // Both directions are summed, so opposite arrows cancel out; the step is 3 pixels a frame,
  // whatever the frame rate.
  float dx = 0, dy = 0;
  if (KeyDown(VK_LEFT)) dx -= 3;
  if (KeyDown(VK_RIGHT)) dx += 3;
  if (KeyDown(VK_UP)) dy -= 3;
  if (KeyDown(VK_DOWN)) dy += 3;
  if (dx != 0 || dy != 0) {
    Level->SetPosition(Level->CurrX + dx, Level->CurrY + dy);
    // The backs stay under the board.
    if (BackObj) BackObj->Dim->x = Level->CurrX, BackObj->Dim->y = Level->CurrY;
  }
  // Keys 1 to 7 choose sizes 0 to 6, and F1 to F6 below choose number sizes 0 to 5. SetLevel then
  // lays the board out again with the same level.
  for (int k = 0; k < 7; ++k)
    if (KeyHit('1' + k)) {
      Level->SetSize(k);
      SetLevel(Level);
    }
  for (int k = 0; k < 6; ++k)
    if (KeyHit(VK_F1 + k)) {
      Level->SetNumberSize(k);
      SetLevel(Level);
    }
  if (KeyHit(VK_SPACE)) {
    std::printf("\tPosition = %d, %d\n", FloatToInt(Level->CurrX), FloatToInt(Level->CurrY));
    std::printf("\tSize = %d\n", Level->CurrTileSize);
    std::printf("\tNumberSize = %d\n", Level->CurrNumberSize);
  }
}

void TMainGame::Interface() {
  DeveloperKeys();
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (ButtonMenu && clicked.Get() == ButtonMenu.Get())
    Call(GetMainGameSeams().ShowInGameMenu);
  else if (TutorialNext && clicked.Get() == TutorialNext.Get())
    GoNextTutorial();
  else if (TutorialPrev && clicked.Get() == TutorialPrev.Get())
    GoPrevTutorial();
  else if (TutorialSkip && clicked.Get() == TutorialSkip.Get())
    GoSkipTutorial();
  else if (ButtonHint && clicked.Get() == ButtonHint.Get() && State == kGame)
    UseHint();
}

// ---- Module

Ref<TMainGame>& MainGame() { return g_mainGame; }

Ref<TMainGame> CreateMainGame() {
  g_mainGame = New<TMainGame>();
  // g_mainGame is set before Init, so code run by Init can already find the screen through
  // MainGame().
  g_mainGame->Init(1, u"MainGame");
  // The hook looks up g_mainGame when called rather than keeping a pointer, so it follows a screen
  // made later. An object that is not a TDurezezLevel arrives as null, which SetLevel accepts.
  GetProfileSeams().SetLevel = [](const Ref<Object>& level) {
    if (g_mainGame) g_mainGame->SetLevel(Cast<TDurezezLevel>(level));
  };
  return g_mainGame;
}

void RegisterMainGameClasses() {
  RegisterPanelClasses();
  TFlyingHint::StaticClass();
  THintDisplayer::StaticClass();
  TMainGame::StaticClass();
}

// TMainGame and TFlyingHint are not in this list; CreateMainGame and CreateFlyingHint build them
// directly with New.
void RegisterMainGamePrototypes() {
  RegisterPrototype(New<TDisplayer_Numbers>());
  RegisterPrototype(New<TDisplayer_Tiles>());
  RegisterPrototype(New<TColorsPanel>());
  RegisterPrototype(New<TColorButton>());
  RegisterPrototype(New<THand>());
  RegisterPrototype(New<THammer>());
  RegisterPrototype(New<TToolsPanel>());
  RegisterPrototype(New<THintsPanel>());
  RegisterPrototype(New<TInfoPanel>());
  RegisterPrototype(New<TStarsPanel>());
  RegisterPrototype(New<TGameStar>());
  RegisterPrototype(New<TGoldPanel>());
  RegisterPrototype(New<THintDisplayer>());
  RegisterPrototype(New<TCaptionsDisplayer>());
  RegisterPrototype(New<TBackCover>());
  RegisterPrototype(New<TTilesFantomsObject>());
}
