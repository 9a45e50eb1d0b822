#pragma once
// The more-games panel shown before the game: the maker's other titles as a strip of icons paged
// by five, a banner and a Play button, in a display and frame loop of its own. Its contents come
// from a package ("launcher.dat" and its pictures) shipped in the data folder and copied once to
// the player's folder.
#include <functional>

#include "platform/Image.h"
#include "platform/List.h"
#include "platform/Rtti.h"
#include "platform/String.h"

class TLauncher;

// Moves value toward target by speed x factor (the frame factor when factor is negative),
// never past the target.
float ApproachValue(float value, float target, float speed, float factor);

// One game of the strip.
class TLauncherIcon : public Object {
  QT_CLASS(TLauncherIcon);
  float x = 0, y = 0;  // centre x, top y
  float per = 0, dPer = 0;
  int over = 0;
  int lock = 0;
  int nr = 0;  // position in the row
  Ref<platform::Image> gfx;
  String url;
  String appId;

  virtual void Update(TLauncher& launcher);
  virtual void Draw();
};

// The banner under the strip.
class TLauncherBaner : public Object {
  QT_CLASS(TLauncherBaner);
  float x = 0, y = 0;
  float per = 0, dPer = 0;
  int over = 0;
  int lock = 0;
  Ref<platform::Image> gfx;  // mid-handled
  String url;
  String appId;

  virtual void Update(TLauncher& launcher);
  virtual void Draw();
};

// An arrow or an exit button of the panel.
class TLauncherButton : public Object {
  QT_CLASS(TLauncherButton);
  float x = 0, y = 0;
  float per = 0, dPer = 0;
  int over = 0;
  int lock = 0;
  int clicked = 0;
  Ref<platform::Image> gfx;  // mid-handled
  int id = 0;

  static Ref<TLauncherButton> Create(int id, StringView picture, float x, float y);
  virtual void Update(TLauncher& launcher);
  virtual void Draw();
  // Whether it was clicked since the last call.
  virtual int IsClicked();
};

// What the panel's refresh would fetch: queued by Request, never started in this program.
struct TLauncherRefreshJob {
  String address;  // the refresh script's host, optionally with ":port"
  int version = 0;
  String folder;   // the working package folder
  int isDownloading = 0;
};

// The panel.
class TLauncher : public Object {
  QT_CLASS(TLauncher);
  int version = -1;
  String appId;
  String packageUrl;
  String preferencesLocation;
  TList<TLauncherIcon> icons;
  Ref<TLauncherBaner> baner;
  int loading = 0;
  int corrupted = 0;
  String error;  // the reading's error text; empty when it read
  int iconsInRow = 5;
  int iconsSize = 100;
  int iconsX = 512;
  int iconsY = 90;
  int iconsSpace = 50;
  float tx = 0, dTx = 0;
  float fade = 0, dFade = 0;
  Ref<TLauncherButton> bLeft, bRight, bPlay, bBack;
  Ref<platform::Image> background, moreGames;
  int inGame = 0;
  int pressed = 0;  // the left button went down this frame or is held
  TLauncherRefreshJob refresh;

  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;

  virtual void Request();
  // Copies the shipped package to the player's folder when it has none.
  virtual void CheckPackage();
  // Opens the panel's display and starts its fade-in.
  virtual void Prepare();
  // Reads the package; a damaged one sets corrupted.
  virtual void Setup();
  virtual void Draw();
  virtual void Update();
  virtual void SlideLeft();
  virtual void SlideRight();
  virtual void UpdateIconPosition(TLauncherIcon& icon);
  virtual int XInViewPort(float x);

  // Where "launcher.dat" and the package pictures are read from.
  String PackageFolder() const;
  int IconCount() const { return static_cast<int>(icons.Count()); }
  bool IsSliding() const { return tx != dTx; }
  // The pointer in the panel's coordinates.
  static float PointerX();
  static float PointerY();

private:
  bool ReadDescription(const String& file);
};

// The parts of the program the panel leans on; tests replace them. Empty members keep the real
// ones.
struct TLauncherHooks {
  // Opens the engine's display again from "Graphics.ini".
  std::function<void()> RestoreDisplay;
  // Ends the program at once, without saving (a close request or Alt+F4 in the panel).
  std::function<void()> Quit;
};
TLauncherHooks& LauncherHooks();

// Start-up: the panel is on when "Branding/Launcher" exists in the data folder and
// "NoLauncher.txt" does not exist in the working folder; then it is made and its package read.
void InitLauncher(StringView appId, StringView refreshAddress);
// The panel made by InitLauncher; Null while it is off.
Ref<TLauncher>& Launcher();
Ref<TLauncher> CreateLauncher(StringView appId, StringView refreshAddress, StringView preferences);
// When on: the panel's loop, then the (never started) refresh is queued.
void RunLauncherAtStart();
// Runs the panel until the player leaves it, then gives the engine its display back.
void LauncherModalLoop(int inGame);
// One frame of the panel's loop; false once the panel has faded out.
bool LauncherFrame(TLauncher& launcher);
// Opens a link of the panel in the desktop's browser (http and https only).
void OpenLauncherUrl(StringView url);
