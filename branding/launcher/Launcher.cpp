#include "branding/launcher/Launcher.h"

#include <algorithm>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/DeltaTime.h"
#include "engine/core/system/Graphics.h"
#include "engine/core/system/Mouse.h"
#include "platform/Desktop.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Input.h"

QT_REGISTER_CLASS(TLauncherIcon, Object) {
  c.Field("x", &TLauncherIcon::x);
  c.Field("y", &TLauncherIcon::y);
  c.Field("per", &TLauncherIcon::per);
  c.Field("dPer", &TLauncherIcon::dPer);
  c.Field("over", &TLauncherIcon::over);
  c.Field("lock", &TLauncherIcon::lock);
  c.Field("nr", &TLauncherIcon::nr);
  c.Field("url", &TLauncherIcon::url);
  c.Field("appId", &TLauncherIcon::appId);
}

QT_REGISTER_CLASS(TLauncherBaner, Object) {
  c.Field("x", &TLauncherBaner::x);
  c.Field("y", &TLauncherBaner::y);
  c.Field("per", &TLauncherBaner::per);
  c.Field("dPer", &TLauncherBaner::dPer);
  c.Field("over", &TLauncherBaner::over);
  c.Field("lock", &TLauncherBaner::lock);
  c.Field("url", &TLauncherBaner::url);
  c.Field("appId", &TLauncherBaner::appId);
}

QT_REGISTER_CLASS(TLauncherButton, Object) {
  c.Field("x", &TLauncherButton::x);
  c.Field("y", &TLauncherButton::y);
  c.Field("per", &TLauncherButton::per);
  c.Field("dPer", &TLauncherButton::dPer);
  c.Field("over", &TLauncherButton::over);
  c.Field("lock", &TLauncherButton::lock);
  c.Field("clicked", &TLauncherButton::clicked);
  c.Field("id", &TLauncherButton::id);
}

QT_REGISTER_CLASS(TLauncher, Object) {
  c.Field("version", &TLauncher::version);
  c.Field("appId", &TLauncher::appId);
  c.Field("packageUrl", &TLauncher::packageUrl);
  c.Field("preferencesLocation", &TLauncher::preferencesLocation);
  c.Field("icons", &TLauncher::icons, "TList");
  c.Field("baner", &TLauncher::baner);
  c.Field("loading", &TLauncher::loading);
  c.Field("corrupted", &TLauncher::corrupted);
  c.Field("iconsInRow", &TLauncher::iconsInRow);
  c.Field("iconsSize", &TLauncher::iconsSize);
  c.Field("iconsX", &TLauncher::iconsX);
  c.Field("iconsY", &TLauncher::iconsY);
  c.Field("iconsSpace", &TLauncher::iconsSpace);
  c.Field("tx", &TLauncher::tx);
  c.Field("dTx", &TLauncher::dTx);
  c.Field("fade", &TLauncher::fade);
  c.Field("dFade", &TLauncher::dFade);
  c.Field("inGame", &TLauncher::inGame);
}

namespace {

constexpr float kLightSpeed = 0.05f;
constexpr float kFadeSpeed = 0.05f;
constexpr float kSlideSpeed = 50.0f;
constexpr float kOverLight = 0.3f;

Ref<TLauncher> g_launcher;

// Cut at every "|"; a line without one is one field.
std::vector<String> Fields(StringView line) {
  std::vector<String> out;
  size_t start = 0;
  for (;;) {
    const size_t bar = line.find(u'|', start);
    if (bar == StringView::npos) {
      out.emplace_back(line.substr(start));
      return out;
    }
    out.emplace_back(line.substr(start, bar - start));
    start = bar + 1;
  }
}

// The description's integers: any non-zero number, or exactly "0".
bool ReadInt(StringView text, int& value) {
  value = platform::ToInt(text);
  return value != 0 || text == u"0";
}

void ReplaceAllText(String& text, StringView what, StringView with) {
  if (what.empty()) return;
  for (size_t at = text.find(what); at != String::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

bool Within(float px, float py, float left, float top, float w, float h) {
  return px >= left && px < left + w && py >= top && py < top + h;
}

// Normal, then lit additively while the light is up.
void DrawLit(const Ref<platform::Image>& gfx, float x, float y, float per) {
  if (!gfx) return;
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetAlpha(1);
  platform::DrawImage(gfx, x, y);
  if (per > 0) {
    platform::SetBlend(platform::kLightBlend);
    platform::SetAlpha(per);
    platform::DrawImage(gfx, x, y);
    platform::SetBlend(platform::kAlphaBlend);
    platform::SetAlpha(1);
  }
}

// The over state and its light; true in the one frame a pressed left button first finds it over.
// `pressed`: the button went down this frame or is held, so a press and release within one frame
// (a touchpad's tap) counts as the game's own buttons count it.
bool Press(int& over, int& lock, float& per, float& dPer, bool isOver, bool pressed) {
  over = isOver ? 1 : 0;
  dPer = over ? kOverLight : 0.0f;
  per = ApproachValue(per, dPer, kLightSpeed, -1);
  if (!pressed) {
    lock = 0;
    return false;
  }
  if (lock || !over) return false;
  lock = 1;
  return true;
}

Ref<platform::Image> LoadPicture(StringView path, int flags = platform::kImageDefaultFlags) {
  if (platform::FileType(path) != platform::FILETYPE_FILE) return nullptr;
  return platform::Image::Load(path, flags);
}

}  // namespace

float ApproachValue(float value, float target, float speed, float factor) {
  const float step = speed * (factor < 0 ? FrameFactor() : factor);
  if (value < target) return std::min(target, value + step);
  if (value > target) return std::max(target, value - step);
  return value;
}

// ---- Items

void TLauncherIcon::Update(TLauncher& launcher) {
  const float px = TLauncher::PointerX(), py = TLauncher::PointerY();
  const bool inBox = gfx && Within(px, py, x - gfx->HandleX(), y, static_cast<float>(gfx->Width()),
                                   static_cast<float>(gfx->Height()));
  const bool isOver = inBox && launcher.XInViewPort(px) && !launcher.IsSliding();
  if (Press(over, lock, per, dPer, isOver, launcher.pressed != 0)) OpenLauncherUrl(url);
}

void TLauncherIcon::Draw() { DrawLit(gfx, x, y, per); }

void TLauncherBaner::Update(TLauncher& launcher) {
  const float px = TLauncher::PointerX(), py = TLauncher::PointerY();
  const bool isOver = gfx && Within(px, py, x - gfx->HandleX(), y - gfx->HandleY(), static_cast<float>(gfx->Width()),
                                    static_cast<float>(gfx->Height()));
  if (Press(over, lock, per, dPer, isOver, launcher.pressed != 0)) OpenLauncherUrl(url);
}

void TLauncherBaner::Draw() { DrawLit(gfx, x, y, per); }

Ref<TLauncherButton> TLauncherButton::Create(int id, StringView picture, float x, float y) {
  Ref<TLauncherButton> b = New<TLauncherButton>();
  b->id = id;
  b->x = x;
  b->y = y;
  b->gfx = LoadPicture(picture);
  if (b->gfx) b->gfx->MidHandle();
  return b;
}

void TLauncherButton::Update(TLauncher& launcher) {
  const float px = TLauncher::PointerX(), py = TLauncher::PointerY();
  const bool isOver = gfx && Within(px, py, x - gfx->HandleX(), y - gfx->HandleY(), static_cast<float>(gfx->Width()),
                                    static_cast<float>(gfx->Height()));
  if (Press(over, lock, per, dPer, isOver, launcher.pressed != 0)) clicked = 1;
}

void TLauncherButton::Draw() { DrawLit(gfx, x, y, per); }

int TLauncherButton::IsClicked() {
  const int was = clicked;
  clicked = 0;
  return was;
}

// ---- The panel

float TLauncher::PointerX() {
  float vx = 0, vy = 0;
  platform::PixelToVirtual(static_cast<float>(platform::MouseX()), static_cast<float>(platform::MouseY()), vx, vy);
  return vx;
}

float TLauncher::PointerY() {
  float vx = 0, vy = 0;
  platform::PixelToVirtual(static_cast<float>(platform::MouseX()), static_cast<float>(platform::MouseY()), vx, vy);
  return vy;
}

String TLauncher::PackageFolder() const {
  // The shipped package used in place, for whoever edits it.
  if (platform::FileType(BaseDir + u"localLauncher.txt") == platform::FILETYPE_FILE)
    return BaseDir + u"branding/launcher/package/";
  return preferencesLocation + u"launcher/package/";
}

void TLauncher::CheckPackage() {
  const String launcherDir = preferencesLocation + u"launcher";
  const String package = launcherDir + u"/package";
  if (platform::FileType(package) == platform::FILETYPE_DIR) return;
  // The player's folders stay private: nothing is opened to other users.
  platform::CreateDir(launcherDir, true, 0700);
  const String shipped = BaseDir + u"branding/launcher/package/";
  // Copied beside, then renamed into place, so a copy cut short is never taken for the package.
  const String partial = launcherDir + u"/package.partial";
  platform::DeleteDir(partial, true);
  if (!platform::CreateDir(partial, true, 0700)) return;
  for (const String& name : platform::ListDir(shipped)) {
    if (platform::FileType(shipped + name) != platform::FILETYPE_FILE) continue;
    if (!platform::CopyFile(shipped + name, partial + u"/" + name)) {
      platform::DeleteDir(partial, true);
      return;
    }
  }
  platform::RenameFile(partial, package);
}

void TLauncher::Setup() {
  version = -1;
  iconsSize = 100;
  iconsInRow = 5;
  iconsX = 512;
  iconsY = 90;
  iconsSpace = 50;
  icons.Clear();
  baner = nullptr;
  error.clear();
  corrupted = 0;

  const String own = BaseDir + u"branding/launcher/";
  const float stripHalf = static_cast<float>(iconsInRow * (iconsSize + iconsSpace)) / 2;  // 375
  bLeft = TLauncherButton::Create(0, own + u"left.png", static_cast<float>(iconsX) - stripHalf - 5,
                                  static_cast<float>(iconsY + 50));
  if (bLeft->gfx) bLeft->x -= static_cast<float>(bLeft->gfx->Width() / 2);
  bRight = TLauncherButton::Create(1, own + u"right.png", static_cast<float>(iconsX) + stripHalf + 5,
                                   static_cast<float>(iconsY + 50));
  if (bRight->gfx) bRight->x += static_cast<float>(bRight->gfx->Width() / 2);
  bPlay = TLauncherButton::Create(2, own + u"play.png", 512, 548);
  bBack = TLauncherButton::Create(3, own + u"back.png", 512, 548);
  background = LoadPicture(own + u"background.jpg", platform::kImageFiltered);
  if (background) background->SetHandle(171, 0);
  moreGames = LoadPicture(own + u"moreGames.png");

  loading = 1;
  const String description = PackageFolder() + u"launcher.dat";
  if (!ReadDescription(description)) {
    AppWarning(u"More games: '" + description + u"' or a picture it names does not read (" + error +
               u"); the panel is not shown.");
    version = 0;
    corrupted = 1;
    icons.Clear();
    baner = nullptr;
  }
  const int n = IconCount();
  if (n >= 1 && n <= 4) iconsX = 512 + (5 - n) * 100 / 2 + (5 - n) * 50 / 2;
  loading = 0;
}

bool TLauncher::ReadDescription(const String& file) {
  auto fail = [this](const char16_t* text) {
    error = text;
    return false;
  };
  std::vector<String> lines;
  if (!platform::ReadLines(file, lines)) return fail(u"loader error1");
  size_t at = 0;
  auto next = [&]() -> String { return at < lines.size() ? lines[at++] : String(); };
  auto more = [&] { return at < lines.size(); };

  if (!more() || next() != u"<HEADER>") return fail(u"loader error2");
  std::vector<String> f = Fields(more() ? next() : String());
  if (f.size() != 2) return fail(u"loader error3");
  int headerLines = 0;
  if (f[0] != u"HEADERVARS" || !ReadInt(f[1], headerLines) || headerLines == 0) return fail(u"loder error4");

  int iconVars = 0, banerVars = 0, altVars = 0;
  bool hasVersion = false;
  for (int i = 0; i < headerLines - 1; ++i) {
    if (!more()) return fail(u"loader error5");
    f = Fields(next());
    if (f.size() != 2) return fail(u"loader error5");
    if (f[0] == u"ICONVARS") {
      if (!ReadInt(f[1], iconVars)) return fail(u"loader error6");
    } else if (f[0] == u"BANERVARS") {
      if (!ReadInt(f[1], banerVars)) return fail(u"loader error7");
    } else if (f[0] == u"ALTBANERVARS") {
      if (!ReadInt(f[1], altVars)) return fail(u"loader error8");
    } else if (f[0] == u"VERSION") {
      if (!ReadInt(f[1], version)) return fail(u"loader error9");
      hasVersion = true;
    }
  }
  if (!hasVersion) return fail(u"loader error10");

  // A section's lines as name and value; false when one does not split in two.
  auto section = [&](int count, std::vector<std::pair<String, String>>& vars) {
    for (int i = 0; i < count; ++i) {
      if (!more()) return false;
      const std::vector<String> v = Fields(next());
      if (v.size() != 2) return false;
      vars.emplace_back(v[0], v[1]);
    }
    return true;
  };
  auto value = [](const std::vector<std::pair<String, String>>& vars, StringView name) {
    for (const auto& [k, v] : vars)
      if (k == name) return v;
    return String();
  };
  const String folder = PackageFolder();
  bool banerWithdrawn = false;
  while (more()) {
    const String head = next();
    std::vector<std::pair<String, String>> vars;
    if (head == u"<ICON>") {
      if (!section(iconVars, vars)) return fail(u"loader error11");
      Ref<platform::Image> gfx = LoadPicture(folder + value(vars, u"GFX"));
      if (!gfx) return fail(u"loader error12");
      if (value(vars, u"APPID") == appId) continue;
      Ref<TLauncherIcon> icon = New<TLauncherIcon>();
      icon->gfx = gfx;
      gfx->SetHandle(static_cast<float>(gfx->Width() / 2), 0);
      icon->appId = value(vars, u"APPID");
      icon->url = value(vars, u"URL");
      ReplaceAllText(icon->url, u"$UTMSOURCE$", appId);
      icon->nr = IconCount();
      icons.AddLast(icon);
    } else if (head == u"<BANER>") {
      if (!section(banerVars, vars)) return fail(u"loader error13");
      int showIfBuy = 1;
      bool named = false;
      for (const auto& [k, v] : vars)
        if (k == u"SHOWIFBUY") named = true;
      if (named && !ReadInt(value(vars, u"SHOWIFBUY"), showIfBuy)) return fail(u"loader error14");
      Ref<platform::Image> gfx = LoadPicture(folder + value(vars, u"GFX"));
      if (!gfx) return fail(u"loader error15");
      if (value(vars, u"APPID") == appId && showIfBuy == 0) {
        banerWithdrawn = true;
        continue;
      }
      baner = New<TLauncherBaner>();
      baner->gfx = gfx;
      baner->appId = value(vars, u"APPID");
      baner->url = value(vars, u"URL");
    } else if (head == u"<ALTBANER>") {
      if (!section(altVars, vars)) return fail(u"loader error16");
      Ref<platform::Image> gfx = LoadPicture(folder + value(vars, u"GFX"));
      if (!gfx) return fail(u"loader error17");
      if (!banerWithdrawn) continue;
      baner = New<TLauncherBaner>();
      baner->gfx = gfx;
      baner->appId = value(vars, u"APPID");
      baner->url = value(vars, u"URL");
    }
  }
  if (baner) {
    baner->gfx->MidHandle();
    baner->x = 512;
    baner->y = 670;
  }
  return true;
}

void TLauncher::Prepare() {
  platform::OpenDisplay(kWidth, kHeight, FullScreen ? 32 : 0, 60);
  // The panel draws in its own 1024 x 768 over whatever the display is.
  platform::ResetDrawState();
  platform::SetVirtualResolution(kWidth, kHeight);
  tx = dTx = 0;
  fade = 1;
  dFade = 0;
  platform::FlushMouse();
}

void TLauncher::UpdateIconPosition(TLauncherIcon& icon) {
  icon.x = static_cast<float>(iconsX + iconsSize / 2 + icon.nr * (iconsSize + iconsSpace) -
                              (iconsInRow * iconsSize + (iconsInRow - 1) * iconsSpace) / 2) -
           tx;
  icon.y = static_cast<float>(iconsY);
}

int TLauncher::XInViewPort(float x) {
  return x >= static_cast<float>(iconsX - 350) && x <= static_cast<float>(iconsX + 350) ? 1 : 0;
}

void TLauncher::SlideLeft() {
  if (IsSliding() || IconCount() <= iconsInRow) return;
  const float page = static_cast<float>(iconsInRow * (iconsSize + iconsSpace));
  dTx = std::max(0.0f, dTx - page);
}

void TLauncher::SlideRight() {
  if (IsSliding() || IconCount() <= iconsInRow) return;
  const float page = static_cast<float>(iconsInRow * (iconsSize + iconsSpace));
  const float last = static_cast<float>((IconCount() - iconsInRow) * (iconsSize + iconsSpace));
  dTx = std::min(last, dTx + page);
}

void TLauncher::Update() {
  // Read once a frame: the hit count is cleared by reading it.
  pressed = platform::MouseHit(1) > 0 || platform::MouseDown(1) ? 1 : 0;
  fade = ApproachValue(fade, dFade, kFadeSpeed, -1);
  if (baner) baner->Update(*this);
  for (const Ref<TLauncherIcon>& icon : icons) {
    UpdateIconPosition(*icon);
    icon->Update(*this);
  }
  tx = ApproachValue(tx, dTx, kSlideSpeed, -1);
  const bool arrows = IconCount() > iconsInRow;
  if (arrows) {
    bLeft->Update(*this);
    bRight->Update(*this);
  }
  const Ref<TLauncherButton>& exit = inGame ? bBack : bPlay;
  exit->Update(*this);
  if (arrows && bLeft->IsClicked()) SlideLeft();
  if (arrows && bRight->IsClicked()) SlideRight();
  if (exit->IsClicked()) dFade = 1;
}

void TLauncher::Draw() {
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetColor(255, 255, 255);
  platform::SetAlpha(1);
  platform::Cls();
  if (background) platform::DrawImage(background, 0, 0);
  const int n = IconCount();
  if (n > 0 && moreGames) {
    const float x = n <= 4 ? 512.0f - static_cast<float>(n * 100 + (n - 1) * 50) / 2 : 160.0f;
    platform::DrawImage(moreGames, x, 40);
  }
  if (baner) baner->Draw();
  platform::SetViewport(iconsX - 350, 0, 700, kHeight);
  for (const Ref<TLauncherIcon>& icon : icons) icon->Draw();
  platform::SetViewport(0, 0, kWidth, kHeight);
  if (n > iconsInRow) {
    bLeft->Draw();
    bRight->Draw();
  }
  (inGame ? bBack : bPlay)->Draw();
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetColor(0, 0, 0);
  platform::SetAlpha(fade);
  platform::DrawRect(-500, -500, 2500, 1500);
  platform::SetColor(255, 255, 255);
  platform::SetAlpha(1);
}

void TLauncher::Request() {
  refresh.address = packageUrl;
  refresh.version = version;
  refresh.folder = preferencesLocation + u"launcher/package";
  refresh.isDownloading = 1;
}

// ---- Start-up and the loop

TLauncherHooks& LauncherHooks() {
  static TLauncherHooks hooks;
  return hooks;
}

Ref<TLauncher>& Launcher() { return g_launcher; }

Ref<TLauncher> CreateLauncher(StringView appId, StringView refreshAddress, StringView preferences) {
  Ref<TLauncher> launcher = New<TLauncher>();
  launcher->appId = String(appId);
  launcher->packageUrl = String(refreshAddress);
  launcher->preferencesLocation = String(preferences);
  launcher->CheckPackage();
  launcher->Setup();
  return launcher;
}

void InitLauncher(StringView appId, StringView refreshAddress) {
  g_launcher = nullptr;
  if (platform::FileType(BaseDir + u"Branding/Launcher") != platform::FILETYPE_DIR) return;
  if (platform::FileType(u"NoLauncher.txt") == platform::FILETYPE_FILE) return;
  g_launcher = CreateLauncher(appId, refreshAddress, UserFolder);
}

void RunLauncherAtStart() {
  if (!g_launcher) return;
  LauncherModalLoop(0);
  g_launcher->Request();
}

bool LauncherFrame(TLauncher& launcher) {
  platform::PollSystem();
  // The keyboard takes left Alt with F4 as the quit chord as it happens, so the chord is asked
  // for, not F4's hit count, which that F4 never raises.
  const bool altF4 = platform::TakeQuitChord() ||
                     (platform::KeyDown(platform::VK_LMENU) && platform::KeyHit(platform::VK_F4) > 0);
  if (platform::CloseRequested() || altF4) {
    platform::ClearCloseRequest();
    if (LauncherHooks().Quit)
      LauncherHooks().Quit();
    else
      EndProcess(0);
    return false;
  }
  UpdateDeltaTime();
  launcher.Draw();
  launcher.Update();
  platform::Flip(-1);
  return !(launcher.fade == 1 && launcher.dFade == 1);
}

void LauncherModalLoop(int inGame) {
  Ref<TLauncher> launcher = g_launcher;
  if (!launcher) return;
  launcher->inGame = inGame;
  // Without its exit button the panel could not be left.
  if (!launcher->corrupted && !(inGame ? launcher->bBack : launcher->bPlay)->gfx) {
    AppWarning(u"More games: '" + BaseDir + u"branding/launcher/" + (inGame ? u"back.png" : u"play.png") +
               u"' does not read; the panel is not shown.");
    launcher->corrupted = 1;
  }
  // A damaged package shows nothing, so the display is not even switched.
  if (!launcher->corrupted) {
    launcher->Prepare();
    platform::ShowPointer();
    UpdateDeltaTime();
    while (LauncherFrame(*launcher)) {
    }
    if (CustomCursor) platform::HidePointer();
  }
  // Nothing of the panel's own input reaches the game, nor does its time count as the game's.
  ClockSkipPause();
  platform::FlushMouse();
  platform::FlushKeys();
  platform::ClearCloseRequest();
  if (LauncherHooks().RestoreDisplay)
    LauncherHooks().RestoreDisplay();
  else
    OpenGraphicsFromIni();
  // The game's first frame comes only once its first screens have loaded: until then its window
  // shows the black its fade-in starts from, in both buffers, not what the resized window held.
  if (!launcher->corrupted) {
    int r = 0, g = 0, b = 0;
    platform::GetClsColor(r, g, b);
    platform::SetClsColor(0, 0, 0);
    for (int i = 0; i < 2; ++i) {
      platform::Cls();
      platform::Flip(0);
    }
    platform::SetClsColor(r, g, b);
  }
}

void OpenLauncherUrl(StringView url) {
  if (!platform::OpenURL(url)) AppWarning(u"More games: the link '" + String(url) + u"' could not be opened.");
}
