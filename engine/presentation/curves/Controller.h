#pragma once
// One-dimensional keyed curves: values at positions 0 to 1, sampled straight or through quadratic
// and cubic Bezier segments. The controller animator keeps one per animated channel, each stored as
// its one-line text form.
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

// One control point: a value at a position and the kind of the segment that starts there.
class TContValStat : public platform::Object {
  QT_CLASS(TContValStat);
  float Value = 0;
  float Pos = 0;
  float Mod1 = 0, Mod2 = 0;  // the segment's Bezier control values
  int isBezier = 0;          // 0 straight, 1 quadratic, 2 cubic

  virtual Ref<TContValStat> Copy() const;
  // "Pos|Value|kind" with Mod1 (and Mod2) for the Bezier kinds; the empty text for any other kind.
  virtual String Save() const;
  // Pieces in field order; missing ones keep their fields, extra ones are ignored.
  virtual void Load(StringView text);
};

// A curve of control points kept in ascending order of position.
class TAppController : public platform::Object {
  QT_CLASS(TAppController);
  std::vector<Ref<TContValStat>> Values;

  // The points' texts separated by single blanks.
  virtual String Save() const;
  // Every blank-separated piece becomes a point, in text order. A damaged piece (one that is not a
  // number a float holds) is reported and the text gives no points.
  virtual void Load(StringView text);
  virtual Ref<TAppController> Copy() const;
  virtual void Sort();
  virtual void CreateValuesFromList(const std::vector<Ref<platform::Object>>& list);
  virtual void RemovePoint(const Ref<TContValStat>& c);
  virtual void AddNewPoint(const Ref<TContValStat>& c);
  // Adds a straight point on the curve at pos, leaving the curve as it was.
  virtual Ref<TContValStat> PutNewPoint(float pos);
  // The pair of neighbours around pos and the fraction between them; past either end, or with a
  // single point, both are the last point and the fraction is 1.
  virtual void FindTwo(float pos);
  virtual float GetValue(float pos);
  virtual Ref<TContValStat> GetNextCVS(const Ref<TContValStat>& c) const;
  virtual Ref<TContValStat> FindCVSOnPosition(float pos) const;

  // Positions compare in thousandths, so points closer than 0.001 are equal.
  static int TrackSortFunction(const Ref<TContValStat>& a, const Ref<TContValStat>& b);

private:
  Ref<TContValStat> found1_, found2_;
  float foundFraction_ = 0;
};

Ref<TContValStat> CreateControlPoint(float Value, float Pos, int isBezier = 0, float Mod1 = 0, float Mod2 = 0);
Ref<TContValStat> ControlPointFromString(StringView text);
Ref<TAppController> ControllerFromString(StringView text);
// Sorted; with smooth, every segment starts and ends flat.
Ref<TAppController> ControllerFromPoints(const std::vector<Ref<TContValStat>>& points, int smooth);
