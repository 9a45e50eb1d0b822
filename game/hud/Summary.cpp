/*
 * Builds the end-of-level pop-ups, from the solved picture to what each button leads to.
 * TSummary::OnPrepare makes the picture, counts and pays the win, queues its awards and then saves
 * the profile; that order matters, because the save has to hold everything done before it. A click
 * afterwards goes through Interface, which asks about a replay, offers a mini-game or moves on to
 * the next level. The questions answer through static functions without arguments, which find
 * their way back through SummaryPopUp(), CurrentProfile and OfferedMiniGame. Work owned by other
 * parts is reached through the hooks of GetSummarySeams(), mostly tested for being empty before a
 * call.
 */
#include "game/hud/Summary.h"

#include <algorithm>
#include <cmath>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppTime.h"
#include "engine/presentation/sound/SoundManager.h"
#include "game/durezez/DurezezLevel.h"
#include "game/durezez/DurezezSettings.h"
#include "game/durezez/DurezezTile.h"
#include "platform/Draw.h"

// Tab, Size, CenterX and CenterY have no entry here, so the registry does not know them by name.
QT_REGISTER_CLASS(TSummaryLevel, TGameObject) {
  c.Field("Rows", &TSummaryLevel::Rows);
  c.Field("Cols", &TSummaryLevel::Cols);
  c.Field("Img", &TSummaryLevel::Img);
  c.Field("CurrSize", &TSummaryLevel::CurrSize);
  c.Field("Cx", &TSummaryLevel::Cx);
  c.Field("Cy", &TSummaryLevel::Cy);
  c.Field("Per", &TSummaryLevel::Per);
}
QT_REGISTER_CLASS(TSummary, TAppPopUp) {
  c.Field("LevelHandle", &TSummary::LevelHandle);
  c.Field("LevelSize", &TSummary::LevelSize);
  c.Field("ButtonRestart", &TSummary::ButtonRestart);
  c.Field("ButtonPlay", &TSummary::ButtonPlay);
  c.Field("LevelTitle", &TSummary::LevelTitle);
  c.Field("GiveAwardInfo", &TSummary::GiveAwardInfo);
  c.Field("LevelW", &TSummary::LevelW);
  c.Field("LevelH", &TSummary::LevelH);
  c.Field("LevelData", &TSummary::LevelData);
  c.Field("WasChecked", &TSummary::WasChecked);
}
QT_REGISTER_CLASS(TLoseLevel, TPopUp) {
  c.Field("ButtonRestart", &TLoseLevel::ButtonRestart);
  c.Field("ButtonMainMenu", &TLoseLevel::ButtonMainMenu);
}

// Both are static because they outlive one call: SummaryPixel is loaded by TSummary::OnSetup but
// drawn by TSummaryLevel, and OfferedMiniGame carries the index from CheckMiniGamesUnlock to
// _PLAY_MINI_FUNC, whose callback type takes no arguments.
Ref<TAppImage> TSummary::SummaryPixel;
int TSummary::OfferedMiniGame = 0;

namespace {

// Statistics the summary counts.
constexpr int kStatFourOrFiveMistakes = 0;
constexpr int kStatNoMistakes = 1;
// Lines of the summary's text file after the level titles.
constexpr int kLineReplay = 101;
constexpr int kLinePlayMiniGame = 102;
constexpr int kLineTutorialTitle = 103;

// The test for a null button keeps an unbound button from matching a null click.
bool Clicked(const Ref<TGameObject>& clicked, const Ref<TUILightButton>& button) {
  return button && clicked.Get() == button.Get();
}

// Answers an empty string before CreateSummary has run, so the static callbacks can ask for a text
// without a pop-up at hand.
String SummaryLine(int line) { return SummaryPopUp() ? SummaryPopUp()->GetTxt(line) : String(); }

void EndIntermissionMusic() { SoundManager::FinishMusicIntermission(); }

// Neither the summary nor the play screen below it is updated beneath a question or offer of the
// summary's: an award pop-in still showing on either would stand frozen under it, so it leaves now
// (its award is given already).
void PopInsLeave(const Ref<TGameObject>& own) {
  // A missing play screen gives a null entry in the list below, which the loop passes over like a
  // pop-in that is already disabled.
  const Ref<TAppScreen> play = FindScreenByName(u"MainGame");
  for (const Ref<TGameObject>& popIn : {own, play ? play->FindGameObject(u"GiveAwardInfo") : Ref<TGameObject>()})
    if (popIn && popIn->isEnabled) popIn->Disable();
}

}  // namespace

// The static inside the function is made at the first call, so a part may fill its hooks during
// start-up whatever the order of initialisation. Callers share this one object by reference.
SummarySeams& GetSummarySeams() {
  static SummarySeams seams;
  return seams;
}

Ref<TSummary>& SummaryPopUp() {
  static Ref<TSummary> summary;
  return summary;
}

Ref<TLoseLevel>& LoseLevelPopUp() {
  static Ref<TLoseLevel> lose;
  return lose;
}

// ---- The solved picture

Ref<TSummaryLevel> CreateSummaryLevel(const Ref<TDurezezLevel>& level, float x, float y, float w, float h) {
  // Both counts are divided by further down, so an empty board has to leave here; the caller then
  // simply adds no picture.
  if (!level || level->Rows <= 0 || level->Cols <= 0) return nullptr;
  Ref<TSummaryLevel> picture = New<TSummaryLevel>();
  InitCreatedGameObject(*picture);
  picture->Name = u"SummaryLevel";
  picture->isNotSaved = 1;
  const int rows = level->Rows, cols = level->Cols;
  picture->Rows = rows;
  picture->Cols = cols;
  // One tile size serves both directions, taken from the longer side of the board. With a 300 x
  // 300 frame, 10 columns and 15 rows give 300 / 15 = 20, a picture 200 wide and 300 high.
  float t = w / static_cast<float>(cols);
  if (rows != cols && cols < rows) t = h / static_cast<float>(rows);
  picture->Tab.assign(rows, std::vector<TSummaryCell>(cols));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      TSummaryCell& cell = picture->Tab[r][c];
      // Layer 0 is asked only for the place on the board; the colour comes from the level's answer
      // for the whole cell. Without a tile the start stays at 0, 0.
      if (Ref<TDurezezTile> tile = level->TileAt(0, r, c)) {
        cell.x1 = tile->x;
        cell.y1 = tile->y;
      }
      cell.x = cell.x1;
      cell.y = cell.y1;
      cell.ColorIndex = level->GetTileColorIndex(r, c);
      // Half the picture's width is taken off the centre first. For x = 400, 10 columns and t =
      // 20, column 0 lands at 300 and column 9 at 480.
      cell.x2 = x - static_cast<float>(cols) * t / 2 + t * static_cast<float>(c);
      cell.y2 = y - static_cast<float>(rows) * t / 2 + t * static_cast<float>(r);
    }
  }
  // In these pairs index 0 is the state on the board and index 1 the state in the frame. Sizes are
  // in pixels, not scales; DrawTile converts them.
  picture->Size[0] = static_cast<float>(level->GetCurrTileSize());
  picture->Size[1] = t;
  picture->CenterX[0] = static_cast<float>(static_cast<int>(level->CurrX + level->Width / 2));
  picture->CenterY[0] = static_cast<float>(static_cast<int>(level->CurrY + level->Height / 2));
  picture->CurrSize = picture->Size[0];
  picture->Cx = picture->CenterX[0];
  picture->Cy = picture->CenterY[0];
  picture->Per = 0;
  picture->Img = GetTileImage(-1);
  return picture;
}

// Rows and Cols go to 0 together with Tab, so the range check of DrawSingleTile refuses every cell
// once the table is gone.
void TSummaryLevel::OnFree() {
  Tab.clear();
  Img = nullptr;
  Rows = Cols = 0;
}

// The move takes about 100 updates at a frame factor of 1. The cap at 1 matters: past it the curve
// in DrawTile would turn back and the alpha 1 - p would go negative.
void TSummaryLevel::OnUpdate() { Per = std::min(1.0f, Per + 0.01f * FrameFactor()); }

void TSummaryLevel::OnDraw() {
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetAlpha(1);
  for (const auto& row : Tab)
    for (const TSummaryCell& cell : row)
      if (cell.ColorIndex != -1) DrawTile(cell);
  // DrawTile leaves its last colour, scale and alpha set, so they are put back for whatever draws
  // next.
  platform::SetColor(255, 255, 255);
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetAlpha(1);
}

void TSummaryLevel::DrawTile(const TSummaryCell& cell) {
  const float p = Per;
  // Eases the move in and out: p = 0.25 gives k = 0.15625, p = 0.5 gives 0.5 and p = 1 gives 1.
  // Place and size follow k, while the cross-fade below follows p itself.
  const float k = 3 * p * p - 2 * p * p * p;
  const auto step = [k](float a, float b) { return a + (b - a) * k; };
  const float px = step(cell.x1, cell.x2), py = step(cell.y1, cell.y2), size = step(Size[0], Size[1]);
  if (Ref<TRGB> rgb = GetPaletteRGB(cell.ColorIndex))
    platform::SetColor(rgb->r, rgb->g, rgb->b);
  else
    platform::SetColor(255, 255, 255);
  // The tile picture fades out while it is scaled to be size pixels wide. The width test guards
  // the division, and without a picture the flat square is still drawn.
  if (const int width = AppImageWidth(Img); width > 0) {
    const float scale = size / static_cast<float>(width);
    platform::SetScale(scale, scale);
    platform::SetAlpha(1 - p);
    DrawAppImage(Img, px, py);
  }
  // The size is used directly as the scale, which is right only for an image one pixel wide.
  platform::SetScale(size, size);
  platform::SetAlpha(p);
  DrawAppImage(TSummary::SummaryPixel, px, py);
}

// Places the cell on a circle about (Cx, Cy): h = 90 and w = 50 put it 50 below the centre, and w
// = 0 on the centre itself. It writes the place back into the cell and leaves colour and scale
// set, so a caller has to restore those.
void TSummaryLevel::DrawSingleTile(int row, int col) {
  if (row < 0 || row >= Rows || col < 0 || col >= Cols) return;
  TSummaryCell& cell = Tab[row][col];
  if (cell.ColorIndex == -1) return;
  if (Ref<TRGB> rgb = GetPaletteRGB(cell.ColorIndex)) platform::SetColor(rgb->r, rgb->g, rgb->b);
  const float angle = cell.h * 3.14159265f / 180.0f;
  cell.x = Cx + std::cos(angle) * cell.w;
  cell.y = Cy + std::sin(angle) * cell.w;
  platform::SetScale(CurrSize, CurrSize);
  DrawAppImage(TSummary::SummaryPixel, cell.x, cell.y);
}

// ---- The summary

void TSummary::OnSetup() {
  LevelHandle = FindGameObject(u"LevelCenter");
  LevelSize = FindGameObject(u"LevelFramer");
  ButtonRestart = BindScreenObject<TUILightButton>(*this, u"ButtonRestart");
  ButtonPlay = BindScreenObject<TUILightButton>(*this, u"ButtonPlay");
  LevelTitle = Cast<TUILabel>(FindGameObject(u"LevelTitle"));
  GiveAwardInfo = FindGameObject(u"GiveAwardInfo");
  // The frame's size is copied once here; a later change of the framer's Dim does not reach the
  // pictures.
  if (LevelSize) {
    LevelW = LevelSize->Dim->w;
    LevelH = LevelSize->Dim->h;
  }
  SummaryPixel = LoadAppImage(BaseDir + u"MainGame/SinglePix.png", 6);
}

void TSummary::OnPrepare() {
  // Allows one mini-game offer for each time the summary is prepared.
  WasChecked = 0;
  CalculateChildren();
  const Ref<TProfile> profile = CurrentProfile;
  const Ref<TDurezezLevel> level = GetCurrentDurezezLevel();
  const bool tutorial = profile && profile->TutorialLevel != 0;
  if (LevelTitle) {
    String title;
    if (profile && tutorial) {
      // A tutorial board has no title of its own: it is headed with its lesson, as on the panel.
      title = GetTxt(kLineTutorialTitle);
      const String mark = u"#VALUE#";
      // A text without the mark is left as it is, and only the first mark is replaced.
      if (const size_t at = title.find(mark); at != String::npos)
        title.replace(at, mark.size(), platform::IntToString(profile->TutorialLevel));
    } else if (profile) {
      title = GetTxt(profile->Stage * 5 + profile->Level - 5);
    }
    LevelTitle->SetText(title);
  }
  if (LevelHandle) {
    // The earlier picture goes first, or the handle would collect one more with each win.
    LevelHandle->RemoveChildren(1);
    if (Ref<TSummaryLevel> picture = CreateSummaryLevel(level, std::trunc(LevelHandle->x),
                                                         std::trunc(LevelHandle->y), LevelW, LevelH))
      LevelHandle->AddChild(picture);
  }
  // Title and picture are built even without a profile; everything from here on needs one.
  if (!profile) return;
  if (!tutorial && level) {
    // One to three mistakes count in neither statistic, and a tutorial board counts in none. Its
    // score is still paid and saved below.
    if (level->Mistakes >= 4) profile->Stats[kStatFourOrFiveMistakes] += 1;
    if (level->Mistakes == 0) profile->Stats[kStatNoMistakes] += 1;
  }
  LevelData = profile->FLOW_UpdateLevelData();
  profile->AddGold(level ? level->Score : 0);
  profile->CountStats();
  const SummarySeams& seams = GetSummarySeams();
  // Queued now, not at the first frame: the save below then holds the awards of this win, and a
  // game killed before their pop-in shows them at the next one.
  if (seams.QueueAwards) seams.QueueAwards();
  if (!tutorial && LevelData && LevelData->Played < 2 && seams.SetDiaryNewLevel)
    seams.SetDiaryNewLevel(profile->Stage, profile->Level);
  // The win is paid: a save from here on (the game closed while the summary shows) must not keep
  // the finished level in progress, or the next Continue would win and pay it again.
  profile->FLOW_LevelWonRecorded();
  // Saved now: a game killed while the summary shows keeps the win.
  profile->Save();
}

void TSummary::OnUpdate() {
  if (GetSummarySeams().UpdateAwards) GetSummarySeams().UpdateAwards();
}

void TSummary::Interface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (Clicked(clicked, ButtonRestart)) {
    GoReplay();
  } else if (Clicked(clicked, ButtonPlay)) {
    // When an offer is shown, moving on is left to its callbacks: declining goes straight to the
    // next step, accepting asks first whether to play the mini-game now. Only a result of 0 moves
    // on from here.
    if (!CheckMiniGamesUnlock(_PLAY_Func2, PROFILE_FLOW_PlayFromSummarY) && CurrentProfile)
      CurrentProfile->FLOW_PlayFromSummary(1);
  }
}

void TSummary::GoReplay() {
  PopInsLeave(GiveAwardInfo);
  // The answer "no" has an empty function, so declining a replay changes nothing.
  ShowInfo(GetTxt(kLineReplay), OnYesReplay, [] {});
}

// Takes the first game by index that is neither unlocked nor already offered and costs no more
// than the gold held. With 500 gold and prices 600 and 500, game 1 is offered. On a result of 0
// neither callback is called, so the caller has to carry on itself.
int TSummary::CheckMiniGamesUnlock(std::function<void()> okFunc, std::function<void()> cancelFunc) {
  if (WasChecked) return 0;
  const Ref<TProfile> profile = CurrentProfile;
  const SummarySeams& seams = GetSummarySeams();
  // Without the price table or the unlock pop-up there is nothing to offer.
  if (!profile || !seams.MiniGamePrice || !seams.OfferMiniGame) return 0;
  for (int i = 0; i < kMiniGamesCount; ++i) {
    if (profile->MiniGamesUnlocked[i] != 0 || profile->MiniGamesQuestion[i] != 0) continue;
    if (seams.MiniGamePrice(i) > profile->Gold) continue;
    // All three are set before the pop-up opens, since its callbacks read OfferedMiniGame. The
    // mark in MiniGamesQuestion stays even if the player declines, so this game is not offered
    // here again.
    WasChecked = 1;
    OfferedMiniGame = i;
    profile->MiniGamesQuestion[i] = 1;
    PopInsLeave(GiveAwardInfo);
    seams.OfferMiniGame(i, std::move(okFunc), std::move(cancelFunc));
    return 1;
  }
  return 0;
}

void TSummary::Func_GoReplay() {
  if (SummaryPopUp()) SummaryPopUp()->GoReplay();
}

void TSummary::_RESTART_Func2() { Func_GoReplay(); }

void TSummary::OnYesReplay() {
  if (CurrentProfile) CurrentProfile->FLOW_RestartLevel();
  EndIntermissionMusic();
}

void TSummary::_RESTART_Func() { OnYesReplay(); }

void TSummary::PROFILE_FLOW_PlayFromSummarY() {
  if (CurrentProfile) CurrentProfile->FLOW_PlayFromSummary(1);
}

// Differs from PROFILE_FLOW_PlayFromSummarY in also ending the intermission music.
void TSummary::_PLAY_Func() {
  PROFILE_FLOW_PlayFromSummarY();
  EndIntermissionMusic();
}

void TSummary::_PLAY_Func2() { ShowInfo(SummaryLine(kLinePlayMiniGame), _PLAY_MINI_FUNC, _PLAY_Func); }

// The same question as _PLAY_Func2, but "no" leads to the replay question instead of the next
// level.
void TSummary::_RESTART_Func3() { ShowInfo(SummaryLine(kLinePlayMiniGame), _PLAY_MINI_FUNC, _RESTART_Func2); }

void TSummary::_PLAY_MINI_FUNC() {
  const Ref<TProfile> profile = CurrentProfile;
  if (profile) {
    // A first win sets up the diary; the mini-game goes first, so the level moves on at once.
    if (profile->FLOW_PlayFromSummary(0) == 1) profile->FLOW_NextLevel(0);
    // Relies on CheckMiniGamesUnlock having set OfferedMiniGame; the same index starts the game
    // below.
    profile->MiniGamesUnlockAnimShowed[OfferedMiniGame] = 1;
    // The mini-game leads back to the map, so a game closed in it goes on from there.
    if (const Ref<TAppScreen> map = FindScreenByName(u"Map")) profile->Screen = map;
  }
  if (GetSummarySeams().PlayMiniGame) GetSummarySeams().PlayMiniGame(OfferedMiniGame);
  EndIntermissionMusic();
}

// ---- The lose pop-up

void TLoseLevel::OnSetup() {
  ButtonRestart = BindScreenObject<TUILightButton>(*this, u"Restart");
  ButtonMainMenu = BindScreenObject<TUILightButton>(*this, u"MainMenu");
}

void TLoseLevel::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (Clicked(clicked, ButtonRestart)) {
    // Restarts at once, without the question that the summary asks before a replay.
    if (CurrentProfile) CurrentProfile->FLOW_RestartLevel();
  } else if (Clicked(clicked, ButtonMainMenu)) {
    // The level is read again from its file at the switch, so a Continue starts it afresh.
    if (Ref<TAppScreen> title = FindScreenByName(u"Title")) ChangeScreen(title, TProfile::RestartLevelFunc);
  }
}

// ---- Start-up

void CreateSummary() {
  // Stored before Init, so SummaryPopUp() already answers while Init runs.
  SummaryPopUp() = New<TSummary>();
  SummaryPopUp()->Init(112, u"Summary");
}

void CreateLoseLevel() {
  LoseLevelPopUp() = New<TLoseLevel>();
  LoseLevelPopUp()->Init(113, u"Lose");
}
