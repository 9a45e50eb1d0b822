/*
 * Reads the display modes from an ini tree, opens the first one that works and maps a fixed
 * virtual workbench onto it. Loading fills the static mode lists. Opening picks a mode by the
 * FullScreen and Stretched options, and Init then hands the workbench size to SetAspectResolution,
 * which computes the picture's offsets. The viewport, origin, clearing and mouse functions read
 * those offsets from one shared aspect state, so a display must be open before they mean anything.
 * A second shared state holds the last requested viewport and the pushed ones.
 */
#include "engine/core/system/Graphics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/FatalError.h"
#include "engine/core/system/Mouse.h"
#include "engine/core/system/SystemUpdate.h"
#include "platform/Display.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Input.h"

using platform::S;

QT_REGISTER_CLASS(TGraphicsSettings, Object) {
  c.Field("Width", &TGraphicsSettings::Width);
  c.Field("Height", &TGraphicsSettings::Height);
  c.Field("OriginX", &TGraphicsSettings::OriginX);
  c.Field("OriginY", &TGraphicsSettings::OriginY);
  c.Field("VRO", &TGraphicsSettings::VRO);
  c.Field("StretchOptionAvailable", &TGraphicsSettings::StretchOptionAvailable);
}

QT_REGISTER_CLASS(OpenedGraphics, Object) {}

namespace {

struct VroName {
  const char16_t* name;
  int mode;
};
constexpr VroName kVroNames[] = {
    {u"ASPECT_STRETCH", ASPECT_STRETCH},
    {u"ASPECT_KEEP", ASPECT_KEEP},
    {u"ASPECT_LETTERBOX_FILL", ASPECT_LETTERBOX_FILL},
    {u"ASPECT_LETTERBOX_BORDER", ASPECT_LETTERBOX_BORDER},
    {u"ASPECT_BESTFIT_FILL", ASPECT_BESTFIT_FILL},
    {u"ASPECT_BESTFIT_BORDER", ASPECT_BESTFIT_BORDER},
};

// Mode 5 carries both bits, 3 only the clip bit, 4 only the whole-scale bit, 0 and 2 neither.
// ASPECT_KEEP also has the clip bit, but SetAspectResolution never stores it as the mode, so tests
// of g_aspect.Mode don't meet it.
constexpr int kClipBit = 1;
constexpr int kWholeScaleBit = 4;

// A function-local static is built at its first use, so a device can be set before this file's
// other globals are ready.
TDisplayDevice& Device() {
  static TDisplayDevice device;
  return device;
}

// Each member of the device falls back on its own: a replaced Open still works with the platform's
// desktop size, and the other way round.
bool OpenDevice(int width, int height, int depth, int hertz) {
  if (Device().Open) return Device().Open(width, height, depth, hertz);
  return platform::OpenDisplay(width, height, depth, hertz);
}
int DesktopWidth() { return Device().DesktopWidth ? Device().DesktopWidth() : platform::DesktopWidth(); }
int DesktopHeight() { return Device().DesktopHeight ? Device().DesktopHeight() : platform::DesktopHeight(); }

std::function<void(const String&)>& SpecialInfoHook() {
  static std::function<void(const String&)> hook;
  return hook;
}

// Written only by SetAspectResolution, SetAspectBorderColor and ResetState; the rest of the aspect
// layer reads it.
TAspectLayer g_aspect;

// The viewport the program asked for last, and the saved ones.
struct ViewportMemory {
  // Tells a rectangle of all zeros that was asked for from none asked for at all.
  bool isRemembered = false;
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<Ref<TDim>> stack;
};
ViewportMemory g_viewports;

int Trunc(float v) { return platform::FloatToInt(v); }
// Rounding up keeps a fractional virtual size fully covered: 1365.33 units need a viewport of
// 1366.
int Ceil(float v) { return platform::FloatToInt(std::ceil(v)); }

// The pair element the Stretched option picks: "StretchedOptionOn" when it is 1.
int StretchedIndex() { return Stretched == 1 ? 0 : 1; }

// Keeps the rectangle as requested, before any offset or clipping. Only SetViewportRect and
// SetViewportRectRaw come here.
void Remember(int x, int y, int w, int h) {
  g_viewports.isRemembered = true;
  g_viewports.x = x;
  g_viewports.y = y;
  g_viewports.w = w;
  g_viewports.h = h;
}

// The whole display in virtual units.
void WholeDisplayViewport(int extra) {
  // Extra widens the rectangle on all four sides: a 1920 by 1080 area with extra 1 becomes -1, -1,
  // 1922, 1082.
  platform::SetViewport(-extra, -extra, Ceil(platform::VirtualResolutionWidth()) + 2 * extra,
                        Ceil(platform::VirtualResolutionHeight()) + 2 * extra);
}

// Borrows the drawing layer's clear colour and puts it back, so the program's next Cls still uses
// its own colour.
void ClearWithBorderColor() {
  int r, g, b;
  platform::GetClsColor(r, g, b);
  platform::SetClsColor(g_aspect.BorderR, g_aspect.BorderG, g_aspect.BorderB);
  platform::Cls();
  platform::SetClsColor(r, g, b);
}

// Uses the offsets and size in g_aspect, so those must be up to date before the call.
void PictureViewport() {
  platform::SetViewport(Trunc(g_aspect.OffsetX), Trunc(g_aspect.OffsetY), Trunc(g_aspect.Width),
                        Trunc(g_aspect.Height));
}

}  // namespace

constexpr int kMaxScreenSide = 16384;

// ---- TGraphicsSettings

void TGraphicsSettings::Load(const Ref<TBlockFile>& block) {
  // Without a "Width" the size set beforehand stays. The origin and VRO are read in either case.
  if (block->isBlock(u"Width")) {
    Width = BlockGetInt(block, u"Width");
    Height = BlockGetInt(block, u"Height");
    if (Width == 0 || Height == 0) FatalError(S("One of dimensions is 0 in '") + block->name + S("'! App terminate!"));
  }
  OriginX = BlockGetInt(block, u"Origin", 0);
  OriginY = BlockGetInt(block, u"Origin", 1);
  VRO = BlockGetString(block, u"VRO");
}

int TGraphicsSettings::GetVROInt() {
  for (const VroName& v : kVroNames)
    if (VRO == v.name) return v.mode;
  // No value is returned after this, so the function relies on FatalError not coming back.
  FatalError(S("Unrecognized VR Option: '") + VRO + S("'! App terminated"));
}

// ---- OpenedGraphics

void OpenedGraphics::LoadWindowedOnlySettings(const Ref<TBlockFile>& tree) {
  // Fills the fields directly instead of through Load, so a size of 0 gets past here and is
  // stopped by the range check in LoadSettings, which runs after this.
  for (const Ref<TBlockFile>& block : GetChildBlocks(tree, u"Windowed")) {
    ModePair pair;
    const char16_t* names[2] = {u"StretchedOptionOn", u"StretchedOptionOff"};
    for (int i = 0; i < 2; ++i) {
      Ref<TBlockFile> b = GetBlockByPath(block, names[i]);
      Ref<TGraphicsSettings> mode = New<TGraphicsSettings>();
      mode->Width = BlockGetInt(b, u"Width");
      mode->Height = BlockGetInt(b, u"Height");
      mode->VRO = BlockGetString(b, u"VRO");
      mode->OriginX = BlockGetInt(b, u"Origin", 0);
      mode->OriginY = BlockGetInt(b, u"Origin", 1);
      // The position must match StretchedIndex: 0 for the option on, 1 for off.
      pair[static_cast<size_t>(i)] = mode;
    }
    WindowedModes.push_back(pair);
  }
}

void OpenedGraphics::LoadSettings(const Ref<TBlockFile>& tree) {
  LoadWindowedOnlySettings(tree);
  Ref<TBlockFile> developer = tree->isBlock(u"Developer");
  // The block alone is not enough: a file "Developer.txt" must exist too, or the developer mode is
  // not read.
  if (developer && platform::FileType(u"Developer.txt") == platform::FILETYPE_FILE) {
    DeveloperMode = New<TGraphicsSettings>();
    DeveloperMode->Load(developer);
  }
  AppWidth = BlockGetInt(tree, u"Workbench::AppWidth");
  AppHeight = BlockGetInt(tree, u"Workbench::AppHeight");
  // No renderer takes a side beyond 16384; a window or workbench outside 1 to that would open
  // black or not at all.
  auto improper = [](int w, int h) { return w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide; };
  // One bad size among the workbench, the developer mode and the windowed modes is enough to stop:
  // 0 or 16385 fails, 1 and 16384 pass. Full-screen modes are left out because their size comes
  // from the desktop.
  bool anyImproper = improper(AppWidth, AppHeight) || (DeveloperMode && improper(DeveloperMode->Width, DeveloperMode->Height));
  for (const ModePair& pair : WindowedModes)
    for (const Ref<TGraphicsSettings>& mode : pair) anyImproper = anyImproper || improper(mode->Width, mode->Height);
  if (anyImproper) FatalError(u"Improper AppWidth and AppHeight in 'Graphics.ini'! App terminated.");
  const char16_t* names[2] = {u"Fullscreen::StretchedOptionOn", u"Fullscreen::StretchedOptionOff"};
  for (int i = 0; i < 2; ++i) {
    Ref<TGraphicsSettings>& mode = FullscreenModes[static_cast<size_t>(i)];
    // A later reading updates the settings object already there instead of replacing it.
    if (!mode) mode = New<TGraphicsSettings>();
    mode->Width = DesktopWidth();
    mode->Height = DesktopHeight();
    mode->Load(GetBlockByPath(tree, names[i]));
    // Load may have taken a size from the block. Full screen uses the desktop's size regardless,
    // so it is set again and only the origin and VRO come from the file. A 0 in the block is still
    // fatal inside Load.
    mode->Width = DesktopWidth();
    mode->Height = DesktopHeight();
  }
}

int OpenedGraphics::Open_Fullscreen() {
  if (Init(FullscreenModes[static_cast<size_t>(StretchedIndex())], 1)) return 1;
  // The fallback tries the windows and, last, the same full-screen mode once more. If nothing
  // opens it ends the program, so the message below appears only with a display open. Clearing
  // FullScreen makes the next ToggleFullScreen try full screen again.
  const int opened = Open_Windowed();
  ShowAppMessage(u"Can't open fullscreen. Try different desktop resolution.");
  FullScreen = 0;
  return opened;
}

int OpenedGraphics::Open_Windowed() {
  // A developer mode, or a windowed mode, that fails to open is no reason to stop: the next one
  // is tried, then full screen at the desktop's size. Only when nothing opens does the program end,
  // since it cannot draw.
  if (DeveloperMode && Init(DeveloperMode, 0)) return 1;
  const int desktopW = DesktopWidth(), desktopH = DesktopHeight();
  const size_t element = static_cast<size_t>(StretchedIndex());
  bool anyFits = false;
  for (const ModePair& pair : WindowedModes) {
    const Ref<TGraphicsSettings>& mode = pair[element];
    // A side equal to the desktop's is already too big: on a 1366 by 768 desktop, 1280 by 768 is
    // skipped and 1280 by 720 is tried.
    if (mode->Width >= desktopW || mode->Height >= desktopH) continue;
    anyFits = true;
    if (Init(mode, 0)) return 1;
  }
  // Modes that fit but failed to open don't trigger this message; it is only for a desktop no
  // listed window fits in.
  if (!anyFits && SpecialInfoHook()) SpecialInfoHook()(u"No windowed mode settings found for such a small display device!");
  const Ref<TGraphicsSettings>& full = FullscreenModes[element];
  if (full && Init(full, 1)) return 1;
  FatalError(u"Can't open any display mode of 'Graphics.ini'! App terminated.");
}

// The full-screen flag reaches the device only as the depth, 32 or 0. InitVR must follow a
// successful open because the aspect mapping reads the opened display's size; after a failure the
// mapping and origin stay as they were.
int OpenedGraphics::Init(const Ref<TGraphicsSettings>& mode, int fullScreen) {
  StretchOptionAvailable = mode->StretchOptionAvailable;
  if (!OpenDevice(mode->Width, mode->Height, fullScreen ? 32 : 0, 60)) return 0;
  InitVR(mode);
  return 1;
}

void OpenedGraphics::InitVR(const Ref<TGraphicsSettings>& mode) {
  // The virtual size is the workbench's, not the mode's; the mode's Width and Height only size the
  // display.
  SetAspectResolution(static_cast<float>(AppWidth), static_cast<float>(AppHeight), mode->GetVROInt());
  OriginX = mode->OriginX;
  OriginY = mode->OriginY;
}

int OpenedGraphics::GetDisplayWidth() { return platform::DisplayWidth(); }
int OpenedGraphics::GetDisplayHeight() { return platform::DisplayHeight(); }

// Leaves the replaced device, the message hook and the FullScreen and Stretched options alone, and
// does not close the display.
void OpenedGraphics::ResetState() {
  AppWidth = AppHeight = 0;
  FullscreenModes = {};
  WindowedModes.clear();
  DeveloperMode = nullptr;
  OriginX = OriginY = 0;
  StretchOptionAvailable = 1;
  isOpened = 0;
  g_aspect = TAspectLayer();
  g_viewports = ViewportMemory();
}

void SetDisplayDevice(TDisplayDevice device) { Device() = std::move(device); }

void SetDisplaySpecialInfoHook(std::function<void(const String&)> hook) { SpecialInfoHook() = std::move(hook); }

void InstallDisplayHooks() {
  TMainLoopHooks& hooks = MainLoop::Hooks();
  hooks.ToggleFullScreen = ToggleFullScreen;
  hooks.ToggleStretched = ToggleStretched;
  hooks.DrawCursor = Mouse::Draw;
  hooks.MouseResetVectors = Mouse::ResetVectors;
  SetSystemMouseUpdate(Mouse::Update);
}

// ---- Opening

void OpenGraphicsFromIni() {
  if (platform::FileType(AppDataFolder + u"Graphics.ini") != platform::FILETYPE_FILE)
    FatalError(S("Can't open graphics settings file '") + AppDataFolder +
               S("Graphics.ini' - file not found! App terminated."));
  LoadGraphicsIni();
  OpenGraphicsByMode();
}

void LoadGraphicsIni() {
  const String path = AppDataFolder + u"Graphics.ini";
  // A missing file is passed over quietly and the modes read earlier stay; the fatal check is in
  // OpenGraphicsFromIni.
  if (platform::FileType(path) != platform::FILETYPE_FILE) return;
  OpenedGraphics::LoadSettings(LoadBlockFile(path));
}

void OpenGraphicsByMode() {
  // Only exactly 1 means full screen here, while ToggleFullScreen takes any nonzero value as on.
  if (FullScreen == 1)
    OpenedGraphics::Open_Fullscreen();
  else
    OpenedGraphics::Open_Windowed();
  // Both calls come back only with a display open, so no result needs checking.
  OpenedGraphics::isOpened = 1;
}

void ToggleFullScreen() {
  FullScreen = FullScreen ? 0 : 1;
  OpenGraphicsFromIni();
}

void ToggleStretched() {
  Stretched = Stretched ? 0 : 1;
  OpenGraphicsFromIni();
}

int ScreenWidth() { return OpenedGraphics::GetScreenWidth(); }
int ScreenHeight() { return OpenedGraphics::GetScreenHeight(); }

// ---- The aspect layer

const TAspectLayer& AspectLayer() { return g_aspect; }

// Records the size and mode, then derives the virtual resolution, offsets, viewport and origin
// from them. For 1024 by 768 on a 1920 by 1080 display, mode 2 scales by 1.40625, making the
// display 1365.33 by 768 units with an offset of 170.67 across and 0 down. Mode 4 scales by 1,
// with offsets 448 and 156.
void SetAspectResolution(float width, float height, int mode) {
  if (mode != ASPECT_KEEP) g_aspect.Mode = mode;
  g_aspect.Width = width;
  g_aspect.Height = height;
  const int m = g_aspect.Mode;
  if (m == ASPECT_STRETCH) {
    g_aspect.OffsetX = g_aspect.OffsetY = 0;
    platform::SetVirtualResolution(width, height);
    platform::SetViewport(0, 0, Ceil(width), Ceil(height));
    platform::SetOrigin(0, 0);
    return;
  }
  const float displayW = static_cast<float>(platform::DisplayWidth());
  const float displayH = static_cast<float>(platform::DisplayHeight());
  // Size and mode are already stored, so the mapping can be made by a later call; the offsets keep
  // their old values until then.
  if (displayW <= 0 || displayH <= 0) return;  // nothing to map onto until a display opens
  // The smaller ratio lets the whole picture fit; the other direction gets the borders.
  float s = std::min(displayW / width, displayH / height);
  // The scale never drops below 1, so on a display smaller than the picture the offsets turn
  // negative and the edges are cut off: 1024 on 800 pixels gives -112.
  if (m & kWholeScaleBit) s = std::max(1.0f, std::floor(s));
  const float areaW = displayW / s, areaH = displayH / s;
  platform::SetVirtualResolution(areaW, areaH);
  g_aspect.OffsetX = (areaW - width) * 0.5f;
  g_aspect.OffsetY = (areaH - height) * 0.5f;
  if (m & kWholeScaleBit) {
    // An odd remainder would put the picture on half units: 1367 minus 1024 halves to 171.5, which
    // becomes 171.
    g_aspect.OffsetX = std::floor(g_aspect.OffsetX);
    g_aspect.OffsetY = std::floor(g_aspect.OffsetY);
  }
  platform::SetViewport(0, 0, Ceil(areaW), Ceil(areaH));
  if (m & kClipBit) {
    // The clear fills the viewport only, so it is cleared while the viewport still covers the
    // whole display.
    ClearWithBorderColor();
    PictureViewport();
  }
  platform::SetOrigin(g_aspect.OffsetX, g_aspect.OffsetY);
}

void SetAspectMode(int mode) { SetAspectResolution(g_aspect.Width, g_aspect.Height, mode); }

// Only stored; it shows at the next clear of the borders.
void SetAspectBorderColor(int r, int g, int b) {
  g_aspect.BorderR = r;
  g_aspect.BorderG = g;
  g_aspect.BorderB = b;
}

// In a border mode the viewport ends up on the picture, replacing any narrower one set before. In
// the other modes Cls fills just the viewport in force. The extra unit on each side covers the
// display's edges.
void ClsAspect() {
  if (g_aspect.Mode & kClipBit) {
    WholeDisplayViewport(1);
    ClearWithBorderColor();
    PictureViewport();
  }
  platform::Cls();
}

// Clips by edges, not by size. With an offset of 448 and a picture 1024 wide, x -10 and w 100 give
// left 448 and right 538, so width 90. Converting edges before subtracting makes neighbouring
// rectangles share the same border even when offsets are fractional.
void SetAspectViewport(int x, int y, int w, int h) {
  const float ox = g_aspect.OffsetX, oy = g_aspect.OffsetY;
  const int left = Trunc(std::max(x + ox, ox));
  const int top = Trunc(std::max(y + oy, oy));
  const int right = Trunc(std::min(x + w + ox, ox + g_aspect.Width));
  const int bottom = Trunc(std::min(y + h + oy, oy + g_aspect.Height));
  platform::SetViewport(left, top, right - left, bottom - top);
}

// Reads back the drawing layer's viewport, so the answer is the clipped one; only the position
// needs the offset removed.
void GetAspectViewport(int& x, int& y, int& w, int& h) {
  platform::GetViewport(x, y, w, h);
  x = Trunc(static_cast<float>(x) - g_aspect.OffsetX);
  y = Trunc(static_cast<float>(y) - g_aspect.OffsetY);
}

void SetAspectOrigin(float x, float y) { platform::SetOrigin(x + g_aspect.OffsetX, y + g_aspect.OffsetY); }

void GetAspectOrigin(float& x, float& y) {
  platform::GetOrigin(x, y);
  x -= g_aspect.OffsetX;
  y -= g_aspect.OffsetY;
}

// Not limited to the picture: over the left border the result is negative, such as -348 at virtual
// 100 with an offset of 448.
float AspectMouseX() {
  float vx, vy;
  platform::PixelToVirtual(static_cast<float>(platform::MouseX()), static_cast<float>(platform::MouseY()), vx, vy);
  return vx - g_aspect.OffsetX;
}

float AspectMouseY() {
  float vx, vy;
  platform::PixelToVirtual(static_cast<float>(platform::MouseX()), static_cast<float>(platform::MouseY()), vx, vy);
  return vy - g_aspect.OffsetY;
}

// The reverse of AspectMouseX and AspectMouseY: the offset is added before the change to pixels.
void MoveAspectMouse(float x, float y) {
  float px, py;
  platform::VirtualToPixel(x + g_aspect.OffsetX, y + g_aspect.OffsetY, px, py);
  const int ix = Trunc(px), iy = Trunc(py);
  // Without a window only the warp is skipped; the polled position below still moves.
  if (SDL_Window* window = platform::DisplayWindow()) SDL_WarpMouseInWindow(window, ix, iy);
  // The warp's own motion event comes with a later poll; the polled position moves now.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = ix;
  motion.motion.y = iy;
  platform::HandleEvent(motion);
}

float AspectResolutionWidth() { return g_aspect.Width; }
float AspectResolutionHeight() { return g_aspect.Height; }

// ---- Viewports

void ResetViewport() {
  // The whole display in virtual units: a display smaller than the workbench in pixels still shows
  // all of it.
  WholeDisplayViewport(0);
}

void SetViewportRect(int x, int y, int w, int h) {
  Remember(x, y, w, h);
  SetAspectViewport(x, y, w, h);
}

// Goes around the aspect layer: no picture offset is added and nothing is clipped to the picture.
void SetViewportRectRaw(int x, int y, int w, int h) {
  Remember(x, y, w, h);
  platform::SetViewport(x + OpenedGraphics::OriginX, y + OpenedGraphics::OriginY, w, h);
}

// Gives the rectangle as asked for, which can differ from the one in force: after a request for x
// -10 and w 100 it still says so, though clipping left x 0 and width 90.
void GetViewportRect(int& x, int& y, int& w, int& h) {
  if (!g_viewports.isRemembered) return GetAspectViewport(x, y, w, h);
  x = g_viewports.x;
  y = g_viewports.y;
  w = g_viewports.w;
  h = g_viewports.h;
}

// Saves the viewport in force, not the remembered request, in picture units without the offset.
void PushViewport() {
  int x, y, w, h;
  GetAspectViewport(x, y, w, h);
  g_viewports.stack.push_back(
      CreateDim(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)));
}

void PopViewport() {
  if (g_viewports.stack.empty()) {
    AppError(u"No viewports to pop!");
    return;
  }
  // The reference is taken before pop_back destroys the vector's element, keeping the rectangle
  // alive for the next line.
  Ref<TDim> d = g_viewports.stack.back();
  g_viewports.stack.pop_back();
  SetAspectViewport(Trunc(d->x), Trunc(d->y), Trunc(d->w), Trunc(d->h));
}

const std::vector<Ref<TDim>>& ViewportStack() { return g_viewports.stack; }

// ---- Small helpers of the display

void FlipGraphics() {
  // This is the mode's origin, not the aspect offset, and it replaces whatever SetAspectOrigin
  // set.
  platform::SetOrigin(static_cast<float>(OpenedGraphics::OriginX), static_cast<float>(OpenedGraphics::OriginY));
  platform::Flip();
}

// Viewport, origin and clear colour are not touched.
void ResetDrawingState() {
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  platform::SetAlpha(1);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetColor(255, 255, 255);
}

void SetViewportShifted(int x, int y, int w, int h) {
  platform::SetViewport(x + OpenedGraphics::OriginX, y + OpenedGraphics::OriginY, w, h);
}

// Differs from GetViewportRect only in the fallback, where the position still contains the aspect
// offset.
void GetViewportRectOrDrawing(int& x, int& y, int& w, int& h) {
  if (!g_viewports.isRemembered) return platform::GetViewport(x, y, w, h);
  x = g_viewports.x;
  y = g_viewports.y;
  w = g_viewports.w;
  h = g_viewports.h;
}

void SetRGBFromInt(const Ref<TRGB>& color, int value) {
  // Unsigned, so a negative value shifts without copies of its sign bit: -32768 is 0xFFFF8000 and
  // gives 255, 128, 0. The top byte is ignored.
  const uint32_t v = static_cast<uint32_t>(value);
  color->r = static_cast<int>(v >> 16 & 0xFF);
  color->g = static_cast<int>(v >> 8 & 0xFF);
  color->b = static_cast<int>(v & 0xFF);
  color->a = 1;
}

int RGBToInt(const Ref<TRGB>& color) {
  // Each channel keeps its low 8 bits rather than being limited, so 256 becomes 0. The full top
  // byte makes the result negative: 255, 128, 0 gives -32768. The colour's own alpha plays no
  // part.
  const uint32_t v = 0xFF000000u | static_cast<uint32_t>(color->r & 0xFF) << 16 |
                     static_cast<uint32_t>(color->g & 0xFF) << 8 | static_cast<uint32_t>(color->b & 0xFF);
  return static_cast<int>(v);
}

int ScreenQuadrant(float x, float y) {
  // A point exactly on a middle line counts as left or top: on a 1024 by 768 workbench, 512, 384
  // gives 0 and 513, 385 gives 2.
  const bool right = x > static_cast<float>(ScreenWidth()) / 2;
  const bool bottom = y > static_cast<float>(ScreenHeight()) / 2;
  if (!bottom) return right ? 1 : 0;
  return right ? 2 : 3;
}
