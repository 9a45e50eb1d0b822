#pragma once
// The engine's one source of pointer input, sampled once per frame in the workbench's virtual
// units, and the custom cursor drawn over everything.
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "platform/Image.h"
#include "platform/Rtti.h"

// The pointer as this frame sees it: position, wheel, movement since the last frame, and per
// button (1 left, 2 right, 3 middle) the presses since the last frame and whether it is held.
class Mouse : public Object {
  QT_CLASS(Mouse);
  static inline int x = 0, y = 0, z = 0;
  static inline int dx = 0, dy = 0, dz = 0;
  static inline int oldX = 0, oldY = 0, oldZ = 0;
  // Presses since the last update, and held state, of buttons 1 to 3 (element 0 unused).
  static inline int hit[4] = {};
  static inline int down[4] = {};
  // A button held since before the input changed hands (a pop-up opened or closed, the screen
  // changed): it reads as up until it is let go, so the press acts on nothing it was not made on.
  static inline int spent[4] = {};

  // The custom cursor: its path below BaseDir, its handle and its picture (Null until loaded).
  static inline String CursorPath;
  static inline int CursorHandleX = 0, CursorHandleY = 0;
  static inline Ref<platform::Image> CursorImage;

  // Samples the platform's pointer; run by the system step. When the screen or pop-up that takes
  // the input is another than at the last update, the presses since then and the buttons held are
  // none of its own, and neither keeps a hold from before.
  static void Update();
  // Forgets this frame's presses and held buttons, and those the platform has pending, so one
  // press does not act twice.
  static void Clear();
  // The movement is measured from 0 again (after a suspension).
  static void ResetVectors();
  // The custom cursor when the option is on and one is loaded, else the system pointer.
  static void Draw();

  // Presses and held state of a button; 0 for a button other than 1, 2 or 3.
  static int Hit(int button);
  static int Down(int button);

  // 1 when the pointer lies in the rectangle, edges included.
  static int InRect(int rx, int ry, int rw, int rh);
  static int InPoly(const std::vector<float>& xs, const std::vector<float>& ys);
  static int InDim(const Ref<TDim>& d);
  // Within 4 units of the point.
  static int InPoint(int px, int py);
  static int InDimPoint(const Ref<TDim>& d);

  // Forgets every value and the cursor (tests start from nothing).
  static void ResetState();
};

// Loads BaseDir + the cursor path when one is set (engine start-up).
void LoadCursorImage();
void SetCursorImage(StringView path, int handleX, int handleY);
void ToggleCustomCursor();
