/*
 * Samples, edits, draws and stores motion paths made of keys. GetDim calls PutDim, which has
 * FindTwo leave the neighbouring keys and the fraction in statics shared by every track, then
 * blends them in the way the starting key's isBezier selects. The search expects ascending
 * positions: PutIn, SplitIn and RemoveDim sort, while parsed text and ready-made arrays keep the
 * order they came in. Both kinds of file hold the text form made by ToString and read by
 * FromString.
 */
#include "engine/presentation/curves/Track.h"

#include <algorithm>
#include <string>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/utils/Maths.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/presentation/curves/CurveText.h"
#include "platform/Draw.h"
#include "platform/Files.h"

using namespace platform;

QT_REGISTER_CLASS(TTrack, Object) { c.Field("dim", &TTrack::dim, "TDim"); }

namespace {

String TracksFile() { return EditorFolder + u"Tracks.txt"; }

}  // namespace

// Built on the first call and returned by reference, so a caller's changes to the list are what
// SaveAllTracks writes.
std::vector<Ref<TTrack>>& TTrack::EditorTracks() {
  static std::vector<Ref<TTrack>> tracks;
  return tracks;
}

void TTrack::SetupEditor() {
  if (FileType(TracksFile()) == FILETYPE_FILE) EditorTracks() = LoadTracks(TracksFile());
}

void TTrack::SaveAllTracks() { SaveTracks(EditorTracks(), TracksFile()); }

// Drops the keys only; a track listed in EditorTracks stays listed.
void TTrack::Free() { dim.clear(); }

Ref<TTrack> TTrack::Copy() const {
  Ref<TTrack> copy = New<TTrack>();
  copy->dim.reserve(dim.size());
  for (const Ref<TDim>& d : dim) copy->dim.push_back(d->Copy());
  return copy;
}

void TTrack::DrawRoute(float, float) {
  SetRotation(0);
  SetScale(1, 1);
  SetBlend(kAlphaBlend);
  SetAlpha(1);
  for (size_t i = 0; i < dim.size(); ++i) {
    const TDim& d = *dim[i];
    SetColor(0, 255, 255);
    DrawRect(d.x - 3, d.y - 3, 6, 6);
    SetColor(255, 255, 0);
    if (d.isBezier == 1 || d.isBezier == 2) DrawRect(d.x1 - 1, d.y1 - 1, 2, 2);
    if (d.isBezier == 2) DrawRect(d.x2 - 1, d.y2 - 1, 2, 2);
    // The first key is its own predecessor, so its leg has no length.
    const TDim& previous = *dim[i == 0 ? 0 : i - 1];
    SetColor(255, 0, 0);
    DrawLine(static_cast<float>(FloatToInt(previous.x)), static_cast<float>(FloatToInt(previous.y)),
             static_cast<float>(FloatToInt(d.x)), static_cast<float>(FloatToInt(d.y)));
  }
  // Without keys GetDim returns a new TDim that no track data has filled, so there is no route to
  // sample.
  if (dim.empty()) return;
  SetColor(0, 255, 0);
  Ref<TDim> from = GetDim(0);
  for (float t = 0.01f; t <= 1; t += 0.01f) {
    Ref<TDim> to = GetDim(t);
    DrawLine(from->x, from->y, to->x, to->y);
    from = to;
  }
}

void TTrack::Draw(float x, float y, float w, float h, int n) {
  SetScale(1, 1);
  SetAlpha(1);
  SetColor(0, 150, 0);
  DrawRect(x, y, w, h);
  SetFont(nullptr);
  const String text = S("Track ") + IntToString(n);
  const float tx = x + (w - static_cast<float>(TextWidth(text))) / 2;
  const float ty = y + (h - static_cast<float>(TextHeight(text))) / 2;
  // The black text one unit right and down is the shadow and must come before the white text that
  // covers it.
  SetColor(0, 0, 0);
  DrawText(text, tx + 1, ty + 1);
  SetColor(255, 255, 255);
  DrawText(text, tx, ty);
}

// Compares identity, not values. A result of 0 can mean the first key as well as no match.
int TTrack::GetIndex(const Ref<TDim>& d) const {
  for (size_t i = 0; i < dim.size(); ++i)
    if (dim[i].Get() == d.Get()) return static_cast<int>(i);
  return 0;
}

Ref<TDim> TTrack::GetDim(float t) {
  Ref<TDim> out = New<TDim>();
  PutDim(out, t);
  return out;
}

void TTrack::PutDim(const Ref<TDim>& out, float t) {
  if (dim.empty()) return;
  if (dim.size() == 1) {
    out->SetDataFromOtherDim(dim[0]);
    return;
  }
  // Written before the search, so out must not be one of this track's own keys: moving its
  // position would change which pair FindTwo finds.
  out->position = t;
  FindTwo(t);
  // Local references keep this pair for the blend even if another search overwrites the shared
  // ones.
  const Ref<TDim> a = FoundA, b = FoundB;
  // Control points belong to the key that starts the segment, so b's isBezier has no say here. Any
  // value other than 0, 1 or 2 leaves out with just its new position.
  switch (a->isBezier) {
    case 0:
      LerpDimInto(out, a, b, FoundPer);
      break;
    case 1:
      QuadraticBezierDimInto(out, a, b, a->x1, a->y1, FoundPer);
      break;
    case 2:
      CubicBezierDimInto(out, a, b, a->x1, a->y1, a->x2, a->y2, FoundPer);
      break;
    default:
      break;
  }
}

// The key itself is stored, not a copy, so later changes to d change the track; after changing its
// position, call Sort.
void TTrack::PutIn(const Ref<TDim>& d) {
  std::vector<Ref<TDim>> keys = dim;
  keys.push_back(d);
  dim = std::move(keys);
  Sort();
}

Ref<TDim> TTrack::SplitIn(float t) {
  // The sample must be taken before the key is added, while the old segment is still whole.
  Ref<TDim> key = GetDim(t);
  PutIn(key);
  return key;
}

void TTrack::RemoveDim(int i) {
  // The negative test comes first because the cast would turn -1 into a huge index.
  if (i < 0 || static_cast<size_t>(i) >= dim.size()) return;
  std::vector<Ref<TDim>> keys = dim;
  keys.erase(keys.begin() + i);
  dim = std::move(keys);
  Sort();
}

void TTrack::RemoveDimObj(const Ref<TDim>& d) {
  auto it = std::find_if(dim.begin(), dim.end(), [&](const Ref<TDim>& k) { return k.Get() == d.Get(); });
  if (it == dim.end()) return;
  std::vector<Ref<TDim>> keys = dim;
  // The iterator belongs to dim, so it is turned into an offset before being used on the copied
  // array. Removing a key leaves the others in order, so no sort is needed.
  keys.erase(keys.begin() + (it - dim.begin()));
  dim = std::move(keys);
}

void TTrack::Sort() {
  std::vector<Ref<TDim>> keys = dim;
  SortKeys(keys, TrackSortFunction);
  dim = std::move(keys);
}

int TTrack::TrackSortFunction(const Ref<TDim>& a, const Ref<TDim>& b) {
  return PositionOrder(a->position, b->position);
}

// With keys at 0.2 and 0.6, t = 0.3 gives the fraction 0.1 / 0.4 = 0.25. A t before the first key
// matches no pair and ends at the last key, so a track sampled from 0 needs a key at 0.
void TTrack::FindTwo(float t) {
  for (size_t i = 0; i + 1 < dim.size(); ++i) {
    const TDim& a = *dim[i];
    const TDim& b = *dim[i + 1];
    // The strict upper bound keeps the divisor above zero and skips pairs sharing a position: with
    // keys at 0, 0.5, 0.5 and 1, t = 0.5 picks the last pair at fraction 0.
    if (a.position <= t && t < b.position) {
      FoundA = dim[i];
      FoundB = dim[i + 1];
      FoundPer = (t - a.position) / (b.position - a.position);
      return;
    }
  }
  FoundA = dim.empty() ? Ref<TDim>() : dim.back();
  FoundB = FoundA;
  FoundPer = 1;
}

// Nothing is sorted here, so the text has to list its keys in ascending position for FindTwo to
// work.
void TTrack::FromString(StringView text) {
  std::vector<Ref<TDim>> keys;
  for (const String& piece : SplitToArray(text, u"|")) keys.push_back(DimFromString(piece));
  dim = std::move(keys);
}

String TTrack::ToString() const {
  String text;
  for (size_t i = 0; i < dim.size(); ++i) {
    if (i > 0) text += u'|';
    text += dim[i]->ToString();
  }
  return text;
}

// ---- Module functions

Ref<TTrack> TrackFromString(StringView text) {
  Ref<TTrack> track = New<TTrack>();
  track->FromString(text);
  return track;
}

Ref<TTrack> TrackFromDims(std::vector<Ref<TDim>> keys) {
  // Two keys both at 0 would leave no span to blend, and every t would give the second key. The
  // change is made on the caller's key itself.
  if (keys.size() == 2 && keys[1]->position == 0) keys[1]->position = 1;
  Ref<TTrack> track = New<TTrack>();
  track->dim = std::move(keys);
  return track;
}

// The x value alone decides whether a control point is used; cy1 and cy2 are ignored without it.
// The second point is handled last, so giving both ends with isBezier 2.
Ref<TTrack> CreateTrack(float x1, float y1, float x2, float y2, float cx1, float cy1, float cx2, float cy2) {
  Ref<TDim> first = CreateDim(x1, y1);
  Ref<TDim> second = CreateDim(x2, y2, 0, 0, 1);
  if (cx1 != kNoControlPoint) {
    first->x1 = cx1;
    first->y1 = cy1;
    first->isBezier = 1;
  }
  if (cx2 != kNoControlPoint) {
    first->x2 = cx2;
    first->y2 = cy2;
    first->isBezier = 2;
  }
  return TrackFromDims({first, second});
}

// Not a track without keys: it has two, both at (0, 0).
Ref<TTrack> CreateEmptyTrack() { return CreateTrack(0, 0, 0, 0); }

Ref<TTrack> CreateStillTrack(float x, float y) { return CreateTrack(x, y, x, y); }

bool SaveTracks(const std::vector<Ref<TTrack>>& tracks, StringView path) {
  Ref<TBlockFile> root = CreateBlock(path);
  // Null tracks are skipped, so those after them move up in the file's order.
  for (const Ref<TTrack>& track : tracks)
    if (track) CreateBlockEntry(root, u"Track")->AddEntry(track->ToString(), 0, BLOCK_STRING);
  return SaveBlockFile(root);
}

std::vector<Ref<TTrack>> LoadTracks(StringView path) {
  std::vector<Ref<TTrack>> tracks;
  for (const Ref<TBlockFile>& entry : GetChildEntries(LoadBlockFile(path), u""))
    tracks.push_back(TrackFromString(entry->GetString(0)));
  return tracks;
}

bool SaveTrackText(const Ref<TTrack>& track, StringView path) {
  const String text = track->ToString();
  std::string bytes;
  bytes.reserve(text.size());
  // Keeps the low byte of each character, which is enough for text within one-byte codes.
  for (char16_t c : text) bytes.push_back(static_cast<char>(c & 0xFF));
  return WriteFileAtomic(path, bytes);
}

Ref<TTrack> LoadTrackText(StringView path) {
  String text;
  // A failed read only warns; parsing still follows, so the caller receives a track object rather
  // than null.
  if (!LoadText(path, text)) WarningFileNotFound(path, u"");
  return TrackFromString(platform::Trim(text));
}
