/*
 * Carries what the mini-games share: the clock and buttons of their screens, the score panel, the
 * chooser, the dialogs that take gold to unlock a game, and the summary and lose pop-ups. A game's
 * index from 0 ties it together, picking its price, unlocked flag, reward, tutorial flag and
 * screen. The chooser sends a click to the game, the pay dialog or the not-enough-gold notice,
 * according to the current profile. Pop-ups sit in static slots that stay null until the create
 * functions fill them. A pop-up's data has to be set before it is shown; the summary pays out the
 * reward stored that way.
 */
#include "minigames/frame/MiniGames.h"

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/appcore/ScreenBinding.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/GlobalAccess.h"
#include "engine/core/utils/TaggedTexts.h"
#include "engine/presentation/text/TextClass.h"
#include "gamebase/profiles/ProfilesFile.h"
#include "gamebase/sound/GameSounds.h"
#include "platform/Draw.h"
#include "platform/Input.h"

QT_REGISTER_CLASS(TMiniGameBase, TGameScreen) {
  c.Field("ButtonMenu", &TMiniGameBase::ButtonMenu);
  c.Field("ButtonReplay", &TMiniGameBase::ButtonReplay);
  c.Field("ButtonHelp", &TMiniGameBase::ButtonHelp);
  c.Field("Seconds", &TMiniGameBase::Seconds);
  c.Field("Minutes", &TMiniGameBase::Minutes);
  c.Field("Hours", &TMiniGameBase::Hours);
  c.Method("GetTimeString", &TMiniGameBase::GetTimeString);
}
QT_REGISTER_CLASS(TMiniScoreGame, TMiniGameBase) {
  c.Field("LabelScore", &TMiniScoreGame::LabelScore);
  c.Field("LabelTime", &TMiniScoreGame::LabelTime);
  c.Field("LabelMatched", &TMiniScoreGame::LabelMatched);
}
QT_REGISTER_CLASS(TUILightButton2, TUILightButton) {}
QT_REGISTER_CLASS(TMiniGames, TPopUp) {}
QT_REGISTER_CLASS(TPickMiniGames, TPopUp) {
  c.Field("ButtonExit", &TPickMiniGames::ButtonExit);
  c.Field("BackTo", &TPickMiniGames::BackTo);
}
QT_REGISTER_CLASS(TMiniSummary, TPopUp) {
  c.Field("Time", &TMiniSummary::Time);
  c.Field("ButtonReplay", &TMiniSummary::ButtonReplay);
  c.Field("ButtonBack", &TMiniSummary::ButtonBack);
  c.Field("Minis", &TMiniSummary::Minis);
  c.Field("Source", &TMiniSummary::Source);
  c.Field("Black", &TMiniSummary::Black);
  c.Field("Cash", &TMiniSummary::Cash);
  c.Field("AddCash", &TMiniSummary::AddCash);
}
QT_REGISTER_CLASS(TMiniLose, TPopUp) {
  c.Field("ButtonBack", &TMiniLose::ButtonBack);
  c.Field("ButtonReplay", &TMiniLose::ButtonReplay);
  c.Field("Source", &TMiniLose::Source);
  c.Field("Black", &TMiniLose::Black);
}
QT_REGISTER_CLASS(TLockedBonusGamePopUp, TPopUp) {
  c.Field("Price", &TLockedBonusGamePopUp::Price);
  c.Field("OkButton", &TLockedBonusGamePopUp::OkButton);
}
QT_REGISTER_CLASS(TUnlockMiniGamePopUp, TPopUp) {
  c.Field("ButtonOK", &TUnlockMiniGamePopUp::ButtonOK);
  c.Field("ButtonCancel", &TUnlockMiniGamePopUp::ButtonCancel);
  c.Field("Price", &TUnlockMiniGamePopUp::Price);
  c.Field("CurrGame", &TUnlockMiniGamePopUp::CurrGame);
}
QT_REGISTER_CLASS(TPayForMiniGame, TPopUp) {
  c.Field("ButtonOk", &TPayForMiniGame::ButtonOk);
  c.Field("ButtonCancel", &TPayForMiniGame::ButtonCancel);
  c.Field("Price", &TPayForMiniGame::Price);
  c.Field("CurrGame", &TPayForMiniGame::CurrGame);
}

// Slot 0 styles a price the player can't pay, slot 1 one they can; RefreshLocks picks between them
// by that index.
std::array<Ref<TTextClass>, 2> TPickMiniGames::PriceClasses{};

namespace {

// The key C (cheats: every game unlocked).
constexpr int kKeyUnlockAll = 67;
// The dimming overlays of the summary and the lose pop-up fade in to this alpha.
constexpr float kBlackStep = 0.025f;
// From 0, with a frame factor of 1, the fade takes about 28 updates (0.7 / 0.025) and then holds.
constexpr float kBlackMax = 0.7f;

// The game screens' classes in index order: the help page of a screen is its class's index.
constexpr std::array<const char16_t*, kMiniGamesCount> kMiniGameClasses = {
    u"TBattleShips", u"TMiniSuperKulki", u"TMiniPuzzles", u"TMiniTetris", u"TMiniWordSearch", u"TMiniMineSweeper"};

// Guards the fixed-size arrays below. At only casts, so an index that doesn't come from a bounded
// loop has to pass here first; the -1 of GameIndex fails.
bool Valid(int game) { return game >= 0 && game < kMiniGamesCount; }
size_t At(int game) { return static_cast<size_t>(game); }

// The test on button matters when both are null: comparing the pointers alone would then report a
// click on a button the layout doesn't have.
bool Clicked(const Ref<TGameObject>& clicked, const Ref<TGameObject>& button) {
  return button && clicked.Get() == button.Get();
}

String Dec(int n) { return platform::IntToString(n); }

// With no hook installed the cheats count as off.
int CheatsOn() {
  const MiniGamesSeams& seams = GetMiniGamesSeams();
  return seams.CheatsOn ? seams.CheatsOn() : 0;
}

// Shows picture i+1 of "Game1".."Game6" alone.
void ShowOnlyGame(std::array<Ref<TGameObject>, kMiniGamesCount>& games, int game) {
  // Disabling comes first and covers all the pictures, so an index out of range leaves none
  // showing instead of the one from the last call.
  for (const Ref<TGameObject>& g : games)
    if (g) g->Disable();
  if (Valid(game) && games[At(game)]) games[At(game)]->Enable();
}

// Picture names count from 1 and indices from 0: index 3 is bound to "Game4".
void BindGames(TAppScreen& screen, std::array<Ref<TGameObject>, kMiniGamesCount>& games) {
  for (int i = 0; i < kMiniGamesCount; ++i) games[At(i)] = screen.FindGameObject(u"Game" + Dec(i + 1));
}

// The step grows with the frame factor, so the fade takes the same time at any frame rate. It can
// overshoot, hence the cap: 0.69 + 0.025 gives 0.715, stored as 0.7.
void FadeBlack(const Ref<TGameObject>& black) {
  if (!black) return;
  float a = black->RGB->a + kBlackStep * FrameFactor();
  if (a > kBlackMax) a = kBlackMax;
  black->RGB->a = a;
}

// Needed at each showing, because the pop-ups are reused and would otherwise open at the darkness
// the last fade reached.
void ClearBlack(const Ref<TGameObject>& black) {
  if (black) black->RGB->a = 0;
}

}  // namespace

// All prices are 0 until the registered variables are filled in. The array is static, so the
// addresses handed out by RegisterVariables stay valid.
std::array<int, kMiniGamesCount>& MiniGamePrices() {
  static std::array<int, kMiniGamesCount> prices{};
  return prices;
}

int MiniGamePrice(int game) { return Valid(game) ? MiniGamePrices()[At(game)] : 0; }

// Without a profile each game counts as locked, and so does an index out of range.
int isMiniGameUnlocked(int game) {
  return CurrentProfile && Valid(game) && CurrentProfile->MiniGamesUnlocked[At(game)] == 1 ? 1 : 0;
}

// Hooks that other code installs; a hook may be empty, so test it before calling, as CheatsOn and
// GoHelp do.
MiniGamesSeams& GetMiniGamesSeams() {
  static MiniGamesSeams seams;
  return seams;
}

// ---- The base of the game screens

void TMiniGameBase::OnSetupGameBase() {
  // The way out of every mini-game.
  ButtonMenu = BindScreenObject<TUILightButton>(*this, u"Menu");
  // Replay and Help are optional. A screen without them keeps null here, and Clicked never matches
  // null.
  ButtonReplay = Cast<TUILightButton>(FindGameObject(u"Replay"));
  ButtonHelp = Cast<TUILightButton>(FindGameObject(u"Help"));
}

// Pads to two digits: 0 hours, 7 minutes and 42 seconds give "00:07:42". Hours aren't capped, so
// 100 of them take three digits.
String TMiniGameBase::GetTimeString() {
  auto two = [](int n) { return n <= 9 ? u"0" + Dec(n) : Dec(n); };
  return two(Hours) + u":" + two(Minutes) + u":" + two(Seconds);
}

// Adds at most one second per call and sets the next deadline from now, not from the old deadline.
// A stall of five seconds therefore counts as one, with no burst of catching up afterwards.
void TMiniGameBase::UpdateTime() {
  const int64_t now = AppTime();
  if (NextSecond >= now) return;
  NextSecond = now + 1000;
  // The carry runs upwards in one call: 00:59:59 becomes 01:00:00.
  if (Seconds == 59) {
    Seconds = 0;
    if (Minutes == 59) {
      Minutes = 0;
      ++Hours;
    } else {
      ++Minutes;
    }
  } else {
    ++Seconds;
  }
}

// The deadline has to be renewed along with the counters; one left from an earlier round would be
// long past and make the clock jump to 1 at once.
void TMiniGameBase::PrepareTime() {
  NextSecond = AppTime() + 1000;
  Seconds = Minutes = Hours = 0;
}

// Walks from the object's own class up through its bases, so a class derived from a listed one
// shares its index. TMiniTetris gives 3; a screen with no listed class gives -1.
int TMiniGameBase::GameIndex() {
  for (const ClassInfo* c = GetClass(); c; c = c->Base())
    for (int i = 0; i < kMiniGamesCount; ++i)
      if (c->Name() == kMiniGameClasses[At(i)]) return i;
  return -1;
}

// Fixed rewards by game index, 0 for an unlisted screen. The 0 at index 3 isn't what TMiniTetris
// pays, since it overrides this with an amount based on the rows removed.
int TMiniGameBase::Reward() {
  static constexpr std::array<int, kMiniGamesCount> kRewards = {250, 0, 400, 0, 300, 500};
  const int game = GameIndex();
  return Valid(game) ? kRewards[At(game)] : 0;
}

void TMiniGameBase::GoHelp() {
  const MiniGamesSeams& seams = GetMiniGamesSeams();
  if (seams.ShowHelp) seams.ShowHelp(GameIndex());
}

// Passed to ShowInfo as a plain function with no object, so it looks up the current screen again
// and does nothing if that isn't a mini-game.
void TMiniGameBase::YesShowTutorial() {
  if (const Ref<TMiniGameBase> game = Cast<TMiniGameBase>(GetCurrentScreen())) game->GoHelp();
}

// Safe to call on each update, as TMiniScoreGame does: the profile's flag lets the question
// through once per game, whatever the answer.
void TMiniGameBase::AskTutorialOnce() {
  const int game = GameIndex();
  if (!CurrentProfile || !Valid(game) || CurrentProfile->MiniGamesTutorialQuestion[At(game)] != 0) return;
  // Set before the dialog opens. If it waited for the answer, the next update would ask again on
  // top of the open question.
  CurrentProfile->MiniGamesTutorialQuestion[At(game)] = 1;
  ShowInfo(GetTaggedText(u"WantTutorial"), YesShowTutorial, [] {});
}

// Leaving and replaying lose the running game, so both ask first; help opens at once.
void TMiniGameBase::Interface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (Clicked(clicked, ButtonMenu)) {
    ShowInfo(GetTaggedText(u"SureToLeave"), GoMenu, [] {});
  } else if (Clicked(clicked, ButtonReplay)) {
    // Screens live as long as the program; the name finds this one again when Ok is pressed.
    const String name = Name;
    ShowInfo(GetTaggedText(u"SureToReplay"), [name] {
      if (const Ref<TMiniGameBase> game = Cast<TMiniGameBase>(FindScreenByName(name))) game->GoReplay();
    }, [] {});
  } else if (Clicked(clicked, ButtonHelp)) {
    GoHelp();
  }
}

// Returns to the screen noted by StartMiniGame, or to the title when none is noted. The note is
// used up here, so it can't send a later game back to the wrong place.
void TMiniGameBase::GoMenu() {
  const Ref<TPickMiniGames>& chooser = PickMiniGamesPopUp();
  if (chooser && chooser->BackTo) {
    // This copy must be taken before BackTo is cleared, or ChangeScreen would get null.
    const Ref<TAppScreen> back = chooser->BackTo;
    chooser->BackTo = nullptr;
    ChangeScreen(back);
  } else if (const Ref<TAppScreen> title = FindScreenByName(u"Title")) {
    ChangeScreen(title);
  }
}

// Nothing is reset here: the new round relies on what the screen does when it is entered again.
void TMiniGameBase::GoReplay() { ChangeScreen(RefTo(this)); }

// ---- A game screen with a score panel

void TMiniScoreGame::OnSetupScoreGame() {
  // Each label may be missing from a layout; UpdateLabels skips the null ones.
  LabelScore = Cast<TUILabel>(FindGameObject(u"Label_Score"));
  LabelTime = Cast<TUILabel>(FindGameObject(u"Label_Time"));
  LabelMatched = Cast<TUILabel>(FindGameObject(u"Label_Matched"));
  OnSetupGameBase();
}

// A screen whose game object doesn't exist yet answers false to HasPanelGame and keeps its old
// texts. TMiniTetris does so until Game is set.
void TMiniScoreGame::UpdateLabels() {
  if (!HasPanelGame()) return;
  if (LabelScore) LabelScore->SetText(Dec(PanelScore()));
  if (LabelTime) LabelTime->SetText(GetTimeString());
  if (LabelMatched) LabelMatched->SetText(Dec(PanelCount()));
}

// The clock is zeroed before the labels are written, so the panel doesn't open with the last
// round's time.
void TMiniScoreGame::OnPrepare() {
  PrepareTime();
  UpdateLabels();
}

// Time advances before the labels are written, so a new second shows in the same frame. An
// override that skips this loses the clock, the panel and the tutorial question.
void TMiniScoreGame::OnUpdate() {
  AskTutorialOnce();
  UpdateTime();
  UpdateLabels();
}

// Draw settings carry over from one drawing to the next, so a tint, turn, scale or blend set for
// one tile would otherwise spill onto whatever is drawn after it.
void ResetMiniDrawState() {
  platform::SetColor(255, 255, 255);
  platform::SetRotation(0);
  platform::SetScale(1, 1);
  platform::SetAlpha(1);
  platform::SetBlend(platform::kAlphaBlend);
}

// ---- The light button of the mini-game screens

void TUILightButton2::DrawType() {
  if (!Image) return;
  ApplyImageSettings(Image);
  DrawAppImage(Image, x, y);
}

// Lays a light over the button in proportion to OverPer: with Alpha 1 and OverPer 0.5 the light's
// alpha is 0.1. The usual blend is put back for later drawing.
void TUILightButton2::OnDrawEnd() {
  if (OverPer == 0) return;
  platform::SetBlend(platform::kLightBlend);
  platform::SetAlpha(Alpha * OverPer * 0.2f);
  platform::DrawRect(x, y, 128, 128);
  platform::SetBlend(platform::kAlphaBlend);
}

// ---- The chooser

void TPickMiniGames::RegisterVariables() {
  // Registers the table's own entries by address, as "UnlockGame_0" to "UnlockGame_5", so a value
  // written through them is what MiniGamePrice returns.
  for (int i = 0; i < kMiniGamesCount; ++i) RegisterVarInt(&MiniGamePrices()[At(i)], u"UnlockGame_" + Dec(i));
}

void TPickMiniGames::OnSetup() {
  for (int i = 0; i < kMiniGamesCount; ++i) {
    // Button names count from 0, unlike the "Game1" pictures of the dialogs. The lock and price
    // are looked up inside the button, so without the button they stay null too.
    const Ref<TUILightButton> button = Cast<TUILightButton>(FindGameObject(u"MiniGame" + Dec(i)));
    MiniButton[At(i)] = button;
    LockedGame[At(i)] = button ? button->FindGameObject(u"Locked") : Ref<TGameObject>();
    PriceLabel[At(i)] = button ? Cast<TUILabel>(button->FindGameObject(u"Price")) : Ref<TUILabel>();
    // The price text is written only here, so the prices have to be in place before set-up;
    // RefreshLocks changes just the style.
    if (PriceLabel[At(i)]) PriceLabel[At(i)]->SetText(Dec(MiniGamePrice(i)));
    // May be null if the game's screen isn't created yet; OnInterface looks again when the button
    // is clicked.
    MiniGamesArray[At(i)] = FindScreenByName(kMiniGameScreens[At(i)]);
  }
  ButtonExit = BindScreenObject<TUILightButton>(*this, u"ExitButton");
  GoldLabel = Cast<TUILabel>(FindGameObject(u"Gold"));
  PriceClasses[0] = ClassManager::GetTextClass(u"MiniGamesCantAfford");
  PriceClasses[1] = ClassManager::GetTextClass(u"MiniGameText_Normal");
}

// Brings locks, price styles and gold in line with the current profile. Call it after a change to
// any of these; without a profile all games show as locked and the gold as 0.
void TPickMiniGames::RefreshLocks() {
  for (int i = 0; i < kMiniGamesCount; ++i) {
    if (const Ref<TGameObject>& lock = LockedGame[At(i)]) {
      if (isMiniGameUnlocked(i))
        lock->Disable();
      else
        lock->Enable();
    }
    if (const Ref<TUILabel>& label = PriceLabel[At(i)]) {
      const bool afford = CurrentProfile && CurrentProfile->CanAffordToPay(MiniGamePrice(i));
      if (const Ref<TTextClass>& style = PriceClasses[afford ? 1 : 0]) label->SetClass(style);
    }
  }
  if (GoldLabel) GoldLabel->SetText(Dec(CurrentProfile ? CurrentProfile->Gold : 0));
}

void TPickMiniGames::OnPrepare() {
  // Forgets the return screen, so a game started from the chooser goes back to the title unless
  // StartMiniGame notes another one.
  BackTo = nullptr;
  RefreshLocks();
}

void TPickMiniGames::OnInterface() {
  if (CheatsOn() && platform::KeyHit(kKeyUnlockAll) && CurrentProfile) {
    for (int& flag : CurrentProfile->MiniGamesUnlocked) flag = 1;
    // Redraws the locks at once, as the flags alone don't change what is on screen.
    OnPrepare();
  }
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  if (Clicked(clicked, ButtonExit)) {
    HidePopUp(RefTo(this));
    return;
  }
  for (int i = 0; i < kMiniGamesCount; ++i) {
    if (!Clicked(clicked, MiniButton[At(i)])) continue;
    // An unlocked game starts, one that costs too much shows the missing gold, and otherwise the
    // pay dialog opens. SetGame goes before ShowPopUp so that the dialog opens on this game.
    if (isMiniGameUnlocked(i)) {
      if (!MiniGamesArray[At(i)]) MiniGamesArray[At(i)] = FindScreenByName(kMiniGameScreens[At(i)]);
      if (MiniGamesArray[At(i)]) ChangeScreen(MiniGamesArray[At(i)]);
    } else if (!CurrentProfile || !CurrentProfile->CanAffordToPay(MiniGamePrice(i))) {
      ShowInfoWrong(i);
    } else if (const Ref<TPayForMiniGame>& pay = PayForMiniGamePopUp()) {
      pay->SetGame(i);
      ShowPopUp(pay);
    }
    return;
  }
}

void TPickMiniGames::ShowInfoWrong(int game) { ShowLockedBonusGame(MiniGamePrice(game)); }

// ---- Not enough gold

void TLockedBonusGamePopUp::OnSetup() {
  Price = Cast<TUILabel>(FindGameObject(u"Price"));
  OkButton = BindScreenObject<TUILightButton>(*this, u"Button_Ok");
}

// Shows the gold still missing, not the price: a price of 500 with 320 gold gives 180. Meant for a
// price above the player's gold; otherwise the figure is zero or negative.
void TLockedBonusGamePopUp::SetData(int price) {
  const int gold = CurrentProfile ? CurrentProfile->Gold : 0;
  if (Price) Price->SetText(Dec(price - gold));
}

void TLockedBonusGamePopUp::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (Clicked(clicked, OkButton)) HideMe();
}

void ShowLockedBonusGame(int price) {
  const Ref<TLockedBonusGamePopUp>& popup = LockedBonusGamePopUp();
  if (!popup) return;
  popup->SetData(price);
  ShowPopUp(popup);
}

// ---- The pay dialog

void TPayForMiniGame::OnSetup() {
  BindGames(*this, Games);
  ButtonOk = BindScreenObject<TUILightButton>(*this, u"Button_Ok");
  ButtonCancel = BindScreenObject<TUILightButton>(*this, u"Button_Cancel");
  Price = Cast<TUILabel>(FindGameObject(u"Price"));
  Question = Cast<TUITextBox>(FindGameObject(u"Text"));
}

void TPayForMiniGame::SetGame(int game) {
  ShowOnlyGame(Games, game);
  CurrGame = game;
  if (Price) Price->SetText(Dec(MiniGamePrice(game)));
  // The question names the game; without its line the general one stays.
  const String named = Valid(game) ? GetTxt(3 + game) : String();
  if (Question) Question->SetText(named.empty() ? GetTxt(1) : named);
}

// The dialog object is reused, so without this reset it would ignore both buttons after its first
// answer.
void TPayForMiniGame::OnShowStart() { isAnswered = 0; }

void TPayForMiniGame::OnInterface() {
  // One answer per showing: a second Ok while the dialog hides would pay again.
  if (isAnswered) return;
  const Ref<TGameObject> clicked = GetClickedUI();
  if (Clicked(clicked, ButtonOk)) {
    isAnswered = 1;
    UnlockBonusGame(CurrGame);
  } else if (Clicked(clicked, ButtonCancel)) {
    isAnswered = 1;
    HidePopUp(RefTo(this));
  }
}

// The flag test keeps a game from being charged twice. The gold isn't checked here: the chooser
// does that before it opens the dialog.
void TPayForMiniGame::UnlockBonusGame(int game) {
  const Ref<TProfile> profile = CurrentProfile;
  if (profile && Valid(game) && profile->MiniGamesUnlocked[At(game)] == 0) {
    profile->MiniGamesUnlocked[At(game)] = 1;
    profile->PayGold(MiniGamePrice(game));
    GameSounds::Unlock();
  }
  HidePopUp(RefTo(this));
  // Refreshes the chooser after the payment, so it shows the open lock and the reduced gold.
  if (const Ref<TPickMiniGames>& chooser = PickMiniGamesPopUp()) chooser->OnPrepare();
  // Comes last, so that the flag and the payment are saved together.
  SaveProfiles();
}

// ---- The unlock offer after a level

void TUnlockMiniGamePopUp::OnSetup() {
  BindGames(*this, Games);
  ButtonOK = BindScreenObject<TUILightButton>(*this, u"Button_Ok");
  ButtonCancel = BindScreenObject<TUILightButton>(*this, u"Button_Cancel");
  Price = Cast<TUILabel>(FindGameObject(u"Price"));
}

void TUnlockMiniGamePopUp::SetGame(int game) {
  ShowOnlyGame(Games, game);
  CurrGame = game;
  if (Price) Price->SetText(Dec(MiniGamePrice(game)));
}

void TUnlockMiniGamePopUp::OnShowStart() { isAnswered = 0; }

// Ok runs its callback before the game is unlocked and paid for, so the callback still sees the
// old flag and gold. Only Cancel hides the pop-up here.
void TUnlockMiniGamePopUp::OnInterface() {
  if (isAnswered) return;
  const Ref<TGameObject> clicked = GetClickedUI();
  if (Clicked(clicked, ButtonOK)) {
    isAnswered = 1;
    RunFunc1();
    UnlockBonusGame(CurrGame);
    SaveProfiles();
  } else if (Clicked(clicked, ButtonCancel)) {
    isAnswered = 1;
    RunFunc2();
    HidePopUp(RefTo(this));
  }
}

void TUnlockMiniGamePopUp::RunFunc1() {
  if (FuncAFter) FuncAFter();
}

void TUnlockMiniGamePopUp::RunFunc2() {
  if (FuncAfterNo) FuncAfterNo();
}

// Unlike the pay dialog's method of the same name, this neither hides nor saves; OnInterface saves
// after it.
void TUnlockMiniGamePopUp::UnlockBonusGame(int game) {
  const Ref<TProfile> profile = CurrentProfile;
  if (!profile || !Valid(game) || profile->MiniGamesUnlocked[At(game)] != 0) return;
  profile->MiniGamesUnlocked[At(game)] = 1;
  profile->PayGold(MiniGamePrice(game));
  GameSounds::Unlock();
}

// The callbacks replace those of the previous offer. If the pop-up doesn't exist, neither one
// runs, so a caller can't count on being called back.
void OfferMiniGameUnlock(int game, std::function<void()> ok, std::function<void()> cancel) {
  const Ref<TUnlockMiniGamePopUp>& offer = UnlockMiniGamePopUp();
  if (!offer) return;
  offer->SetGame(game);
  offer->FuncAFter = std::move(ok);
  offer->FuncAfterNo = std::move(cancel);
  ShowPopUp(offer);
}

// ---- The mini summary

void TMiniSummary::OnSetup() {
  Time = Cast<TUILabel>(FindGameObject(u"Time"));
  Title = Cast<TUILabel>(FindGameObject(u"Title"));
  ButtonReplay = BindScreenObject<TUILightButton>(*this, u"Replay");
  ButtonBack = BindScreenObject<TUILightButton>(*this, u"Menu");
  Minis = FindGameObject(u"Minis");
  Black = FindGameObject(u"Black");
  Cash = Cast<TUILabel>(FindGameObject(u"Cash"));
}

// Call this before the summary is shown, since OnPrepare pays the AddCash stored here. Without a
// screen the reward is 0 and the time label keeps its old text.
void TMiniSummary::SetMiniGame(const Ref<TMiniGameBase>& screen, StringView name) {
  Source = screen;
  if (screen) screen->UpdateLabels();
  // Text 4 is the title for a game that can't be won, such as TMiniTetris, and text 1 for the
  // others.
  if (Title) Title->SetText(GetTxt(screen && !screen->EndsInAWin() ? 4 : 1));
  if (Time && screen) Time->SetText(screen->GetTimeString());
  // Reward is asked once and kept, so the amount shown and the amount paid can't differ.
  AddCash = screen ? screen->Reward() : 0;
  if (Cash) Cash->SetText(u"+" + Dec(AddCash));
  if (!Minis) return;
  for (const Ref<TAppObj>& child : Minis->Children) {
    if (child->Name == name)
      child->Enable();
    else
      child->Disable();
  }
}

// Pays on each call, so preparing the summary twice for one round would pay twice. The overlay is
// cleared first because the fade is needed even without a profile.
void TMiniSummary::OnPrepare() {
  ClearBlack(Black);
  if (!CurrentProfile) return;
  CurrentProfile->AddGold(AddCash);
  // Written as it is paid: a game killed on the summary keeps the reward.
  CurrentProfile->Save();
}

void TMiniSummary::OnUpdate() { FadeBlack(Black); }

void TMiniSummary::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (Clicked(clicked, ButtonReplay)) {
    if (Source) {
      // Restart has to come before the screen change; the lose pop-up changes to its screen
      // without this call.
      Source->Restart();
      ChangeScreen(Source);
    }
  } else if (Clicked(clicked, ButtonBack)) {
    TMiniGameBase::GoMenu();
  }
}

// ---- The lose pop-up

void TMiniLose::OnSetup() {
  Black = FindGameObject(u"Black");
  ButtonBack = BindScreenObject<TUILightButton>(*this, u"Menu");
  ButtonReplay = BindScreenObject<TUILightButton>(*this, u"Replay");
}

// Source has to be set by whoever shows this pop-up. Without it no panel is updated and Replay
// does nothing.
void TMiniLose::OnPrepare() {
  ClearBlack(Black);
  if (Source) Source->UpdateLabels();
}

void TMiniLose::OnUpdate() { FadeBlack(Black); }

void TMiniLose::OnInterface() {
  const Ref<TGameObject> clicked = GetClickedUI();
  if (Clicked(clicked, ButtonBack)) {
    TMiniGameBase::GoMenu();
  } else if (Clicked(clicked, ButtonReplay)) {
    if (Source) ChangeScreen(Source);
  }
}

// ---- For the screens that open the mini-games

void ShowMiniGamesChooser() {
  if (const Ref<TPickMiniGames>& chooser = PickMiniGamesPopUp()) ShowPopUp(chooser);
}

// Doesn't look at the unlocked flag, so the caller decides whether the game may be played. The
// return screen is noted only once the game's screen is found, so a failed start leaves the old
// note alone.
void StartMiniGame(int game, const Ref<TAppScreen>& backTo) {
  if (!Valid(game)) return;
  const Ref<TAppScreen> screen = FindScreenByName(kMiniGameScreens[At(game)]);
  if (!screen) return;
  if (const Ref<TPickMiniGames>& chooser = PickMiniGamesPopUp()) chooser->BackTo = backTo;
  ChangeScreen(screen);
}

// ---- Start-up

void RegisterMiniGameFrameClasses() {
  TMiniGameBase::StaticClass();
  TMiniScoreGame::StaticClass();
  TUILightButton2::StaticClass();
  TMiniGames::StaticClass();
  TPickMiniGames::StaticClass();
  TMiniSummary::StaticClass();
  TMiniLose::StaticClass();
  TLockedBonusGamePopUp::StaticClass();
  TUnlockMiniGamePopUp::StaticClass();
  TPayForMiniGame::StaticClass();
}

void RegisterMiniGameFramePrototypes() { RegisterPrototype(New<TUILightButton2>()); }

// This and the getters below return the slot itself, so Make can fill it. It is null until then,
// and callers test it.
Ref<TMiniGames>& MiniGamesPopUp() {
  static Ref<TMiniGames> p;
  return p;
}
Ref<TPickMiniGames>& PickMiniGamesPopUp() {
  static Ref<TPickMiniGames> p;
  return p;
}
Ref<TMiniSummary>& MiniSummaryPopUp() {
  static Ref<TMiniSummary> p;
  return p;
}
Ref<TMiniLose>& MiniLosePopUp() {
  static Ref<TMiniLose> p;
  return p;
}
Ref<TLockedBonusGamePopUp>& LockedBonusGamePopUp() {
  static Ref<TLockedBonusGamePopUp> p;
  return p;
}
Ref<TUnlockMiniGamePopUp>& UnlockMiniGamePopUp() {
  static Ref<TUnlockMiniGamePopUp> p;
  return p;
}
Ref<TPayForMiniGame>& PayForMiniGamePopUp() {
  static Ref<TPayForMiniGame> p;
  return p;
}

namespace {

// The slot is filled before Init, so code that Init runs can already find the pop-up through its
// getter.
template <class T>
void Make(Ref<T>& slot, int id, StringView name) {
  slot = New<T>();
  slot->Init(id, name);
}

}  // namespace

void CreateMiniGames() { Make(MiniGamesPopUp(), 102, u"MiniGames"); }
void CreatePickMiniGames() { Make(PickMiniGamesPopUp(), 109, u"PickMiniGames"); }
void CreateMiniSummary() { Make(MiniSummaryPopUp(), 110, u"MiniSummary"); }
void CreateMiniLose() { Make(MiniLosePopUp(), 111, u"MiniLose"); }
void CreateLockedBonusGamePopUp() { Make(LockedBonusGamePopUp(), 3233, u"LockedBonusGame"); }
void CreateUnlockMiniGamePopUp() { Make(UnlockMiniGamePopUp(), 5123, u"UnlockMini"); }
void CreatePayForMiniGame() { Make(PayForMiniGamePopUp(), 21324, u"PayForMiniGame"); }

// Until this has run, ShowMiniGamesChooser does nothing, and StartMiniGame can open a screen but
// has nowhere to note the way back.
void CreateMiniGameFramePopUps() {
  CreateMiniGames();
  CreatePickMiniGames();
  CreateMiniSummary();
  CreateMiniLose();
  CreateLockedBonusGamePopUp();
  CreateUnlockMiniGamePopUp();
  CreatePayForMiniGame();
}
