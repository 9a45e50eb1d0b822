/*
 * Samples, edits, draws and stores a list of scale and rotation keys. Sampling runs from PutToVar
 * or GetTfr through PutTfr to FindTwo, which leaves its answer in static fields that the caller
 * reads straight afterwards, so one lookup must be finished before the next starts. Edits copy the
 * key list, change the copy, put it back and sort it, because FindTwo expects ascending positions.
 * Text goes through FromString and ToString, one transform to a line, and the editor's library is
 * loaded and saved through the same line helpers.
 */
#include "engine/presentation/curves/Transform.h"

#include <algorithm>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/utils/Maths.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/presentation/curves/CurveText.h"
#include "platform/Draw.h"
#include "platform/Files.h"

using namespace platform;

QT_REGISTER_CLASS(TTransform, Object) {
  c.Field("tfr", &TTransform::tfr, "TTFR");
  c.Field("position", &TTransform::position);
}

namespace {

// Built on each call, so it follows the current value of EditorFolder.
String TransformsFile() { return EditorFolder + u"Transforms.txt"; }

}  // namespace

std::vector<String> ReadCurveLines(StringView path) {
  String text;
  // A file that cannot be read gives the warning and then an empty list, as text stays empty.
  if (!LoadText(path, text)) WarningFileNotFound(path, u"");
  std::vector<String> lines;
  for (const String& line : SplitToArray(text, u"\n")) {
    // Trimming also removes the "\r" that a file with "\r\n" line ends leaves on each piece.
    String trimmed = platform::Trim(line);
    if (!trimmed.empty()) lines.push_back(std::move(trimmed));
  }
  return lines;
}

bool SaveCurveLines(const std::vector<String>& lines, StringView path) {
  String text;
  for (const String& line : lines) text += line + u"\n";
  return SaveText(path, text);
}

// Handed out by reference, so callers change the library itself and SaveAllTransforms writes what
// they changed.
std::vector<Ref<TTransform>>& TTransform::EditorTransforms() {
  static std::vector<Ref<TTransform>> transforms;
  return transforms;
}

void TTransform::SetupEditor() {
  // Without a file the library stays as it is, and the test avoids the warning that ReadCurveLines
  // would give for a missing one.
  if (FileType(TransformsFile()) == FILETYPE_FILE) EditorTransforms() = LoadTransforms(TransformsFile());
}

void TTransform::SaveAllTransforms() { SaveTransforms(EditorTransforms(), TransformsFile()); }

void TTransform::Free() { tfr.clear(); }

// A deep copy: the keys are copied too, so editing a key of one transform leaves the other alone.
// The position field is not carried over.
Ref<TTransform> TTransform::Copy() const {
  Ref<TTransform> copy = New<TTransform>();
  copy->tfr.reserve(tfr.size());
  for (const Ref<TTFR>& k : tfr) copy->tfr.push_back(k->Copy());
  return copy;
}

int TTransform::GetIndex(const Ref<TTFR>& k) const {
  // Compares identity, not values: a different key with equal numbers does not match.
  for (size_t i = 0; i < tfr.size(); ++i)
    if (tfr[i].Get() == k.Get()) return static_cast<int>(i);
  return 0;
}

// Makes a new key on each call, which the caller may keep, unlike Scratch, which the next PutToVar
// overwrites. Without keys in the transform the result keeps the values a new TTFR starts with.
Ref<TTFR> TTransform::GetTfr(float t) {
  Ref<TTFR> out = New<TTFR>();
  PutTfr(out, t);
  return out;
}

void TTransform::PutToVar(float& sx, float& sy, float& rotation, float t) {
  if (!Scratch) Scratch = New<TTFR>();
  // The caller's values go in first because PutTfr writes nothing when there are no keys; they
  // then come back unchanged.
  Scratch->sx = sx;
  Scratch->sy = sy;
  Scratch->Rotation = rotation;
  PutTfr(Scratch, t);
  sx = Scratch->sx;
  sy = Scratch->sy;
  rotation = Scratch->Rotation;
}

void TTransform::PutSolidToVar(float& sx, float& sy, float& rotation, float t) {
  if (tfr.empty()) return;
  FindTwo(t);
  // FindTwo puts the key at or below t in FoundA; at or past the last key that is the last key.
  sx = FoundA->sx;
  sy = FoundA->sy;
  rotation = FoundA->Rotation;
}

void TTransform::PutTfr(const Ref<TTFR>& out, float t) {
  if (tfr.empty()) return;
  if (tfr.size() == 1) {
    out->SetDataFromOtherTFR(tfr[0]);
    return;
  }
  FindTwo(t);
  InterpolateTFRInto(out, FoundA, FoundB, FoundPer);
}

void TTransform::PutIn(const Ref<TTFR>& k) {
  // The new key joins a copy that then replaces the list. Sorting afterwards also puts in order
  // any key whose Position was changed since the last edit.
  std::vector<Ref<TTFR>> keys = tfr;
  keys.push_back(k);
  tfr = std::move(keys);
  Sort();
}

Ref<TTFR> TTransform::SplitIn(float t) {
  // Sampled before the key joins the list, so the new key takes the value the curve has at t now.
  // Position is set afterwards, replacing whatever sampling left there.
  Ref<TTFR> k = GetTfr(t);
  k->Position = t;
  PutIn(k);
  return k;
}

void TTransform::AddTFR(const Ref<TTFR>& k) { PutIn(k); }

void TTransform::RemoveTFR(int i) {
  if (i < 0 || static_cast<size_t>(i) >= tfr.size()) return;
  std::vector<Ref<TTFR>> keys = tfr;
  keys.erase(keys.begin() + i);
  tfr = std::move(keys);
  Sort();
}

// Finds the segment with a.Position <= t < b.Position and how far t lies along it: keys at 0.2 and
// 0.6 with t = 0.3 give (0.3 - 0.2) / (0.6 - 0.2) = 0.25. Two keys at the same Position can't
// satisfy the test, so the division never has a zero divisor.
void TTransform::FindTwo(float t) {
  for (size_t i = 0; i + 1 < tfr.size(); ++i) {
    const TTFR& a = *tfr[i];
    const TTFR& b = *tfr[i + 1];
    if (a.Position <= t && t < b.Position) {
      FoundA = tfr[i];
      FoundB = tfr[i + 1];
      FoundPer = (t - a.Position) / (b.Position - a.Position);
      return;
    }
  }
  // No segment holds t, so the last key serves as both ends, and blending it with itself has
  // nothing to mix. An empty list leaves null keys, which is why callers test for that first.
  FoundA = tfr.empty() ? Ref<TTFR>() : tfr.back();
  FoundB = FoundA;
  FoundPer = 1;
}

void TTransform::FromString(StringView text) {
  std::vector<Ref<TTFR>> keys;
  // Keys stay in the order of the text; nothing sorts them here, so text meant for sampling must
  // list them by ascending Position.
  for (const String& piece : SplitToArray(text, u"#")) keys.push_back(TFRFromString(piece));
  tfr = std::move(keys);
}

void TTransform::Sort() {
  std::vector<Ref<TTFR>> keys = tfr;
  SortKeys(keys, TFRSortFunction);
  tfr = std::move(keys);
}

int TTransform::TFRSortFunction(const Ref<TTFR>& a, const Ref<TTFR>& b) {
  return PositionOrder(a->Position, b->Position);
}

// Maps a position to a screen column: x = 20, w = 200 and p = 0.5 give 120.
float TTransform::CountTrackX(float x, float p, float w) { return x + p * w; }

float TTransform::CountValue(float v, float h) {
  // With h = 100 a value of 1 lies 25 above the middle line and 2 reaches the edge at 50; 3 would
  // give 75 and is cut to 50, so lines stay inside the graph.
  const float value = v * h / 4;
  if (value > h / 2) return h / 2;
  if (value < -h / 2) return -h / 2;
  return value;
}

// Subtracts because screen y grows downwards: y = 10, h = 100 and v = 1 give 10 + 50 - 25 = 35,
// above the middle at 60.
float TTransform::CountTrackY(float y, float v, float h) { return y + h / 2 - CountValue(v, h); }

void TTransform::Draw(float x, float y, float w, float h) {
  x = static_cast<float>(FloatToInt(x));
  y = static_cast<float>(FloatToInt(y));
  // The graph is laid out in screen pixels, so a scale or rotation left by earlier drawing would
  // distort it. Neither is put back afterwards.
  SetScale(1, 1);
  SetRotation(0);
  SetColor(100, 100, 100);
  DrawRect(x, y + h / 2, w, 1);
  // Starts at 1 to pair each key with the one before it; with fewer than two keys just the middle
  // line appears.
  for (size_t i = 1; i < tfr.size(); ++i) {
    const TTFR& a = *tfr[i - 1];
    const TTFR& b = *tfr[i];
    const float ax = CountTrackX(x, a.Position, w), bx = CountTrackX(x, b.Position, w);
    SetColor(255, 0, 0);
    DrawLine(ax, CountTrackY(y, a.sx, h), bx, CountTrackY(y, b.sx, h));
    SetColor(0, 255, 0);
    DrawLine(ax, CountTrackY(y, a.sy, h), bx, CountTrackY(y, b.sy, h));
  }
}

void TTransform::DrawSolid(float x, float y, float w, float h) {
  x = static_cast<float>(FloatToInt(x));
  y = static_cast<float>(FloatToInt(y));
  SetColor(100, 100, 100);
  DrawRect(x, y + h / 2, w, 1);
  for (size_t i = 1; i < tfr.size(); ++i) {
    const TTFR& a = *tfr[i - 1];
    const TTFR& b = *tfr[i];
    const float ax = CountTrackX(x, a.Position, w), bx = CountTrackX(x, b.Position, w);
    SetColor(255, 0, 0);
    DrawLine(ax, CountTrackY(y, b.sx, h), bx, CountTrackY(y, b.sx, h));
    SetColor(0, 255, 0);
    DrawLine(ax, CountTrackY(y, b.sy, h), bx, CountTrackY(y, b.sy, h));
  }
}

String TTransform::ToString() const {
  String text;
  for (size_t i = 0; i < tfr.size(); ++i) {
    // The separator goes between keys and not after the last, so FromString finds no empty piece
    // at the end.
    if (i > 0) text += u'#';
    text += tfr[i]->ToString();
  }
  return text;
}

// ---- Module functions

Ref<TTransform> TransformFromTFRs(std::vector<Ref<TTFR>> keys) {
  // Two keys both at 0 would leave no t between them, so the second is moved to the far end. The
  // key object itself changes, which anyone else holding it will see.
  if (keys.size() == 2 && keys[1]->Position == 0) keys[1]->Position = 1;
  Ref<TTransform> t = New<TTransform>();
  t->tfr = std::move(keys);
  return t;
}

Ref<TTransform> CreateIdentityTransform() {
  // Scale 1 and rotation 0 at both ends, positions 0 and 1, so sampling in between changes
  // nothing.
  return TransformFromTFRs({CreateTFR(1, 1, 0, 0, 0, 0), CreateTFR(1, 1, 0, 1, 0, 0)});
}

Ref<TTransform> CreateTransform(int rot1, int rot2, float sx1, float sx2, float sy1, float sy2) {
  return TransformFromTFRs({CreateTFR(sx1, sy1, static_cast<float>(rot1), 0),
                            CreateTFR(sx2, sy2, static_cast<float>(rot2), 1)});
}

Ref<TTransform> TransformFromString(StringView text) {
  // A temporary object does the parsing and its keys move on through TransformFromTFRs, so that
  // the rule for two keys applies to text as well.
  Ref<TTransform> parsed = New<TTransform>();
  parsed->FromString(text);
  return TransformFromTFRs(std::move(parsed->tfr));
}

String TransformToString(const Ref<TTransform>& t) { return t->ToString(); }

bool SaveTransforms(const std::vector<Ref<TTransform>>& transforms, StringView path) {
  std::vector<String> lines;
  // Null entries write no line, and a transform without keys writes a blank one that reading
  // drops. After either, later transforms come back at lower indexes than they had.
  for (const Ref<TTransform>& t : transforms)
    if (t) lines.push_back(t->ToString());
  return SaveCurveLines(lines, path);
}

std::vector<Ref<TTransform>> LoadTransforms(StringView path) {
  std::vector<Ref<TTransform>> transforms;
  for (const String& line : ReadCurveLines(path)) transforms.push_back(TransformFromString(line));
  return transforms;
}
