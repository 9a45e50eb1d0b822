#pragma once
// Opening the display from "Graphics.ini" and the aspect layer over the drawing layer: every
// layout works in one virtual resolution (the workbench), which one of six aspect modes maps onto
// whatever display was opened, letterboxed pictures keeping their offsets for the viewport, the
// origin and the mouse.
#include <array>
#include <functional>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/KeyValues.h"
#include "platform/Rtti.h"

// Aspect modes by the numbers "VRO" names stand for. Bit 1 clips to the picture and clears the
// borders, bit 4 makes the scale whole; every mode but 0 keeps the aspect ratio.
inline constexpr int ASPECT_STRETCH = 0;
inline constexpr int ASPECT_KEEP = 1;
inline constexpr int ASPECT_LETTERBOX_FILL = 2;
inline constexpr int ASPECT_LETTERBOX_BORDER = 3;
inline constexpr int ASPECT_BESTFIT_FILL = 4;
inline constexpr int ASPECT_BESTFIT_BORDER = 5;

// One display mode of "Graphics.ini".
class TGraphicsSettings : public Object {
  QT_CLASS(TGraphicsSettings);
  int Width = 0;
  int Height = 0;
  int OriginX = 0;
  int OriginY = 0;
  String VRO;
  int StretchOptionAvailable = 1;

  // A "Width" of the block gives Width and Height, neither of which may then be 0 (fatal).
  virtual void Load(const Ref<TBlockFile>& block);
  // The aspect mode VRO names, compared exactly; any other name is fatal.
  virtual int GetVROInt();
};

// The modes read from "Graphics.ini" and the display opened from them; class-level state only.
class OpenedGraphics : public Object {
  QT_CLASS(OpenedGraphics);
  // The workbench: the virtual resolution every layout uses.
  static inline int AppWidth = 0;
  static inline int AppHeight = 0;
  // Element 0 "StretchedOptionOn", element 1 "StretchedOptionOff".
  using ModePair = std::array<Ref<TGraphicsSettings>, 2>;
  static inline ModePair FullscreenModes;
  // In reading order; every reading appends its pairs.
  static inline std::vector<ModePair> WindowedModes;
  static inline Ref<TGraphicsSettings> DeveloperMode;
  // The origin of the mode opened last.
  static inline int OriginX = 0;
  static inline int OriginY = 0;
  static inline int StretchOptionAvailable = 1;
  // Set once a display was opened through the options.
  static inline int isOpened = 0;

  static void LoadSettings(const Ref<TBlockFile>& tree);
  static void LoadWindowedOnlySettings(const Ref<TBlockFile>& tree);
  // Each gives 1 when a display is open afterwards.
  static int Open_Fullscreen();
  static int Open_Windowed();
  static int Init(const Ref<TGraphicsSettings>& mode, int fullScreen);
  static void InitVR(const Ref<TGraphicsSettings>& mode);
  static int GetScreenWidth() { return AppWidth; }
  static int GetScreenHeight() { return AppHeight; }
  static int GetDisplayWidth();
  static int GetDisplayHeight();

  // Forgets every mode and the aspect layer's state (tests start from nothing).
  static void ResetState();
};

// What the set-up opens displays with and asks the desktop's size from; tests replace it. An empty
// member keeps the platform's own.
struct TDisplayDevice {
  std::function<bool(int width, int height, int depth, int hertz)> Open;
  std::function<int()> DesktopWidth;
  std::function<int()> DesktopHeight;
};
void SetDisplayDevice(TDisplayDevice device);

// Where the on-screen message for a desktop too small for every windowed mode goes (the frame
// loop's special infos, in red); nothing is shown while none is set.
void SetDisplaySpecialInfoHook(std::function<void(const String& text)> hook);

// Start-up: the frame loop's window keys reopen the display, its cursor step draws the mouse's
// cursor, a suspension resets the mouse's movement, and the system step samples the mouse.
void InstallDisplayHooks();

// (Re)opens the display from AppDataFolder + "Graphics.ini"; a missing file is fatal.
void OpenGraphicsFromIni();
void LoadGraphicsIni();
void OpenGraphicsByMode();
// Flip the option and reopen the display on the same window.
void ToggleFullScreen();
void ToggleStretched();

// The virtual resolution.
int ScreenWidth();
int ScreenHeight();

// ---- The aspect layer

// The aspect layer's state: the virtual size last given, the picture's offsets inside the whole
// display (in virtual units), the mode in force and the border colour.
struct TAspectLayer {
  float Width = 0, Height = 0;
  float OffsetX = 0, OffsetY = 0;
  int Mode = ASPECT_STRETCH;
  int BorderR = 0, BorderG = 0, BorderB = 0;
};
const TAspectLayer& AspectLayer();

// Maps the virtual size onto the open display by the mode (ASPECT_KEEP keeps the mode in force).
void SetAspectResolution(float width, float height, int mode);
void SetAspectMode(int mode);
void SetAspectBorderColor(int r, int g, int b);
// Clears the borders with the border colour in a border mode, then the picture.
void ClsAspect();
// The viewport in the picture's virtual units, never leaving the picture.
void SetAspectViewport(int x, int y, int w, int h);
void GetAspectViewport(int& x, int& y, int& w, int& h);
void SetAspectOrigin(float x, float y);
void GetAspectOrigin(float& x, float& y);
// The pointer in the picture's virtual units.
float AspectMouseX();
float AspectMouseY();
void MoveAspectMouse(float x, float y);
float AspectResolutionWidth();
float AspectResolutionHeight();

// ---- Viewports

// The whole display.
void ResetViewport();
// Remembered, then set through SetAspectViewport.
void SetViewportRect(int x, int y, int w, int h);
// Remembered, then set on the drawing layer shifted by the opened mode's origin.
void SetViewportRectRaw(int x, int y, int w, int h);
// The remembered rectangle, or GetAspectViewport when none was ever remembered.
void GetViewportRect(int& x, int& y, int& w, int& h);
void PushViewport();
// "No viewports to pop!" on an empty stack.
void PopViewport();
const std::vector<Ref<TDim>>& ViewportStack();

// ---- Small helpers of the display

// The drawing origin at the opened mode's origin, then the frame presented.
void FlipGraphics();
// Scale 1 and 1, rotation 0, alpha 1, blend 3, colour 255, 255, 255.
void ResetDrawingState();
// The drawing layer's viewport shifted by the opened mode's origin, not remembered.
void SetViewportShifted(int x, int y, int w, int h);
// The remembered rectangle, else the drawing layer's own viewport.
void GetViewportRectOrDrawing(int& x, int& y, int& w, int& h);
// Red in bits 16 to 23, green 8 to 15, blue 0 to 7; alpha 1. And back, with alpha 255 on top.
void SetRGBFromInt(const Ref<TRGB>& color, int value);
int RGBToInt(const Ref<TRGB>& color);

// 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left of the virtual screen's halves.
int ScreenQuadrant(float x, float y);
