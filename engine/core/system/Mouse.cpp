#include "engine/core/system/Mouse.h"

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/datafiles/Settings.h"
#include "engine/core/system/Graphics.h"
#include "engine/core/utils/Maths.h"
#include "platform/Draw.h"
#include "platform/Input.h"

QT_REGISTER_CLASS(Mouse, Object) {}

namespace {

bool IsButton(int button) { return button >= 1 && button <= 3; }

// The screen or pop-up that took the input at the last update.
Ref<TAppScreen>& LastTaker() {
  static Ref<TAppScreen> taker;
  return taker;
}

// Whether the input has changed hands since the last update. The new taker's widgets forget what
// they held: a hold left on a pop-up that closed (or on a screen a pop-up covered) would otherwise
// be a click when it is back, with no press of the player's.
bool InputChangedHands() {
  const Ref<TAppScreen> taker = MainLoop::GetCurrScreenPopUp();
  Ref<TAppScreen>& last = LastTaker();
  if (taker.Get() == last.Get()) return false;
  if (taker) taker->ClearUIObjects();
  last = taker;
  return true;
}

}  // namespace

void Mouse::Update() {
  platform::PollSystem();
  x = platform::FloatToInt(AspectMouseX());
  y = platform::FloatToInt(AspectMouseY());
  // Presses counted now were made while the last frame showed the one that had the input then:
  // the second click of a double click on a dialog's Ok is no click on what lies beneath it.
  const bool changed = InputChangedHands();
  for (int b = 1; b <= 3; ++b) {
    const bool held = platform::MouseDown(b);
    hit[b] = platform::MouseHit(b);
    if (changed) {
      hit[b] = 0;
      spent[b] = held ? 1 : 0;
    } else if (hit[b] || !held) {
      spent[b] = 0;
    }
    down[b] = held && !spent[b] ? 1 : 0;
  }
  z = platform::MouseZ();
  dx = x - oldX;
  dy = y - oldY;
  dz = z - oldZ;
  oldX = x;
  oldY = y;
  oldZ = z;
}

void Mouse::Clear() {
  for (int b = 1; b <= 3; ++b) hit[b] = down[b] = spent[b] = 0;
  platform::FlushMouse();
}

void Mouse::ResetVectors() { dx = dy = dz = oldX = oldY = oldZ = 0; }

void Mouse::Draw() {
  ResetDrawingState();
  if (CustomCursor && CursorImage) {
    platform::DrawImage(CursorImage, static_cast<float>(x), static_cast<float>(y), 0);
    platform::HidePointer();
  } else {
    platform::ShowPointer();
  }
}

int Mouse::Hit(int button) { return IsButton(button) ? hit[button] : 0; }
int Mouse::Down(int button) { return IsButton(button) ? down[button] : 0; }

int Mouse::InRect(int rx, int ry, int rw, int rh) {
  return rx <= x && x <= rx + rw && ry <= y && y <= ry + rh ? 1 : 0;
}

int Mouse::InPoly(const std::vector<float>& xs, const std::vector<float>& ys) {
  return PointInPolygon(static_cast<float>(x), static_cast<float>(y), xs, ys) ? 1 : 0;
}

int Mouse::InDim(const Ref<TDim>& d) {
  return InRect(platform::FloatToInt(d->x), platform::FloatToInt(d->y), platform::FloatToInt(d->w),
                platform::FloatToInt(d->h));
}

int Mouse::InPoint(int px, int py) { return InRect(px - 4, py - 4, 8, 8); }

int Mouse::InDimPoint(const Ref<TDim>& d) { return InPoint(platform::FloatToInt(d->x), platform::FloatToInt(d->y)); }

void Mouse::ResetState() {
  x = y = z = dx = dy = dz = oldX = oldY = oldZ = 0;
  for (int b = 0; b < 4; ++b) hit[b] = down[b] = spent[b] = 0;
  LastTaker() = nullptr;
  CursorPath.clear();
  CursorHandleX = CursorHandleY = 0;
  CursorImage = nullptr;
}

void LoadCursorImage() {
  if (Mouse::CursorPath.empty()) return;
  Mouse::CursorImage = platform::Image::Load(BaseDir + Mouse::CursorPath, platform::kImageDefaultFlags);
  if (Mouse::CursorImage)
    Mouse::CursorImage->SetHandle(static_cast<float>(Mouse::CursorHandleX), static_cast<float>(Mouse::CursorHandleY));
}

void SetCursorImage(StringView path, int handleX, int handleY) {
  Mouse::CursorPath = String(path);
  Mouse::CursorHandleX = handleX;
  Mouse::CursorHandleY = handleY;
}

void ToggleCustomCursor() { CustomCursor = CustomCursor ? 0 : 1; }
