#pragma once
// Small helpers shared across the program: boxed numbers for lists, colour conversions, drawing
// shortcuts (outlines, outlined text, point markers, curves as line steps), list utilities (random
// picks, shuffles, moves), space-separated number lists, and objects made by class through the
// run-time type information.
#include <cstdint>
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "platform/List.h"
#include "platform/Object.h"
#include "platform/Random.h"
#include "platform/Rtti.h"
#include "platform/String.h"

class TIntObj;

// ---- Boxed numbers

// A float kept as an object, for lists of numbers.
class TFloatObj : public Object {
  QT_CLASS(TFloatObj);
  float v = 0;

  virtual String ToString() const;  // nine significant digits
  virtual int ToInt() const;        // truncated
  virtual Ref<TIntObj> ToIntObj() const;
};

// An integer kept as an object, for lists of numbers.
class TIntObj : public Object {
  QT_CLASS(TIntObj);
  int v = 0;

  virtual String ToString() const;
  virtual float ToFloat() const;
  virtual Ref<TFloatObj> ToFloatOjb() const;
};

Ref<TIntObj> CreateIntObj(int v);
Ref<TFloatObj> CreateFloatObj(float v);
// A sort order from the largest value down with a resolution of 1/100000: (b - a) x 100000,
// truncated. Worked in double and saturated, so values far apart keep their order.
int CompareFloatObjDescending(const Ref<TFloatObj>& a, const Ref<TFloatObj>& b);

// ---- Colours

// Blue in bits 0 to 7, green 8 to 15, red 16 to 23, alpha (0 to 255 for 0 to 1) 24 to 31.
void SetRGBFromARGB(const Ref<TRGB>& colour, uint32_t argb);
// The same layout; each channel keeps to its own byte.
uint32_t RGBToARGB(const Ref<TRGB>& colour);
// A new colour with red, green and blue each 255 minus the value.
Ref<TRGB> InvertRGB(const Ref<TRGB>& colour);
// Sets the drawing colour to a + t (b - a) per channel, truncated.
void SetColorBetween(const Ref<TRGB>& a, const Ref<TRGB>& b, float t);

// ---- Drawing, in the current drawing state unless said

// Four one-unit rectangles along the edges of the box.
void DrawRectOutline(float x, float y, float w, float h);
// The text in the built-in font, black one unit off on each diagonal, then in the current colour
// at (x, y); alpha 1, alpha blending, scale 1 and no rotation, which stay set afterwards, as does
// the built-in font.
void DrawOutlinedText(StringView text, float x, float y);
// A black 6 x 6 square centred on the point with a 4 x 4 square in the current colour inside;
// alpha 1, alpha blending, scale 1 and no rotation.
void DrawPointMarker(float x, float y);
// The curve as lines between its points at t = 0, 0.05, 0.10... while t does not exceed 1, the
// steps added in 32-bit floats.
void DrawQuadraticCurveSteps(float x1, float y1, float x2, float y2, float cx, float cy);
void DrawCubicCurveSteps(float x1, float y1, float x2, float y2, float c1x, float c1y, float c2x,
                         float c2y);

// ---- Lists (items compare by identity)

// A uniformly random item, taken out of the list when remove is set; Null for an empty list.
template <typename T>
Ref<T> PickRandomItem(TList<T>& list, bool remove) {
  if (list.IsEmpty()) return nullptr;
  Ref<TLink<T>> link = list.FirstLink();
  for (int steps = platform::Rand(1, list.Count()) - 1; steps > 0; --steps) link = link->NextLink();
  Ref<T> item = link->Value();
  if (remove) list.RemoveLink(link);
  return item;
}

// Moves random items into a new list until it holds n or the source is empty (0 takes all).
template <typename T>
Ref<TList<T>> TakeRandomItems(TList<T>& list, int n) {
  Ref<TList<T>> taken = New<TList<T>>();
  while (!list.IsEmpty() && (n == 0 || taken->Count() < n)) taken->AddLast(PickRandomItem(list, true));
  return taken;
}

// Moves count x fraction (truncated) random items into a new list.
template <typename T>
Ref<TList<T>> TakeRandomFraction(TList<T>& list, float fraction) {
  Ref<TList<T>> taken = New<TList<T>>();
  const int n = platform::FloatToInt(static_cast<double>(list.Count()) * fraction);
  while (!list.IsEmpty() && taken->Count() < n) taken->AddLast(PickRandomItem(list, true));
  return taken;
}

// Puts the items back in random order.
template <typename T>
void ShuffleList(TList<T>& list) {
  Ref<TList<T>> shuffled = TakeRandomItems(list, 0);
  for (const Ref<T>& item : *shuffled) list.AddLast(item);
}

template <typename T>
Ref<TList<T>> CopyList(const TList<T>& list) {
  return list.Copy();
}

// A new list with a's items, then b's.
template <typename T>
Ref<TList<T>> JoinLists(const TList<T>& a, const TList<T>& b) {
  Ref<TList<T>> joined = a.Copy();
  for (const Ref<T>& item : b) joined->AddLast(item);
  return joined;
}

template <typename T>
void RemoveAllFromList(TList<T>& list, const Ref<T>& item) {
  while (list.Remove(item)) {
  }
}

template <typename T = Object>
std::vector<Ref<TList<T>>> CreateListArray(int n) {
  std::vector<Ref<TList<T>>> lists;
  for (int i = 0; i < n; ++i) lists.push_back(New<TList<T>>());
  return lists;
}

// 0-based position of the item; -1 when it is not in the list.
template <typename T>
int IndexInList(const TList<T>& list, const Ref<T>& item) {
  int index = 0;
  for (const Ref<T>& value : list) {
    if (value.Get() == item.Get()) return index;
    ++index;
  }
  return -1;
}

// Every a becomes b and every b becomes a. Links are replaced in place, so a walk of the list
// standing elsewhere goes on undisturbed.
template <typename T>
void SwapInList(TList<T>& list, const Ref<T>& a, const Ref<T>& b) {
  std::vector<Ref<TLink<T>>> links;
  for (Ref<TLink<T>> l = list.FirstLink(); l; l = l->NextLink()) links.push_back(l);
  for (const Ref<TLink<T>>& l : links) {
    const Ref<T>& value = l->Value();
    if (value.Get() == a.Get()) {
      list.InsertBeforeLink(b, l);
      list.RemoveLink(l);
    } else if (value.Get() == b.Get()) {
      list.InsertBeforeLink(a, l);
      list.RemoveLink(l);
    }
  }
}

// Swaps the item with the one before it; nothing when it is first or absent.
template <typename T>
void MoveUpInList(TList<T>& list, const Ref<T>& item) {
  Ref<TLink<T>> link = list.FindLink(item);
  if (!link) return;
  Ref<TLink<T>> before = link->PrevLink();
  if (!before) return;
  list.InsertAfterLink(before->Value(), link);
  list.RemoveLink(before);
}

// Swaps the item with the one after it; nothing when it is last or absent.
template <typename T>
void MoveDownInList(TList<T>& list, const Ref<T>& item) {
  Ref<TLink<T>> link = list.FindLink(item);
  if (!link) return;
  Ref<TLink<T>> after = link->NextLink();
  if (!after) return;
  list.InsertBeforeLink(after->Value(), link);
  list.RemoveLink(after);
}

// ---- Number lists

// The values in decimal separated by single spaces.
String IntArrayToString(const std::vector<int>& values);
std::vector<int> StringsToInts(const std::vector<String>& texts);
// The text cut at spaces, each piece read as an integer.
std::vector<int> ParseIntList(StringView text);

// ---- Objects by class

// A new object of the object's class; Null for a class that cannot be made.
Ref<Object> NewObjectOfSameType(const Ref<Object>& object);
// A new object of the class of that name (without regard to case); Null when there is none or it
// cannot be made.
Ref<Object> NewObjectOfTypeName(StringView name);
