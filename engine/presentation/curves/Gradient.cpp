/*
 * Blends colours between positioned keys and gives the results as colours, pixmaps, images or
 * strips drawn on screen. Sampling goes through PutRGB, which has FindTwo leave the neighbouring
 * keys and the fraction in members, so even reading a colour changes the gradient's state. FindTwo
 * needs ascending keys: PutIn, SplitIn and DeleteRGB sort, while text and ready-made key lists are
 * taken in the order given. Every gradient also enters a shared library of plain pointers when
 * constructed and leaves it in Free or its destructor. SetupEditor rebuilds that library from a
 * file or from presets and holds the references that keep its gradients alive.
 */
#include "engine/presentation/curves/Gradient.h"

#include <algorithm>
#include <tuple>

#include "engine/core/datafiles/Folders.h"
#include "engine/core/utils/Helpers.h"
#include "engine/core/utils/TextUtils.h"
#include "engine/core/utils/Maths.h"
#include "engine/presentation/curves/CurveText.h"
#include "engine/presentation/curves/Transform.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "platform/Random.h"

using namespace platform;

QT_REGISTER_CLASS(TGradient, Object) {
  c.Field("rgb", &TGradient::rgb, "TRGB");
  c.Field("Position", &TGradient::Position);
  c.Field("MiniImg", &TGradient::MiniImg);
}

namespace {

String GradientsFile() { return EditorFolder + u"Gradients.txt"; }

// Never destroyed: gradients held by other static objects may outlive any ordinary static.
std::vector<TGradient*>& Library() {
  static auto* library = new std::vector<TGradient*>();
  return *library;
}

// The gradients the editor set up, kept alive while it runs.
std::vector<Ref<TGradient>>& EditorKept() {
  static auto* kept = new std::vector<Ref<TGradient>>();
  return *kept;
}

void Unlist(TGradient* g) {
  std::vector<TGradient*>& library = Library();
  // Gradients made last tend to go first.
  for (auto it = library.rbegin(); it != library.rend(); ++it) {
    if (*it != g) continue;
    // A reverse iterator's base lies one element further on, so the next iterator's base is the
    // one that points at g.
    library.erase(std::next(it).base());
    return;
  }
}

// Each key is red, green, blue, alpha, position. Keys must be listed in ascending position, since
// nothing sorts them on the way to CreateGradient.
Ref<TGradient> Preset(std::initializer_list<std::tuple<int, int, int, float, float>> keys) {
  std::vector<Ref<TRGB>> rgb;
  for (const auto& [r, g, b, a, p] : keys) rgb.push_back(CreateRGB(r, g, b, a, p));
  return CreateGradient(std::move(rgb));
}

void CheckerSquares(float x, float y, int rows, int cols, float w, float h) {
  // These settings are not restored, so they and the last square's colour stay in force for
  // whatever draws next.
  SetScale(1, 1);
  SetRotation(0);
  SetBlend(kAlphaBlend);
  SetAlpha(1);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      // Equal parity is white: row 0, column 0 is white and row 0, column 1 grey.
      if (row % 2 == col % 2)
        SetColor(255, 255, 255);
      else
        SetColor(150, 150, 150);
      DrawRect(x + w * static_cast<float>(col), y + h * static_cast<float>(row), w, h);
    }
  }
}

void DrawColourAt(const Ref<TGradient>& g, const Ref<TRGB>& colour, float t, float x, float y, float h) {
  // The caller passes one colour object for the whole strip, so no column allocates its own.
  g->PutRGB(colour, t);
  SetColor(colour->r, colour->g, colour->b);
  SetAlpha(colour->a);
  DrawRect(x, y, 1, h);
}

}  // namespace

TGradient::TGradient() {
  // The library holds a plain pointer, not a reference, so being listed does not keep a gradient
  // alive and the destructor has to take it out.
  Library().push_back(this);
  listed_ = true;
}

TGradient::~TGradient() {
  // Free or SetupEditor may already have unlisted this gradient; the flag then spares a pointless
  // search.
  if (listed_) Unlist(this);
}

std::vector<Ref<TGradient>> TGradient::EditorGradients() {
  std::vector<Ref<TGradient>> out;
  out.reserve(Library().size());
  // A gradient whose last reference is going away is on its way out of the library.
  for (TGradient* g : Library())
    if (g->RefCount() > 0) out.push_back(RefTo(g));
  return out;
}

// Counts every listed gradient, including one with no references, which EditorGradients leaves
// out.
size_t TGradient::EditorGradientCount() { return Library().size(); }

void TGradient::SetupEditor() {
  std::vector<Ref<TGradient>> kept;
  if (FileType(GradientsFile()) == FILETYPE_FILE)
    kept = LoadGradients(GradientsFile());
  else
    kept = {GradientWhiteToBlack(), GradientRedToBlue(), GradientFadingRainbow(), GradientWhiteFadeIn(),
            GradientWhiteFadeOut()};
  // Loading or building the new set has already listed it through the constructor, among all the
  // others. The flags are cleared while the library can still be walked; after that only the kept
  // gradients are listed again, in their own order. A gradient left out lives on unlisted, and its
  // destructor skips the library.
  for (TGradient* g : Library()) g->listed_ = false;
  Library().clear();
  for (const Ref<TGradient>& g : kept) {
    Library().push_back(g.Get());
    g->listed_ = true;
  }
  // This comes last: releasing the previous set may destroy its gradients, whose flags are already
  // cleared, so the new library is not touched.
  EditorKept() = std::move(kept);
}

// Writes every live listed gradient, so those created after SetupEditor are saved along with the
// kept ones.
void TGradient::SaveAllGradients() { SaveGradients(EditorGradients(), GradientsFile()); }

// The image is a snapshot; later changes to the keys show only after another call.
void TGradient::CreateMyImage() { MiniImg = GradientImage(RefTo(this)); }

void TGradient::Free() {
  rgb.clear();
  if (listed_) Unlist(this);
  // Without this the destructor would search the library again.
  listed_ = false;
}

Ref<TGradient> TGradient::Copy() const {
  // The copy gets its own keys and its own library entry, but no MiniImg.
  Ref<TGradient> copy = New<TGradient>();
  copy->rgb.reserve(rgb.size());
  for (const Ref<TRGB>& c : rgb) copy->rgb.push_back(c->Copy());
  return copy;
}

void TGradient::CopyFrom(const Ref<TGradient>& g) {
  // The new keys are gathered before rgb is replaced, so g may be this same gradient.
  std::vector<Ref<TRGB>> keys;
  keys.reserve(g->rgb.size());
  for (const Ref<TRGB>& c : g->rgb) keys.push_back(c->Copy());
  rgb = std::move(keys);
}

int TGradient::GetIndex(const Ref<TRGB>& c) const {
  for (size_t i = 0; i < rgb.size(); ++i)
    if (rgb[i].Get() == c.Get()) return static_cast<int>(i);
  // An unlisted key also answers 0, so the result alone does not tell it from the first key.
  return 0;
}

Ref<TRGB> TGradient::GetRGB(float t) {
  Ref<TRGB> out = New<TRGB>();
  PutRGB(out, t);
  return out;
}

void TGradient::PutToVar(int& r, int& g, int& b, float& a, float t) {
  if (!Scratch) Scratch = New<TRGB>();
  // The caller's values go in first because PutRGB writes nothing when there are no keys.
  Scratch->SetData(r, g, b, a, Scratch->position, Scratch->Index);
  PutRGB(Scratch, t);
  r = Scratch->r;
  g = Scratch->g;
  b = Scratch->b;
  a = Scratch->a;
}

void TGradient::PutSolidToVar(int& r, int& g, int& b, float& a, float t) {
  if (rgb.empty()) return;
  // No blending: the left key's colour holds until the next key. With keys at 0, 0.5 and 1, a t of
  // 0.4 gives the colour at 0.
  FindTwo(t);
  r = FoundA->r;
  g = FoundA->g;
  b = FoundA->b;
  a = FoundA->a;
}

void TGradient::PutRGB(const Ref<TRGB>& out, float t) {
  if (rgb.empty()) return;
  if (rgb.size() == 1) {
    out->SetDataFromOtherRGB(rgb[0]);
    return;
  }
  FindTwo(t);
  TRGB& o = *out;
  // The output may itself be a key or a reused scratch colour, so its place and index are put back
  // after the blend.
  const float keepPosition = o.position;
  const int keepIndex = o.Index;
  LerpRGBInto(out, FoundA, FoundB, FoundPer);
  o.position = keepPosition;
  o.Index = keepIndex;
}

void TGradient::DeleteRGB(const Ref<TRGB>& c) {
  // Exactly two keys are left as they are, so there is still a pair to blend between.
  if (rgb.size() == 2) return;
  // Keys match by identity; another key of the same colour and position is not removed.
  auto it = std::find_if(rgb.begin(), rgb.end(), [&](const Ref<TRGB>& k) { return k.Get() == c.Get(); });
  if (it == rgb.end()) return;
  std::vector<Ref<TRGB>> keys = rgb;
  keys.erase(keys.begin() + (it - rgb.begin()));
  rgb = std::move(keys);
  Sort();
}

void TGradient::PutIn(const Ref<TRGB>& c) {
  std::vector<Ref<TRGB>> keys = rgb;
  keys.push_back(c);
  rgb = std::move(keys);
  Sort();
}

Ref<TRGB> TGradient::SplitIn(float t) {
  Ref<TRGB> c = GetRGB(t);
  // PutRGB keeps the output's old position, so t must be set here, before PutIn sorts by it.
  c->position = t;
  PutIn(c);
  return c;
}

void TGradient::Sort() {
  std::vector<Ref<TRGB>> keys = rgb;
  SortKeys(keys, GradientSortFunction);
  rgb = std::move(keys);
}

int TGradient::GradientSortFunction(const Ref<TRGB>& a, const Ref<TRGB>& b) {
  return PositionOrder(a->position, b->position);
}

void TGradient::FindTwo(float t) {
  for (size_t i = 0; i + 1 < rgb.size(); ++i) {
    const TRGB& a = *rgb[i];
    const TRGB& b = *rgb[i + 1];
    // The right end is exclusive, so two keys at one position never match and the division cannot
    // be by zero. Keys at 0.25 and 0.75 with t 0.5 give FoundPer 0.5. A t before the first key, at
    // or past the last, or NaN falls through to the last key.
    if (a.position <= t && t < b.position) {
      FoundA = rgb[i];
      FoundB = rgb[i + 1];
      FoundPer = (t - a.position) / (b.position - a.position);
      return;
    }
  }
  FoundA = rgb.empty() ? Ref<TRGB>() : rgb.back();
  FoundB = FoundA;
  FoundPer = 1;
}

void TGradient::FromString(StringView text) {
  std::vector<Ref<TRGB>> keys;
  for (const String& piece : SplitToArray(text, u"#")) keys.push_back(RGBFromString(piece));
  rgb = std::move(keys);
}

String TGradient::ToString() const {
  String text;
  for (size_t i = 0; i < rgb.size(); ++i) {
    // The separator goes only between keys, so the text does not end in an empty piece.
    if (i > 0) text += u'#';
    text += rgb[i]->ToString();
  }
  return text;
}

// ---- Module functions

Ref<TGradient> CreateGradient(std::vector<Ref<TRGB>> keys) {
  Ref<TGradient> g = New<TGradient>();
  // The keys are taken over unsorted and shared with whoever else holds them.
  g->rgb = std::move(keys);
  return g;
}

Ref<TGradient> GradientFromString(StringView text) {
  Ref<TGradient> g = New<TGradient>();
  g->FromString(text);
  return g;
}

String GradientToString(const Ref<TGradient>& g) { return g->ToString(); }

bool SaveGradients(const std::vector<Ref<TGradient>>& gradients, StringView path) {
  std::vector<String> lines;
  // Null entries are skipped, so line numbers need not match indexes in the list.
  for (const Ref<TGradient>& g : gradients)
    if (g) lines.push_back(g->ToString());
  return SaveCurveLines(lines, path);
}

std::vector<Ref<TGradient>> LoadGradients(StringView path) {
  std::vector<Ref<TGradient>> gradients;
  for (const String& line : ReadCurveLines(path)) gradients.push_back(GradientFromString(line));
  return gradients;
}

// Repeats are kept: keys at 0, 1 and at 0, 0.5, 1 give 0, 0, 0.5, 1, 1.
std::vector<float> GradientKeyPositions(const Ref<TGradient>& g1, const Ref<TGradient>& g2) {
  std::vector<float> positions;
  for (const Ref<TRGB>& c : g1->rgb) positions.push_back(c->position);
  for (const Ref<TRGB>& c : g2->rgb) positions.push_back(c->position);
  // A NaN position would break the sort's order; it goes last.
  std::stable_sort(positions.begin(), positions.end(), [](float a, float b) {
    if (a != a) return false;
    if (b != b) return true;
    return a < b;
  });
  return positions;
}

Ref<TGradient> MixGradientsRandomly(const Ref<TGradient>& g1, const Ref<TGradient>& g2) {
  std::vector<Ref<TRGB>> keys;
  for (float p : GradientKeyPositions(g1, g2)) {
    // Each position draws its own random weight, so the mix varies along the gradient. A position
    // found in both gradients yields two keys with separate weights. The positions arrive sorted,
    // so the keys need no Sort.
    Ref<TRGB> key = LerpRGB(GradientColor(g1, p), GradientColor(g2, p), Rnd(0, 1));
    key->position = p;
    keys.push_back(key);
  }
  return CreateGradient(std::move(keys));
}

Pixmap GradientPixmap(const Ref<TGradient>& g) {
  Pixmap pixmap(100, 1);
  Ref<TRGB> colour = New<TRGB>();
  for (int x = 0; x < 100; ++x) {
    // Samples run from 0.01 to 1, so the last pixel shows the last key and position 0 itself is
    // not sampled.
    g->PutRGB(colour, static_cast<float>(x + 1) / 100.0f);
    pixmap.At(x, 0) = RGBToARGB(colour);
  }
  return pixmap;
}

Ref<TAppImage> GradientImage(const Ref<TGradient>& g) {
  Ref<TAppTexture> texture = New<TAppTexture>();
  texture->Img = Image::Create(GradientPixmap(g));
  texture->isLoaded = 1;
  Ref<TAppImage> image = texture->CreateSingle();
  image->OnLoad();
  return image;
}

Pixmap CreateAlphaRampPixmap() {
  Pixmap pixmap(1, 256);
  Ref<TRGB> white = CreateRGB(255, 255, 255);
  for (int i = 0; i < 256; ++i) {
    // Row 0 is opaque and row 255 fully clear; row 51 has alpha 0.8.
    white->a = 1.0f - static_cast<float>(i) / 255.0f;
    pixmap.At(0, i) = RGBToARGB(white);
  }
  return pixmap;
}

void DrawGradientStrip(const Ref<TGradient>& g, float x, float y, float h) {
  if (!g) return;
  Ref<TRGB> colour = New<TRGB>();
  // The column's place comes from the same running sum as its colour, so float rounding moves both
  // together.
  for (float t = 0; t <= 1; t += 0.01f) DrawColourAt(g, colour, t, x + t * 100, y, h);
}

void DrawGradientStrip400(const Ref<TGradient>& g, float x, float y, float h) {
  if (!g) return;
  Ref<TRGB> colour = New<TRGB>();
  // Dividing by 399 puts the first column exactly at 0 and the last, number 399, exactly at 1.
  for (int i = 0; i < 400; ++i)
    DrawColourAt(g, colour, static_cast<float>(i) / 399.0f, x + static_cast<float>(i), y, h);
}

// 20 columns of 5 make it 100 wide, the span of DrawGradientStrip.
void DrawCheckerSmall(float x, float y) { CheckerSquares(x, y, 4, 20, 5, 5); }

// 25 columns of 16 make it 400 wide, matching DrawGradientStrip400.
void DrawCheckerLarge(float x, float y) { CheckerSquares(x, y, 4, 25, 16, 16); }

void DrawCheckerStrip(float x, float y, float h) {
  // The integer division keeps both rows at whole heights: an h of 25 gives two rows of 12, one
  // unit short of h.
  const float half = static_cast<float>(FloatToInt(h) / 2);
  CheckerSquares(x, y, 2, 5, 20, half);
}

void GradientColorInto(const Ref<TRGB>& out, const Ref<TGradient>& gradient, float position) {
  gradient->PutRGB(out, position);
}

Ref<TRGB> GradientColor(const Ref<TGradient>& gradient, float position) {
  Ref<TRGB> out = New<TRGB>();
  GradientColorInto(out, gradient, position);
  return out;
}

Ref<TGradient> GradientWhiteFadeIn() { return Preset({{255, 255, 255, 0, 0}, {255, 255, 255, 1, 1}}); }

Ref<TGradient> GradientWhiteFadeOut() { return Preset({{255, 255, 255, 1, 0}, {255, 255, 255, 0, 1}}); }

Ref<TGradient> GradientWhiteToClearBlack() { return Preset({{255, 255, 255, 1, 0}, {0, 0, 0, 0, 1}}); }

Ref<TGradient> GradientWhiteToBlack() { return Preset({{255, 255, 255, 1, 0}, {0, 0, 0, 1, 1}}); }

Ref<TGradient> GradientRedToBlue() { return Preset({{255, 0, 0, 1, 0}, {0, 0, 255, 1, 1}}); }

Ref<TGradient> GradientFadingRainbow() {
  return Preset({{255, 255, 255, 1, 0},
                 {255, 255, 0, 0.9f, 0.15f},
                 {0, 255, 0, 0.9f, 0.3f},
                 {255, 0, 0, 0.8f, 0.45f},
                 {255, 0, 255, 0.8f, 0.6f},
                 {0, 255, 255, 0.6f, 0.75f},
                 {0, 0, 255, 0.6f, 0.9f},
                 {0, 0, 0, 0.4f, 1}});
}

Ref<TGradient> GradientFourColours() {
  return Preset({{255, 0, 0, 0.5f, 0}, {0, 255, 0, 0.25f, 0.33f}, {255, 255, 0, 0.75f, 0.66f}, {0, 0, 255, 1, 1}});
}

// Nine keys stand an even eighth apart, with black at both ends.
Ref<TGradient> GradientEightColours() {
  return Preset({{0, 0, 0, 1, 0},
                 {255, 0, 0, 1, 0.125f},
                 {0, 255, 0, 1, 0.25f},
                 {0, 0, 255, 1, 0.375f},
                 {255, 0, 255, 1, 0.5f},
                 {0, 255, 255, 1, 0.625f},
                 {255, 255, 0, 1, 0.75f},
                 {255, 255, 255, 1, 0.875f},
                 {0, 0, 0, 1, 1}});
}

// The first key sits at 0.15, so FindTwo answers any lower position with the last key. Both are
// the same red, so no seam shows there; changing one means changing the other.
Ref<TGradient> GradientRainbow() {
  return Preset({{255, 0, 0, 1, 0.15f},
                 {0, 255, 0, 1, 0.3f},
                 {0, 0, 255, 1, 0.45f},
                 {255, 0, 255, 1, 0.6f},
                 {0, 255, 255, 1, 0.75f},
                 {255, 255, 0, 1, 0.9f},
                 {255, 0, 0, 1, 1}});
}
