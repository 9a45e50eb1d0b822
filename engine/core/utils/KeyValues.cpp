/*
 * Turns TDim, TTFR and TRGB keys into comma-separated text and back, and stores arrays of them in
 * block files. TextForm writes fields and FieldReader reads them purely by position, so each
 * class's FromString and ToString must list their fields in the same order. Saving puts each key's
 * text in an entry of its own; loading starts at ReadRoot and, except in LoadDimRectArray, fills a
 * new key from each entry's text. CountRotatedX and CountRotatedY share one scratch value, which
 * ties them to a call order.
 */
#include "engine/core/utils/KeyValues.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/utils/TextUtils.h"
#include "platform/Draw.h"
#include "platform/Files.h"

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Joins values with ",", optionally ending with one more.
class TextForm {
public:
  explicit TextForm(bool trailingComma) : trailing_(trailingComma) {}
  TextForm& Add(float value) { return Append(NumberToText(value)); }
  TextForm& Add(int value) { return Append(platform::IntToString(value)); }
  String Done() const { return trailing_ ? text_ + u',' : text_; }

private:
  TextForm& Append(const String& piece) {
    // The separator goes before every piece but the first, so the text never ends in a comma
    // unless Done adds one.
    if (count_++ > 0) text_ += u',';
    text_ += piece;
    return *this;
  }
  String text_;
  int count_ = 0;
  bool trailing_;
};

// Assigns the pieces in field order; fields beyond the pieces keep their values.
class FieldReader {
public:
  explicit FieldReader(StringView text) : pieces_(SplitToArray(text, u",")) {}
  FieldReader& Read(float& field) {
    // The position moves on even when the pieces have run out, so a chain may ask for more fields
    // than the text holds. Reading "5,6" into a TDim sets x and y and leaves w and all later
    // fields alone.
    if (next_ < pieces_.size()) field = KeyTextToFloat(pieces_[next_]);
    ++next_;
    return *this;
  }
  FieldReader& Read(int& field) {
    if (next_ < pieces_.size()) field = platform::ToInt(pieces_[next_]);
    ++next_;
    return *this;
  }

private:
  std::vector<String> pieces_;
  size_t next_ = 0;
};

// The radius and direction CountRotatedX leaves for CountRotatedY.
struct RotatedScratch {
  double radius = 0;
  double base = 0;  // degrees
};
// One instance serves every TDim, so a CountRotatedX on another object replaces the values a
// pending CountRotatedY would use.
RotatedScratch& Scratch() {
  static RotatedScratch scratch;
  return scratch;
}

}  // namespace

float KeyTextToFloat(StringView text) {
  const float value = platform::ToFloat(text);
  // An infinite result becomes the largest finite float of the same sign, which keeps infinities
  // out of the keys' later arithmetic. NaN is not infinite and passes through.
  if (std::isinf(value)) return std::copysign(std::numeric_limits<float>::max(), value);
  return value;
}

// ---- TDim

Ref<TDim> TDim::Copy() const { return New<TDim>(*this); }

void TDim::SetDataFromOtherDim(const Ref<TDim>& d) {
  const TDim& o = *d;
  x = o.x;
  y = o.y;
  w = o.w;
  h = o.h;
  x1 = o.x1;
  y1 = o.y1;
  x2 = o.x2;
  y2 = o.y2;
  position = o.position;
  isBezier = o.isBezier;
  isSplaszczenie = o.isSplaszczenie;
}

void TDim::SetData(float nx, float ny, float nw, float nh) {
  x = nx;
  y = ny;
  w = nw;
  h = nh;
}

void TDim::DrawDimRect() {
  CountCorners();
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  // A dim without size is a point; its four edges would have no length, so a one-unit square
  // stands in for them.
  if (w == 0 && h == 0) {
    platform::DrawRect(x1, y1, 1, 1);
    return;
  }
  platform::DrawLine(x1, y1, x2, y1);
  platform::DrawLine(x2, y1, x2, y2);
  platform::DrawLine(x2, y2, x1, y2);
  platform::DrawLine(x1, y2, x1, y1);
}

// Derives the opposite corners from position and size: x = 10, y = 20, w = 30, h = 5 gives (10,
// 20) and (40, 25). The results overwrite x1 to y2, which FromString and ToString also treat as
// key data, so calling this, or DrawDimRect, can change the text the dim gives afterwards.
void TDim::CountCorners() {
  x1 = x;
  y1 = y;
  x2 = x + w;
  y2 = y + h;
}

void TDim::FromString(StringView text) {
  FieldReader(text)
      .Read(x)
      .Read(y)
      .Read(w)
      .Read(h)
      .Read(x1)
      .Read(y1)
      .Read(x2)
      .Read(y2)
      .Read(position)
      .Read(isBezier)
      .Read(isSplaszczenie);
}

// Rotates the point (x, y) about the origin by angle degrees and returns the new x. It goes
// through polar form: (3, 4) has radius 5 and direction about 53.13 degrees, so an angle of 90
// gives 5 x cos(143.13) = -4. The radius and direction stay in the scratch for CountRotatedY.
float TDim::CountRotatedX(float angle) {
  RotatedScratch& s = Scratch();
  s.radius = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
  s.base = std::atan2(static_cast<double>(y), static_cast<double>(x)) / kDegToRad;
  return static_cast<float>(s.radius * std::cos((s.base + angle) * kDegToRad));
}

// Returns the y that belongs to the last CountRotatedX, so that call must come first, on the same
// dim and with the same angle. This object's own x and y are not read: after (3, 4) and an angle
// of 90 the result is 5 x sin(143.13) = 3.
float TDim::CountRotatedY(float angle) {
  const RotatedScratch& s = Scratch();
  return static_cast<float>(s.radius * std::sin((s.base + angle) * kDegToRad));
}

// Picks the shortest form that loses nothing: two fields when only x and y matter, four when there
// is also a size, otherwise all eleven with a closing comma. FromString leaves missing fields
// untouched, so a short form restores the same dim only when read into one whose remaining fields
// are 0.
String TDim::ToString() const {
  const bool noKeyData =
      x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0 && position == 0 && isBezier == 0 && isSplaszczenie == 0;
  if (noKeyData && w == 0 && h == 0) return TextForm(false).Add(x).Add(y).Done();
  if (noKeyData) return TextForm(false).Add(x).Add(y).Add(w).Add(h).Done();
  return TextForm(true)
      .Add(x)
      .Add(y)
      .Add(w)
      .Add(h)
      .Add(x1)
      .Add(y1)
      .Add(x2)
      .Add(y2)
      .Add(position)
      .Add(isBezier)
      .Add(isSplaszczenie)
      .Done();
}

// The parameter order differs from the text order: position comes before the x1 to y2 group here
// and after it in FromString.
Ref<TDim> CreateDim(float x, float y, float w, float h, float position, float x1, float y1, float x2,
                    float y2, int isBezier) {
  Ref<TDim> d = New<TDim>();
  d->SetData(x, y, w, h);
  d->position = position;
  d->x1 = x1;
  d->y1 = y1;
  d->x2 = x2;
  d->y2 = y2;
  d->isBezier = isBezier;
  return d;
}

Ref<TDim> DimFromString(StringView text) {
  Ref<TDim> d = New<TDim>();
  d->FromString(text);
  return d;
}

// Returns the corners in the order (x, y), then along w, then along h, then back along w. The
// third argument lands in w, so each point carries its number from 1 to 4 there: a 30 by 5 dim at
// (10, 20) gives (10, 20), (40, 20), (40, 25) and (10, 25).
std::vector<Ref<TDim>> DimCornerPoints(const Ref<TDim>& d) {
  const TDim& o = *d;
  return {CreateDim(o.x, o.y, 1, 0), CreateDim(o.x + o.w, o.y, 2, 0),
          CreateDim(o.x + o.w, o.y + o.h, 3, 0), CreateDim(o.x, o.y + o.h, 4, 0)};
}

// ---- TTFR

Ref<TTFR> TTFR::Copy() const { return New<TTFR>(*this); }

void TTFR::SetData(float nsx, float nsy, float nRotation, float nPosition) {
  sx = nsx;
  sy = nsy;
  Rotation = nRotation;
  Position = nPosition;
}

void TTFR::SetDataFromOtherTFR(const Ref<TTFR>& t) {
  const TTFR& o = *t;
  sx = o.sx;
  sy = o.sy;
  mx1 = o.mx1;
  my1 = o.my1;
  mx2 = o.mx2;
  my2 = o.my2;
  Rotation = o.Rotation;
  Position = o.Position;
}

// Reshapes a progress value t, meant to run from 0 to 1, by the curve that isSplaszczenie selects.
// Mode 0 is linear; 1 to 3 follow a sine over 90, 180 or 360 degrees, and 4 to 6 a cosine over the
// same spans. At t = 0.5 mode 1 gives sin 45 = 0.707, mode 2 peaks at 1 and mode 5 crosses 0.
float TTFR::GetSplatPer(float t) const {
  const double deg = static_cast<double>(t) * kDegToRad;
  switch (isSplaszczenie) {
    case 0: return t;
    case 1: return static_cast<float>(std::sin(deg * 90));
    case 2: return static_cast<float>(std::sin(deg * 180));
    case 3: return static_cast<float>(std::sin(deg * 360));
    case 4: return static_cast<float>(std::cos(deg * 90));
    case 5: return static_cast<float>(std::cos(deg * 180));
    case 6: return static_cast<float>(std::cos(deg * 360));
    // An unknown mode gives 0 for every t.
    default: return 0;
  }
}

void TTFR::FromString(StringView text) {
  FieldReader(text)
      .Read(sx)
      .Read(sy)
      .Read(Rotation)
      .Read(Position)
      .Read(isSplaszczenie)
      .Read(isBezier)
      .Read(mx1)
      .Read(my1)
      .Read(mx2)
      .Read(my2)
      .Read(mrot1)
      .Read(mrot2);
}

// Writes all twelve fields every time, with a closing comma; unlike TDim there is no short form.
String TTFR::ToString() const {
  return TextForm(true)
      .Add(sx)
      .Add(sy)
      .Add(Rotation)
      .Add(Position)
      .Add(isSplaszczenie)
      .Add(isBezier)
      .Add(mx1)
      .Add(my1)
      .Add(mx2)
      .Add(my2)
      .Add(mrot1)
      .Add(mrot2)
      .Done();
}

Ref<TTFR> CreateTFR(float sx, float sy, float Rotation, float Position, int isSplaszczenie,
                    int isBezier) {
  Ref<TTFR> t = New<TTFR>();
  t->SetData(sx, sy, Rotation, Position);
  t->isSplaszczenie = isSplaszczenie;
  t->isBezier = isBezier;
  return t;
}

Ref<TTFR> TFRFromString(StringView text) {
  Ref<TTFR> t = New<TTFR>();
  t->FromString(text);
  return t;
}

String TFRToString(const Ref<TTFR>& t) { return t->ToString(); }

// ---- TRGB

Ref<TRGB> TRGB::Copy() const { return New<TRGB>(*this); }

void TRGB::SetData(int nr, int ng, int nb, float na, float nposition, int nIndex) {
  r = nr;
  g = ng;
  b = nb;
  a = na;
  position = nposition;
  Index = nIndex;
}

void TRGB::SetDataFromOtherRGB(const Ref<TRGB>& c) {
  const TRGB& o = *c;
  SetData(o.r, o.g, o.b, o.a, o.position, o.Index);
}

void TRGB::FromString(StringView text) {
  // A text such as "255,128,0" sets only the three channels, and a, position and Index keep the
  // values they had.
  FieldReader(text).Read(r).Read(g).Read(b).Read(a).Read(position).Read(Index);
}

String TRGB::ToString() const {
  return TextForm(false).Add(r).Add(g).Add(b).Add(a).Add(position).Add(Index).Done();
}

Ref<TRGB> CreateRGB(int r, int g, int b, float a, float position, int Index) {
  Ref<TRGB> c = New<TRGB>();
  c->SetData(r, g, b, a, position, Index);
  return c;
}

Ref<TRGB> RGBFromString(StringView text) {
  Ref<TRGB> c = New<TRGB>();
  c->FromString(text);
  return c;
}

String RGBToString(const Ref<TRGB>& c) { return c->ToString(); }

// ---- Key arrays as block files

namespace {

// The file's root; Null when it cannot be read. Loading directly would warn on its own, and a
// missing key file is the caller's error to report.
Ref<TBlockFile> ReadRoot(StringView path) {
  const String resolved = ResolvedPath(path);
  String text;
  if (!platform::LoadText(resolved, text)) return nullptr;
  return ParseBlockText(text, resolved);
}

// A key from each entry's first value.
template <typename Key>
std::vector<Ref<Key>> KeysOfEntries(const Ref<TBlockFile>& node) {
  std::vector<Ref<Key>> keys;
  for (const Ref<TBlockFile>& entry : GetChildEntries(node, u"")) {
    Ref<Key> key = New<Key>();
    // The whole key is a single string value with its commas inside, so only value 0 of the entry
    // is read.
    key->FromString(entry->GetString(0));
    keys.push_back(key);
  }
  return keys;
}

template <typename Key>
void AddKeyEntries(const Ref<TBlockFile>& node, StringView entryName, const std::vector<Ref<Key>>& keys) {
  // Entries follow the vector's order, and each key must be non-null because its ToString is
  // called directly.
  for (const Ref<Key>& key : keys) BlockSetString(node, entryName, key->ToString(), 0, true);
}

// A file of one entry per key.
template <typename Key>
bool SaveKeyArray(const std::vector<Ref<Key>>& keys, StringView entryName, StringView path) {
  // SaveBlockFile receives only the root, so the path has to be given to the block here.
  Ref<TBlockFile> root = CreateBlock(path);
  AddKeyEntries(root, entryName, keys);
  return SaveBlockFile(root);
}

// The keys of a file of one entry per key; a missing file is reported.
template <typename Key>
std::vector<Ref<Key>> LoadKeyArray(StringView path) {
  Ref<TBlockFile> root = ReadRoot(path);
  // The caller gets an empty vector both here and for a file without entries; only the error
  // report tells the two apart.
  if (!root) {
    ErrorFileNotFound(path, u"");
    return {};
  }
  return KeysOfEntries<Key>(root);
}

}  // namespace

bool SaveDimArrayList(const std::vector<DimArray>& arrays, StringView path) {
  Ref<TBlockFile> root = CreateBlock(path);
  // Each array gets its own block, even an empty one, so the arrays after it keep their place in
  // the tree.
  for (const DimArray& dims : arrays) AddKeyEntries(CreateBlock(u"DimArray", root), u"Dim", dims);
  return SaveBlockFile(root);
}

bool SaveDimArray(const DimArray& dims, StringView path) { return SaveKeyArray(dims, u"Dim", path); }

std::vector<DimArray> LoadDimArrayList(StringView path) {
  std::vector<DimArray> arrays;
  Ref<TBlockFile> root = ReadRoot(path);
  // Unlike LoadKeyArray, an unreadable file gives an empty list here without any report.
  if (!root) return arrays;
  for (const Ref<TBlockFile>& block : GetChildBlocks(root, u"DIMARRAY")) arrays.push_back(KeysOfEntries<TDim>(block));
  return arrays;
}

DimArray LoadDimArray(StringView path) { return LoadKeyArray<TDim>(path); }

// Reads x, y, w and h as four separate integer values of each entry, not as one comma-separated
// text, so the layout differs from the one SaveDimArray writes. An unreadable file gives an empty
// array without a report.
DimArray LoadDimRectArray(StringView path) {
  DimArray dims;
  Ref<TBlockFile> root = ReadRoot(path);
  if (!root) return dims;
  for (const Ref<TBlockFile>& entry : GetChildEntries(root, u"")) {
    dims.push_back(CreateDim(static_cast<float>(entry->GetInt(0)), static_cast<float>(entry->GetInt(1)),
                             static_cast<float>(entry->GetInt(2)), static_cast<float>(entry->GetInt(3))));
  }
  return dims;
}

bool SaveTFRArray(const std::vector<Ref<TTFR>>& keys, StringView path) { return SaveKeyArray(keys, u"TFR", path); }

bool SaveRGBArray(const std::vector<Ref<TRGB>>& keys, StringView path) { return SaveKeyArray(keys, u"RGB", path); }

std::vector<Ref<TRGB>> LoadRGBArray(StringView path) { return LoadKeyArray<TRGB>(path); }
