#pragma once
// The three key values every placement, transform and colour is made of, with their one-line text
// forms. They live in the engine core because the object tree places, scales and tints its objects
// with them.
#include <vector>

#include "platform/Object.h"
#include "platform/String.h"

// The text-to-float conversion of key texts; a value beyond a float's range reads as the largest
// float of its sign, so a key read from a damaged text still writes back as it reads.
float KeyTextToFloat(StringView text);

// A point or rectangle; as a key of a motion track also its place on the track and its segment
// kind.
class TDim : public Object {
public:
  float x = 0, y = 0, w = 0, h = 0;
  // The corner box, or the track segment's control points.
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float position = 0;
  int isBezier = 0;        // 0 straight, 1 quadratic through (x1, y1), 2 cubic through both points
  int isSplaszczenie = 0;  // easing mode: stored, copied and written, never applied to tracks

  virtual Ref<TDim> Copy() const;
  virtual void SetDataFromOtherDim(const Ref<TDim>& d);
  virtual void SetData(float x, float y, float w, float h);
  // The outline of the corner box in the current colour, unrotated and unscaled; a 1 x 1
  // rectangle for a key without size.
  virtual void DrawDimRect();
  virtual void CountCorners();
  virtual void FromString(StringView text);
  // The point (x, y) turned by angle degrees about the origin. CountRotatedX keeps the radius and
  // direction in a scratch pair shared by every TDim, which CountRotatedY reads: call X, then Y.
  virtual float CountRotatedX(float angle);
  virtual float CountRotatedY(float angle);
  // "x,y" for a plain point, "x,y,w,h" for a plain rectangle, else all eleven values, each
  // followed by ",".
  virtual String ToString() const;
};

// A scale-and-rotation key of a transform, with its Bezier control values and easing mode.
class TTFR : public Object {
public:
  float sx = 1, sy = 1;
  float mx1 = 0, my1 = 0, mx2 = 0, my2 = 0;
  float mrot1 = 0, mrot2 = 0;
  float Rotation = 0;  // degrees
  float Position = 0;
  int isSplaszczenie = 0;  // easing mode 0 to 6 of the straight segment starting here
  int isBezier = 0;        // 0 straight with easing, 1 quadratic, 2 cubic

  virtual Ref<TTFR> Copy() const;
  virtual void SetData(float sx, float sy, float Rotation, float Position);
  // Copies scales, their control values, rotation and position; the rotation's control values
  // and both mode fields stay.
  virtual void SetDataFromOtherTFR(const Ref<TTFR>& t);
  // The eased fraction of t (0 to 1) for this key's easing mode; 0 for an unknown mode.
  virtual float GetSplatPer(float t) const;
  virtual void FromString(StringView text);
  // Twelve values, each followed by ",".
  virtual String ToString() const;
};

// A colour key of a gradient: 0-255 channels, alpha 0 to 1, its place and a free index.
class TRGB : public Object {
public:
  int r = 0, g = 0, b = 0;
  float a = 1;
  float position = 1;
  int Index = 0;

  virtual Ref<TRGB> Copy() const;
  virtual void SetData(int r, int g, int b, float a, float position, int Index);
  virtual void SetDataFromOtherRGB(const Ref<TRGB>& c);
  virtual void FromString(StringView text);
  // "r,g,b,a,position,Index".
  virtual String ToString() const;
};

Ref<TDim> CreateDim(float x, float y, float w = 0, float h = 0, float position = 0, float x1 = 0,
                    float y1 = 0, float x2 = 0, float y2 = 0, int isBezier = 0);
Ref<TDim> DimFromString(StringView text);
// The corners (x, y), (x + w, y), (x + w, y + h), (x, y + h); each corner's w holds its number
// 1 to 4.
std::vector<Ref<TDim>> DimCornerPoints(const Ref<TDim>& d);

Ref<TTFR> CreateTFR(float sx, float sy, float Rotation, float Position, int isSplaszczenie = 0,
                    int isBezier = 0);
Ref<TTFR> TFRFromString(StringView text);
String TFRToString(const Ref<TTFR>& t);

Ref<TRGB> CreateRGB(int r, int g, int b, float a = 1, float position = 1, int Index = 0);
Ref<TRGB> RGBFromString(StringView text);
String RGBToString(const Ref<TRGB>& c);

// ---- Key arrays as block files: the root block is named by the path and every entry holds one
// key's text form.

using DimArray = std::vector<Ref<TDim>>;

// One block "DimArray" per array, one entry "Dim" per key.
bool SaveDimArrayList(const std::vector<DimArray>& arrays, StringView path);
// One entry "Dim" per key under the root.
bool SaveDimArray(const DimArray& dims, StringView path);
// One array per child block named "DimArray" (any case), one key per entry of any name.
std::vector<DimArray> LoadDimArrayList(StringView path);
// One key per entry of the root, of any name; a missing file is reported as an error and gives
// none.
DimArray LoadDimArray(StringView path);
// One key per entry of the root: x, y, w and h from the entry's first four integer values.
DimArray LoadDimRectArray(StringView path);
// One entry "TFR" per key.
bool SaveTFRArray(const std::vector<Ref<TTFR>>& keys, StringView path);
// One entry "RGB" per key.
bool SaveRGBArray(const std::vector<Ref<TRGB>>& keys, StringView path);
// As LoadDimArray.
std::vector<Ref<TRGB>> LoadRGBArray(StringView path);
