/*
 * Keeps keyed points, samples a value between them and converts both to and from text. Adding or
 * removing a point ends in Sort, because FindTwo walks neighbours and depends on ascending
 * positions; loading and CreateValuesFromList take points in the order given. GetValue runs
 * FindTwo, which leaves the neighbours and the fraction in members, then blends them by the kind
 * of the left point. The next sample overwrites those members, so a found pair holds only until
 * then.
 */
#include "engine/presentation/curves/Controller.h"

#include "engine/core/utils/KeyValues.h"
#include "engine/core/utils/Maths.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/presentation/curves/CurveText.h"

QT_REGISTER_CLASS(TContValStat, platform::Object) {
  c.Field("Value", &TContValStat::Value);
  c.Field("Pos", &TContValStat::Pos);
  c.Field("Mod1", &TContValStat::Mod1);
  c.Field("Mod2", &TContValStat::Mod2);
  c.Field("isBezier", &TContValStat::isBezier);
}

QT_REGISTER_CLASS(TAppController, platform::Object) { c.Field("Values", &TAppController::Values); }

// ---- TContValStat

Ref<TContValStat> TContValStat::Copy() const {
  return CreateControlPoint(Value, Pos, isBezier, Mod1, Mod2);
}

String TContValStat::Save() const {
  String text;
  switch (isBezier) {
    case 0: text = NumberToText(Pos) + u'|' + NumberToText(Value) + u"|0"; break;
    case 1: text = NumberToText(Pos) + u'|' + NumberToText(Value) + u"|1|" + NumberToText(Mod1); break;
    case 2:
      text = NumberToText(Pos) + u'|' + NumberToText(Value) + u"|2|" + NumberToText(Mod1) + u'|' +
             NumberToText(Mod2);
      break;
    default: break;
  }
  return text;
}

// The position comes first in the text, whereas CreateControlPoint takes the value first.
void TContValStat::Load(StringView text) {
  const std::vector<String> p = Explode(text, u"|");
  if (p.size() > 0) Pos = KeyTextToFloat(p[0]);
  if (p.size() > 1) Value = KeyTextToFloat(p[1]);
  if (p.size() > 2) isBezier = platform::ToInt(p[2]);
  if (p.size() > 3) Mod1 = KeyTextToFloat(p[3]);
  if (p.size() > 4) Mod2 = KeyTextToFloat(p[4]);
}

Ref<TContValStat> CreateControlPoint(float Value, float Pos, int isBezier, float Mod1, float Mod2) {
  auto c = New<TContValStat>();
  c->Value = Value;
  c->Pos = Pos;
  c->isBezier = isBezier;
  c->Mod1 = Mod1;
  c->Mod2 = Mod2;
  return c;
}

Ref<TContValStat> ControlPointFromString(StringView text) {
  auto c = New<TContValStat>();
  c->Load(text);
  return c;
}

// ---- TAppController

int TAppController::TrackSortFunction(const Ref<TContValStat>& a, const Ref<TContValStat>& b) {
  return PositionOrder(a->Pos, b->Pos);
}

String TAppController::Save() const {
  String text;
  for (const auto& c : Values) {
    text += c->Save();
    text += u' ';
  }
  return platform::Trim(text);
}

void TAppController::Load(StringView text) {
  std::vector<Ref<TContValStat>> points;
  for (const String& piece : Explode(text, u" ")) points.push_back(ControlPointFromString(piece));
  // Values is replaced only after every piece has been read. Nothing is sorted here, so text that
  // is not ascending needs a Sort before it is sampled.
  Values = std::move(points);
}

Ref<TAppController> TAppController::Copy() const {
  auto copy = New<TAppController>();
  // The points are duplicated, so edits to the copy leave this curve alone.
  for (const auto& c : Values) copy->Values.push_back(c->Copy());
  return copy;
}

void TAppController::Sort() { SortKeys(Values, TrackSortFunction); }

void TAppController::CreateValuesFromList(const std::vector<Ref<platform::Object>>& list) {
  std::vector<Ref<TContValStat>> points;
  for (const auto& o : list)
    if (auto c = Cast<TContValStat>(o)) points.push_back(c);
  // The curve shares the listed points instead of copying them, and objects of another class have
  // been left out.
  Values = std::move(points);
}

void TAppController::RemovePoint(const Ref<TContValStat>& c) {
  for (auto it = Values.begin(); it != Values.end(); ++it) {
    if (*it == c) {
      Values.erase(it);
      // The erase invalidates the iterator, so the loop must stop here.
      break;
    }
  }
  Sort();
}

void TAppController::AddNewPoint(const Ref<TContValStat>& c) {
  if (!c) return;
  Values.push_back(c);
  Sort();
}

Ref<TContValStat> TAppController::PutNewPoint(float pos) {
  // The value is sampled before the point joins the curve; afterwards FindTwo could land on the
  // new point itself.
  Ref<TContValStat> c = CreateControlPoint(GetValue(pos), pos);
  AddNewPoint(c);
  return c;
}

void TAppController::FindTwo(float pos) {
  for (size_t i = 0; i + 1 < Values.size(); ++i) {
    const Ref<TContValStat>& a = Values[i];
    const Ref<TContValStat>& b = Values[i + 1];
    // The right end is exclusive, so a position shared by two segments belongs to the one starting
    // there, and two points at one position never match, which keeps the division below from being
    // by zero. Points at 0.25 and 0.75 with pos 0.5 give the fraction 0.5.
    if (a->Pos <= pos && pos < b->Pos) {
      found1_ = a;
      found2_ = b;
      foundFraction_ = (pos - a->Pos) / (b->Pos - a->Pos);
      return;
    }
  }
  found1_ = found2_ = Values.empty() ? Ref<TContValStat>() : Values.back();
  foundFraction_ = 1;
}

float TAppController::GetValue(float pos) {
  FindTwo(pos);
  // A curve without points has no value; the animator samples only channels that hold one.
  if (!found1_) return 0;
  const TContValStat& a = *found1_;
  const TContValStat& b = *found2_;
  const float f = foundFraction_;
  // The left point alone picks the formula; the right point adds only its value.
  switch (a.isBezier) {
    case 0: return LerpValue(a.Value, b.Value, f);
    case 1: return QuadraticValue(a.Value, b.Value, a.Mod1, f);
    case 2: return CubicValue(a.Value, b.Value, a.Mod1, a.Mod2, f);
    default: return 0;
  }
}

Ref<TContValStat> TAppController::GetNextCVS(const Ref<TContValStat>& c) const {
  for (size_t i = 0; i + 1 < Values.size(); ++i)
    if (Values[i] == c) return Values[i + 1];
  return nullptr;
}

Ref<TContValStat> TAppController::FindCVSOnPosition(float pos) const {
  // This match is exact, unlike the sort, which works in thousandths.
  for (const auto& c : Values)
    if (c->Pos == pos) return c;
  return nullptr;
}

Ref<TAppController> ControllerFromString(StringView text) {
  auto c = New<TAppController>();
  c->Load(text);
  return c;
}

Ref<TAppController> ControllerFromPoints(const std::vector<Ref<TContValStat>>& points, int smooth) {
  auto c = New<TAppController>();
  c->Values = points;
  c->Sort();
  if (smooth) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      // Control values equal to the nearer end value level the cubic off at both ends: values 0
      // and 10 give Mod1 0 and Mod2 10. The curve shares its points with the caller, whose objects
      // change too.
      points[i]->isBezier = 2;
      points[i]->Mod1 = points[i]->Value;
      points[i]->Mod2 = points[i + 1]->Value;
    }
  }
  return c;
}
