/*
 * Shows a sign-up form after enough play time, sends what was typed from a worker thread and keeps
 * the outcome in a file shared between games. InitNewsletter comes first, since it resets and
 * fills the state the rest reads; ShowNewsletterIfDue then counts time and opens the pop-up. While
 * it is open, OnUpdate runs the fade, the focus and the wait for an answer, and Interface handles
 * the buttons. GoSign starts a job whose done flag hands the reply back to the frame loop, where
 * it is classified and acted on.
 */
#include "branding/newsletter/Newsletter.h"

#include <algorithm>
#include <thread>

#include "branding/newsletter/NewsletterSender.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/System.h"

QT_REGISTER_CLASS(TEnterTextObject, TGameObject) {
  c.Field("CurrText", &TEnterTextObject::CurrText);
  c.Field("isTurnedOn", &TEnterTextObject::isTurnedOn);
  c.Field("isSwitch", &TEnterTextObject::isSwitch);
}

// Only these members are registered by name. Status and ButtonDont are not; OnSetup looks them up
// in the screen.
QT_REGISTER_CLASS(TNewsletter, TAppPopUp) {
  c.Field("txtInvalidAdress", &TNewsletter::txtInvalidAdress);
  c.Field("txtSomeFieldsAreMissing", &TNewsletter::txtSomeFieldsAreMissing);
  c.Field("Center", &TNewsletter::Center);
  c.Field("EntName", &TNewsletter::EntName);
  c.Field("EntAdress", &TNewsletter::EntAdress);
  c.Field("ButtonMaybe", &TNewsletter::ButtonMaybe);
  c.Field("ButtonSign", &TNewsletter::ButtonSign);
  c.Field("dAlpha", &TNewsletter::dAlpha);
}

namespace {

// Compared as a whole with the reply's last line, so a change of case or punctuation on either
// side stops the match.
constexpr StringView kInvalidAddress = u"Invalid email address.";
constexpr StringView kFieldsMissing = u"Some fields are missing.";
constexpr char16_t kFlagText[] = u"Dont show newsletter in this game";

// Keeps each game's counters apart in the shared file: a prefix "my_game" gives
// "NewsLetter::my_game::Seconds". The Subscribed entry is read and written without a prefix, so it
// holds for all the games that use the file.
String Key(StringView name) { return u"NewsLetter::" + NewsletterState().keyPrefix + u"::" + String(name); }

int ReadCount(const Ref<TKVGFile>& file, StringView path) {
  return platform::FloatToInt(file->getFloat(path, 0, false));
}

// Without a hook the text is dropped silently.
void ShowMessage(StringView text) {
  if (NewsletterHooks().ShowMessage) NewsletterHooks().ShowMessage(text);
}

}  // namespace

// ---- The text field

bool TEnterTextObject::IsTypable(int c) {
  // Refuses control characters here, and below also surrogates and anything past 0xFFFF: CurrText
  // takes one char16_t for each typed character and Backspace removes one, so a pair could be
  // split.
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
  // Line and paragraph separators would break the form's lines as surely as a line feed.
  if (c == 0x2028 || c == 0x2029 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  return true;
}

void TEnterTextObject::OnUpdate() {
  // The blink runs in fields without the focus too; OnDraw asks for both flags before it shows the
  // caret.
  if (AppTime() > SwitchTime) {
    SwitchTime = AppTime() + kCaretMs;
    isSwitch = isSwitch ? 0 : 1;
  }
  if (!isTurnedOn) return;
  // GetChar takes the character off the queue, so a field must be turned on before it reads, or it
  // would swallow what was meant for the other one. One character is taken per update.
  const int typed = platform::GetChar();
  // Tab and Enter move the focus, which the pop-up sees to.
  if (typed == 0 || typed == platform::VK_TAB || typed == platform::VK_RETURN) return;
  if (typed == platform::VK_BACK) {
    if (!CurrText.empty()) CurrText.pop_back();
  } else if (IsTypable(typed) && CurrText.size() < kMaxLength) {
    // Once the text is at kMaxLength, further characters are still taken from the queue but not
    // stored.
    CurrText.push_back(static_cast<char16_t>(typed));
  }
}

void TEnterTextObject::OnDraw() {
  // Shared by all fields and looked up again on each draw until it is found; until then nothing is
  // drawn.
  static Ref<TTextClass> style;
  if (!style) style = ClassManager::GetTextClass(u"HeroPanel_Title");
  if (!style) return;
  ClassManager::SetTextClass(style);
  const float alpha = platform::GetAlpha();
  const float space = static_cast<float>(std::max(ClassTextWidth(u" "), 4));
  // The field's width (its placement's) holds the text and the caret after it.
  const float room = Dim && Dim->w > 0 ? Dim->w * ScaleX - space - 2 : 0;
  const StringView shown = StringView(CurrText).substr(ShownFrom(CurrText, room, &ClassTextWidth));
  DrawClassText(shown, x, y);
  if (isTurnedOn && isSwitch) {
    const float w = static_cast<float>(ClassTextWidth(shown));
    const float h = static_cast<float>(ClassTextHeight(u"A"));
    int r, g, b;
    // The caret is black whatever the text's colour, so the current colour is kept and put back
    // afterwards.
    platform::GetColor(r, g, b);
    platform::SetColor(0, 0, 0);
    platform::SetAlpha(alpha);
    platform::DrawRect(x + w + 2, y, space, h);
    platform::SetColor(r, g, b);
  }
}

// Returns the index of the first character to show, cutting from the left so that the end being
// typed stays visible. With 8 characters of 10 each and room for 50, the search tries 4 (40,
// fits), 2 (60, too wide) and 3 (50, fits) and returns 3.
size_t TEnterTextObject::ShownFrom(StringView text, float room, int (*width)(StringView)) {
  if (room <= 0) return 0;
  // A shorter tail is never wider, so the first that fits is found by halving.
  size_t lo = 0, hi = text.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (static_cast<float>(width(text.substr(mid))) > room)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

void TEnterTextObject::OnPrepare() { CurrText.clear(); }

// The hit area is the placement grown by kFrame on each side. Without a placed height 36 is used,
// and without a placement the width is the two margins alone.
int TEnterTextObject::isHover() {
  const float w = Dim ? Dim->w * ScaleX : 0;
  const float h = Dim && Dim->h > 0 ? Dim->h * ScaleY : 36;
  return Mouse::InRect(platform::FloatToInt(x - kFrame), platform::FloatToInt(y - kFrame),
                       platform::FloatToInt(w + 2 * kFrame), platform::FloatToInt(h + 2 * kFrame));
}

// ---- The answer

SignUpResult ClassifySignUpReply(bool completed, const std::string& reply) {
  if (!completed) return SignUpResult::TryLater;
  const std::vector<String> lines = SplitReplyLines(reply);
  const String& answer = lines.back();
  // The two error texts are looked at before the status, so an error line sent with a 200 is not
  // taken for a subscription.
  if (answer == kInvalidAddress) return SignUpResult::InvalidAddress;
  if (answer == kFieldsMissing) return SignUpResult::FieldsMissing;
  // "HTTP/1.x 2yz": the status is the three digits after the first blank.
  const String& status = lines.front();
  const size_t blank = status.find(u' ');
  if (status.compare(0, 5, u"HTTP/") != 0 || blank == String::npos || status.size() < blank + 4)
    return SignUpResult::TryLater;
  const String code = status.substr(blank + 1, 3);
  if (code[0] != u'2' || code[1] < u'0' || code[1] > u'9' || code[2] < u'0' || code[2] > u'9')
    return SignUpResult::TryLater;
  // The code must end after three digits: "HTTP/1.1 200 OK" and "HTTP/1.1 200" pass, "HTTP/1.1
  // 2000" does not.
  if (status.size() > blank + 4 && status[blank + 4] != u' ') return SignUpResult::TryLater;
  return SignUpResult::Subscribed;
}

// ---- The pop-up

String TNewsletter::GetUrl() { return BaseDir + u"Branding/Newsletter/"; }

void TNewsletter::OnSetup() {
  Center = FindGameObject(u"Center");
  EntName = Cast<TEnterTextObject>(FindGameObject(u"Name"));
  EntAdress = Cast<TEnterTextObject>(FindGameObject(u"Adress"));
  ButtonMaybe = Cast<TUILightButton>(FindGameObject(u"ButtonMaybe"));
  ButtonSign = Cast<TUILightButton>(FindGameObject(u"ButtonSign"));
  ButtonDont[0] = Cast<TUILightButton>(FindGameObject(u"ButtonOn"));
  ButtonDont[1] = Cast<TUILightButton>(FindGameObject(u"ButtonOff"));
  Status = Cast<TUILabel>(FindGameObject(u"Status"));
  // A form without its fields or buttons could be neither filled nor left: the sign-up stays off.
  const std::pair<const char16_t*, bool> needed[] = {{u"Center", Center != nullptr},
                                                     {u"Name", EntName != nullptr},
                                                     {u"Adress", EntAdress != nullptr},
                                                     {u"ButtonMaybe", ButtonMaybe != nullptr},
                                                     {u"ButtonSign", ButtonSign != nullptr}};
  // The first missing object is reported and ends the check. The tick buttons and Status are not
  // in the list; code that uses them tests for null instead.
  for (const auto& [name, found] : needed) {
    if (found) continue;
    AppWarning(u"Screen file '" + FileUrl + u"' has no object '" + String(name) +
               u"' of the sign-up; the sign-up is off this run.");
    NewsletterState().on = 0;
    return;
  }
}

void TNewsletter::SetTick() {
  const int on = NewsletterState().DontShow;
  for (int i = 0; i < 2; ++i) {
    if (!ButtonDont[i]) continue;
    // Exactly one of the pair is enabled: index 0 while DontShow is set, index 1 while it is not.
    if ((i == 0) == (on != 0))
      ButtonDont[i]->Enable();
    else
      ButtonDont[i]->Disable();
  }
}

void TNewsletter::OnPrepare() {
  TNewsletterState& s = NewsletterState();
  // Starts invisible with a target of 1, so the updates that follow fade the form in.
  if (Center) Center->RGB->a = 0;
  dAlpha = 1;
  isAnswered = 0;
  // With no focus set, the next OnUpdate gives it to the name field.
  CurrEnter = nullptr;
  if (EntName) EntName->CurrText.clear();
  if (EntAdress) EntAdress->CurrText.clear();
  if (Status) Status->Disable();
  s.HowManyTimes += 1;
  if (Ref<TGameObject> tick = FindGameObject(u"DontShow")) {
    // The count was raised just above, so the first three showings hide the tick and the fourth is
    // the first to offer it.
    if (s.HowManyTimes < 4)
      tick->Disable();
    else
      tick->Enable();
  }
  SetTick();
  // Keys pressed during play must not turn up as text in the freshly opened form.
  platform::FlushKeys();
}

void TNewsletter::OnUpdate() {
  if (Center) {
    Center->RGB->a = ApproachAlpha(Center->RGB->a);
    // Alpha is also 0 when the form opens, so the target has to be 0 as well before it closes. The
    // exact comparison works because ApproachAlpha lands on its target.
    if (Center->RGB->a == 0 && dAlpha == 0) {
      ClosePopUp(RefTo(this));
      return;
    }
  }
  // The acquire pairs with the worker's release: once done reads true, completed and reply are
  // fully written and can be read without a lock.
  if (Sending && Sending->done.load(std::memory_order_acquire)) {
    const std::shared_ptr<TSignUpJob> job = std::move(Sending);
    // An empty Sending unlocks the fields and buttons again, which a refused sign-up needs for
    // another try.
    Sending.reset();
    if (Status) Status->Disable();
    OnSignUpAnswer(ClassifySignUpReply(job->completed, job->reply));
  }
  if (!CurrEnter) CurrEnter = EntName;
  // A click on a field gives it the focus.
  if (!isAnswered && !Sending && Mouse::Hit(1)) {
    for (const Ref<TEnterTextObject>& field : {EntName, EntAdress})
      if (field && field->isHover()) CurrEnter = field;
  }
  if (!isAnswered && !Sending && CurrEnter) {
    // Only peeks, so that an ordinary character stays queued for the focused field's own update.
    const int typed = platform::PeekChar();
    if (platform::KeyHit(platform::VK_TAB) > 0 || typed == platform::VK_TAB || typed == platform::VK_RETURN) {
      CurrEnter = CurrEnter.Get() == EntName.Get() ? EntAdress : EntName;
      // What was typed after the key belongs to the field it moved to: a slow frame can hold both.
      // Only Enter queues a character of its own.
      if (typed == platform::VK_RETURN) platform::GetChar();
      platform::FlushKeyPresses();
    }
  }
  const bool typing = !isAnswered && !Sending;
  // At most one field is on, and neither while an answer is awaited or after one was accepted, so
  // the text stays as it was sent.
  if (EntName) EntName->isTurnedOn = typing && CurrEnter.Get() == EntName.Get() ? 1 : 0;
  if (EntAdress) EntAdress->isTurnedOn = typing && CurrEnter.Get() == EntAdress.Get() ? 1 : 0;
  SetTick();
}

// The clamp keeps a step from overshooting: from 0.95 toward 1 with a step of 0.1 the result is 1,
// not 1.05.
float TNewsletter::ApproachAlpha(float alpha) const {
  const float step = kFadeStep * FrameFactor();
  return alpha < dAlpha ? std::min(dAlpha, alpha + step) : std::max(dAlpha, alpha - step);
}

void TNewsletter::Interface() {
  // Once an answer is shown, or while one is awaited, the buttons do nothing more.
  if (isAnswered || Sending) return;
  const Ref<TGameObject> clicked = GetClickedUI();
  if (!clicked) return;
  // A tick button that was not found is null and cannot match, because clicked is known to be set
  // here.
  if (clicked.Get() == ButtonDont[0].Get() || clicked.Get() == ButtonDont[1].Get()) {
    ToggleDontShow();
  } else if (clicked.Get() == ButtonMaybe.Get()) {
    GoMaybe();
  } else if (clicked.Get() == ButtonSign.Get()) {
    GoSign();
  }
}

// Changes only the state in memory; the flag file is written by the next SaveNewsletterData while
// DontShow is set.
void TNewsletter::ToggleDontShow() {
  TNewsletterState& s = NewsletterState();
  s.DontShow = s.DontShow ? 0 : 1;
  SetTick();
}

void TNewsletter::GoMaybe() {
  TNewsletterState& s = NewsletterState();
  // The play time starts over, so the form comes back after another full interval unless DontShow
  // is set.
  s.Seconds = 0;
  s.Minutes = 0;
  SaveNewsletterData();
  isAnswered = 1;
  // A target of 0 starts the fade-out, and OnUpdate closes the pop-up once it is complete.
  dAlpha = 0;
}

void TNewsletter::GoSign() {
  const String name = platform::Trim(EntName ? StringView(EntName->CurrText) : StringView());
  const String address = platform::Trim(EntAdress ? StringView(EntAdress->CurrText) : StringView());
  std::shared_ptr<TSignUpJob> job = SendNewsletterSubscription(name, address);
  if (!job) return;  // a second press within a second
  // From here until the reply is handled, Interface and the fields ignore input, so only one
  // request is under way for the form.
  Sending = std::move(job);
  if (Status) {
    Status->SetText(txtSending);
    Status->Enable();
  }
}

void TNewsletter::OnSignUpAnswer(SignUpResult result) {
  TNewsletterState& s = NewsletterState();
  // The three failures return before isAnswered is set, so the form stays open with its text and
  // can be sent again.
  switch (result) {
    case SignUpResult::InvalidAddress:
      ShowMessage(txtInvalidAdress);
      return;
    case SignUpResult::FieldsMissing:
      ShowMessage(txtSomeFieldsAreMissing);
      return;
    case SignUpResult::TryLater:
      ShowMessage(txtTryLater);
      return;
    case SignUpResult::Subscribed:
      break;
  }
  isAnswered = 1;
  dAlpha = 0;
  // The reward is paid (and the player's file written) before the shared file says "subscribed":
  // a game killed in between asks again rather than keep the mark without the gold.
  if (OnResult) OnResult();
  // DontShow ends up in this game's own flag file, Subscribed in the shared file, where other
  // games can see it.
  s.DontShow = 1;
  s.Subscribed = 1;
  SaveNewsletterData();
}

// ---- State and files

TNewsletterState& NewsletterState() {
  static TNewsletterState state;
  return state;
}

TNewsletterHooks& NewsletterHooks() {
  static TNewsletterHooks hooks;
  return hooks;
}

Ref<TNewsletter> CreateNewsletter() {
  TEnterTextObject::StaticClass();
  TNewsletter::StaticClass();
  Ref<TNewsletter> popup = New<TNewsletter>();
  popup->Init(0, u"Newsletter");
  return popup;
}

void LoadNewsletterServer(StringView path) {
  // Changes the shared server settings in place. Each of the three values is judged alone, so a
  // bad port keeps the earlier port while a good host is still taken.
  TNewsletterServer& aim = NewsletterServer();
  const auto keep = [&](StringView what) {
    AppWarning(u"Sign-up server file '" + String(path) + u"': " + String(what) + u"; the sign-up goes to " + aim.host +
               u":" + platform::IntToString(aim.port) + aim.path + u".");
  };
  if (platform::FileType(path) != platform::FILETYPE_FILE) return keep(u"it is missing");
  const Ref<TBlockFile> server = GetBlockByPathNoNew(LoadBlockFile(path), u"Server");
  if (!server) return keep(u"no \"Server\" block");
  const String host = BlockGetString(server, u"Host");
  const String script = BlockGetString(server, u"Path");
  const int port = BlockGetInt(server, u"Port");
  // A host is a name or an address: letters, digits, dots and dashes.
  const bool hostOk = !host.empty() && std::all_of(host.begin(), host.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
  });
  if (hostOk) aim.host = host;
  if (!script.empty() && script[0] == u'/') aim.path = script;
  if (port > 0 && port <= 65535) aim.port = port;
  // The warnings come after the assignments because keep prints the address now in effect.
  if (!hostOk) keep(u"\"Host\" is no host name");
  if (script.empty() || script[0] != u'/') keep(u"\"Path\" does not start with \"/\"");
  if (port <= 0 || port > 65535) keep(u"\"Port\" is not 1 to 65535");
}

void InitNewsletter() {
  TNewsletterState& s = NewsletterState();
  // Drops everything from an earlier call, the pop-up and its reward included, so
  // SetNewsletterReward has to come after this.
  s = TNewsletterState();
  s.on = platform::FileType(BaseDir + u"Branding/newsletter") == platform::FILETYPE_DIR ? 1 : 0;
  if (s.on) LoadNewsletterServer(BaseDir + u"Branding/newsletter/Server.BlockFile");
  // Must be set before LoadNewsletterData, which builds its keys from it. An id "my-game 2"
  // becomes "my_game_2".
  s.keyPrefix = AppGameId;
  std::replace(s.keyPrefix.begin(), s.keyPrefix.end(), u'-', u'_');
  std::replace(s.keyPrefix.begin(), s.keyPrefix.end(), u' ', u'_');
  if (!s.on) return;
  s.popup = CreateNewsletter();
  LoadNewsletterData();
}

String NewsletterFile() { return NewsletterState().makerFolder + u"/Newsletter.dat"; }
String NewsletterFlagFile() { return UserFolder + u"DontShowMeNewsLetter.txt"; }

void PrepareNewsletterFolder() {
  TNewsletterState& s = NewsletterState();
  // NewsletterFile builds its path from this folder, so loading and saving both call this first.
  s.makerFolder = GetSpecialFolder(SPECIAL_FOLDER_APPDATA) + u"/Tesmoro";
  if (platform::FileType(s.makerFolder) != platform::FILETYPE_DIR) platform::CreateDir(s.makerFolder, true, 0700);
}

bool SaveNewsletterData() {
  TNewsletterState& s = NewsletterState();
  if (!s.on) return false;
  PrepareNewsletterFolder();
  const String path = NewsletterFile();
  // Another of the maker's games may have written since we read: start from what is there now.
  Ref<TKVGFile> file = NewKVGFile();
  if (!IsKVGFileMissing(path)) {
    // A file that exists but does not read is never overwritten, since it may hold other games'
    // counts. A missing one simply leaves the new file object empty.
    if (!TryLoadKVGFile(path) || !file->Load(path)) {
      AppWarning(u"The sign-up's shared file '" + path + u"' does not read; it is left as it is.");
      return false;
    }
  }
  // The larger value wins, so a subscription made in another game since the last read is not reset
  // to 0. Only this entry and this game's three counters are set; the other groups go back as they
  // were loaded.
  s.Subscribed = std::max(s.Subscribed, ReadCount(file, u"NewsLetter::Subscribed"));
  file->setFloat(u"NewsLetter::Subscribed", static_cast<float>(s.Subscribed), 0);
  file->setFloat(Key(u"Seconds"), static_cast<float>(s.Seconds), 0);
  file->setFloat(Key(u"Minutes"), static_cast<float>(s.Minutes), 0);
  file->setFloat(Key(u"HowManyTimes"), static_cast<float>(s.HowManyTimes), 0);
  const bool saved = file->save(path);
  s.file = file;
  // Does not depend on the shared save having worked, because the tick is kept in a file of its
  // own.
  if (s.DontShow) platform::WriteFileAtomic(NewsletterFlagFile(), platform::ToUtf8(kFlagText));
  return saved;
}

void LoadNewsletterData() {
  TNewsletterState& s = NewsletterState();
  if (!s.on) return;
  PrepareNewsletterFolder();
  const String path = NewsletterFile();
  if (platform::FileType(path) != platform::FILETYPE_NONE && !IsKVGFileMissing(path)) {
    // Unreadable, or groups that do not balance: the file is someone's, so hands off this run.
    if (!TryLoadKVGFile(path) || !NewKVGFile()->Load(path)) {
      AppWarning(u"The sign-up's shared file '" + path + u"' does not read; the sign-up is off this run and the file is left as it is.");
      s.on = 0;
      return;
    }
  } else {
    // On a first run the file is created with the present state, so that the load below has
    // something to read.
    SaveNewsletterData();
  }
  s.file = LoadKVGFile(path);
  // Values another game or a hand wrote past what the counts can be read as their nearest sense:
  // play time past the half hour is due all the same, and the count of showings cannot run over.
  s.Subscribed = ReadCount(s.file, u"NewsLetter::Subscribed") != 0 ? 1 : 0;
  // Update_Newsletter turns the minute only when Seconds is exactly 59, so a stored 60 would count
  // up without ever reaching the next minute.
  s.Seconds = std::clamp(ReadCount(s.file, Key(u"Seconds")), 0, 59);
  s.Minutes = std::clamp(ReadCount(s.file, Key(u"Minutes")), 0, kNewsletterMinutes);
  s.HowManyTimes = std::clamp(ReadCount(s.file, Key(u"HowManyTimes")), 0, kMaxShowings);
  // Only the file's presence counts; its text is not read.
  s.DontShow = platform::FileType(NewsletterFlagFile()) == platform::FILETYPE_FILE ? 1 : 0;
}

bool Update_Newsletter() {
  TNewsletterState& s = NewsletterState();
  const bool cheats = NewsletterHooks().CheatsOn && NewsletterHooks().CheatsOn();
  // With cheats on, holding F10 makes the form due at once, whatever the counters say.
  if (cheats && platform::KeyDown(platform::VK_F10)) return true;
  const int64_t now = AppTime();
  // Adds one second at most per call, and a long frame still counts as one. From 0 minutes and 59
  // seconds the next tick gives 1 minute and 0 seconds.
  if (now <= s.nextTick) return false;
  s.nextTick = now + 1000;
  if (s.Seconds == 59) {
    s.Seconds = 0;
    s.Minutes += 1;
  } else {
    s.Seconds += 1;
  }
  // Stays true on each later tick until GoMaybe resets the minutes, so the caller has to check
  // whether the form is already open.
  return s.Minutes >= kNewsletterMinutes;
}

void ShowNewsletterIfDue() {
  TNewsletterState& s = NewsletterState();
  // Tested before the clock is advanced, so no play time is counted once the player has subscribed
  // or ticked the form away.
  if (!s.on || s.Subscribed || s.DontShow || !s.popup) return;
  if (!Update_Newsletter()) return;
  if (const Ref<TAppScreen> current = MainLoop::CurrentScreen())
    if (current->isPopUp(s.popup)) return;
  OpenPopUp(s.popup);
}

std::shared_ptr<TSignUpJob> SendNewsletterSubscription(StringView name, StringView address) {
  const TNewsletterServer& server = NewsletterServer();
  TNewsletterState& s = NewsletterState();
  // The sender is kept in the state between presses, which lets it notice a press that follows too
  // soon.
  Ref<TNewsletterSender> sender = Cast<TNewsletterSender>(s.sender);
  if (!sender) s.sender = sender = NewNewsletterSender(server);
  auto job = std::make_shared<TSignUpJob>();
  // A refusal returns before any thread is started, and the caller takes null as nothing sent.
  if (!sender->PrepareSub(name, address, job->request)) return nullptr;
  job->host = platform::ToUtf8(sender->target_host);
  job->port = sender->target_port;
  const THttpLimits limits = server.limits;
  // The frame loop goes on drawing meanwhile; the limits bound how long the answer can take.
  std::thread([job, limits] {
    std::string reply;
    job->completed = HttpExchange(platform::FromUtf8(job->host), job->port, job->request, limits, reply);
    job->reply = std::move(reply);
    // Must stay the last write: after it the frame loop may read the reply at any moment.
    job->done.store(true, std::memory_order_release);
  }).detach();
  return job;
}

bool SetNewsletterReward(std::function<void()> reward) {
  TNewsletterState& s = NewsletterState();
  // Without a pop-up the reward is not stored, and false tells the caller so. A later call
  // replaces the earlier reward.
  if (!s.popup) return false;
  s.popup->OnResult = std::move(reward);
  return true;
}
