/*
 * Holds the text styles and colour formats for the whole program and draws and measures text with
 * them. LoadClasses reads style blocks into the registry, GetClass finds them by name, and
 * SetTextClass makes one current for the DrawClassText and ClassTextWidth families. A styled draw
 * goes in layers: DrawBeneath saves the drawing state and lays down shadow and outline, the caller
 * draws the fill, and PopData puts the state back. The saved state is a single shared slot, so one
 * styled draw must end before the next begins. Formats are a separate list that only replaces the
 * fill colour of tagged words.
 */
#include "engine/presentation/text/TextClass.h"

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/presentation/media/AppImage.h"
#include "platform/Draw.h"
#include "platform/Files.h"

using platform::S;

QT_REGISTER_CLASS(TClass, Object) { c.Field("Name", &TClass::Name); }

QT_REGISTER_CLASS(TTextClass, TClass) {
  c.Field("Font", &TTextClass::Font);
  c.Field("Color", &TTextClass::Color, "TRGB");
  c.Field("Outline", &TTextClass::Outline, "TRGB");
  c.Field("Shadow", &TTextClass::Shadow, "TDim");
}

QT_REGISTER_CLASS(ClassManager, Object) {}

QT_REGISTER_CLASS(TAppTextFormat, Object) {
  c.Field("Tag", &TAppTextFormat::Tag);
  c.Field("rgb", &TAppTextFormat::rgb, "TRGB");
}

namespace {

// The current style is held apart from the list, so it need not be registered: SetTextClass
// accepts a style built in code just as well.
struct Registry {
  std::vector<Ref<TClass>> list;
  Ref<TTextClass> current;
};
// A local static is built on the first call, so the registry is ready even for code that runs
// during static initialisation.
Registry& State() {
  static Registry registry;
  return registry;
}

// What PushData saved.
struct SavedDrawing {
  // One slot, not a stack: a second PushData before PopData overwrites the first. PopData does not
  // empty it, so one push can be followed by several pops, which DrawBeneath relies on.
  float alpha = 1;
  int r = 255, g = 255, b = 255;
};
SavedDrawing g_saved;

// An entry's values joined as one text: key values are written quoted, as one value, but a colour
// written bare reads the same.
String EntryText(const Ref<TBlockFile>& entry) {
  // The values 255, 0 and 0 become "255,0,0", the same text that a single quoted value "255,0,0"
  // gives. An entry without values gives an empty text.
  String text;
  for (size_t i = 0; i < entry->Value.size(); ++i) {
    if (i) text += u",";
    text += entry->Value[i];
  }
  return text;
}

// Four copies shifted one unit along the diagonals; the fill drawn later at (x, y) covers their
// middle and leaves a rim.
void DrawOutlineAround(StringView text, float x, float y) {
  platform::DrawText(text, x - 1, y - 1);
  platform::DrawText(text, x + 1, y - 1);
  platform::DrawText(text, x - 1, y + 1);
  platform::DrawText(text, x + 1, y + 1);
}

// Saves the drawing state, draws the style's shadow and outline of the text and sets its fill
// colour; the caller draws the fill and puts the state back.
void DrawBeneath(const TTextClass& style, StringView text, float x, float y) {
  TTextClass::PushData();
  // Every layer multiplies its factor by this saved alpha, not by the one last set, so the factors
  // do not pile up. A caller's alpha of 0.8 and a shadow w of 0.5 draw the shadow at 0.4.
  const float alpha = g_saved.alpha;
  SetAppFont(style.Font);
  if (const Ref<TDim>& shadow = style.Shadow) {
    platform::SetAlpha(shadow->w * alpha);
    platform::SetColor(0, 0, 0);
    platform::SetBlend(platform::kAlphaBlend);
    platform::DrawText(text, x + shadow->x, y + shadow->y);
    // Puts back the caller's colour and alpha, so that without an outline or a fill colour the
    // text itself is not drawn in the shadow's black.
    TTextClass::PopData();
  }
  if (const Ref<TRGB>& outline = style.Outline) {
    platform::SetAlpha(outline->a * alpha);
    platform::SetColor(outline->r, outline->g, outline->b);
    DrawOutlineAround(text, x, y);
    TTextClass::PopData();
  }
  if (const Ref<TRGB>& color = style.Color) {
    platform::SetColor(color->r, color->g, color->b);
    platform::SetAlpha(alpha * color->a);
  }
}

}  // namespace

// ---- TTextClass

Ref<TClass> TTextClass::Copy() const {
  Ref<TTextClass> copy = New<TTextClass>();
  copy->Font = Font;
  if (Color) copy->Color = Color->Copy();
  if (Outline) copy->Outline = Outline->Copy();
  if (Shadow) copy->Shadow = Shadow->Copy();
  return copy;
}

// Parts that are Null write no entry, so loading the block into a new style leaves them Null
// again. The font is stored as a portable path, which Load expands.
void TTextClass::Save(const Ref<TBlockFile>& block) {
  BlockSetString(block, u"name", Name);
  if (Font) {
    BlockSetString(block, u"Font", MakePortablePath(Font->url));
    BlockSetInt(block, u"Size", Font->Size);
  }
  if (Color) BlockSetString(block, u"Color", Color->ToString());
  if (Outline) BlockSetString(block, u"Outline", Outline->ToString());
  if (Shadow) BlockSetString(block, u"Shadow", Shadow->ToString());
}

void TTextClass::Load(const Ref<TBlockFile>& block) {
  Name = BlockGetString(block, u"name");
  if (Ref<TBlockFile> font = block->isBlock(u"Font"))
    Font = GetAppFont(ExpandPath(font->GetString(0)), BlockGetInt(block, u"size"));
  if (Ref<TBlockFile> e = block->isBlock(u"Color")) Color = RGBFromString(EntryText(e));
  if (Ref<TBlockFile> e = block->isBlock(u"Outline")) Outline = RGBFromString(EntryText(e));
  if (Ref<TBlockFile> e = block->isBlock(u"Shadow")) Shadow = DimFromString(EntryText(e));
}

void TTextClass::SetFontData(StringView path, int size) { Font = GetAppFont(path, size); }

void TTextClass::DrawTextXY(StringView text, float x, float y, const Ref<TAppTextFormat>& format) {
  DrawBeneath(*this, text, x, y);
  // Has to come after DrawBeneath, which sets the style's fill colour. Only red, green and blue
  // are replaced; the alpha stays the style's, and the alpha of the format's colour is not used.
  if (format && format->rgb) platform::SetColor(format->rgb->r, format->rgb->g, format->rgb->b);
  platform::DrawText(text, x, y);
  PopData();
}

void TTextClass::DrawTextXYSpecialChar(StringView text, float x, float y, const Ref<TAppTextFormat>& format) {
  DrawBeneath(*this, text, x, y);
  if (!format || !format->rgb) {
    platform::DrawText(text, x, y);
  } else if (!text.empty()) {
    int r, g, b;
    // Reads the colour DrawBeneath left, the style's fill or else the caller's, for the last
    // character. With a red format, "Gold," is drawn as a red "Gold" and then the comma in this
    // colour, shifted by the width of "Gold". The check for empty text above keeps size() - 1 from
    // wrapping round.
    platform::GetColor(r, g, b);
    const StringView head = text.substr(0, text.size() - 1);
    platform::SetColor(format->rgb->r, format->rgb->g, format->rgb->b);
    platform::DrawText(head, x, y);
    platform::SetColor(r, g, b);
    platform::DrawText(text.substr(text.size() - 1), x + static_cast<float>(platform::TextWidth(head)), y);
  }
  PopData();
}

void TTextClass::PushData() {
  g_saved.alpha = platform::GetAlpha();
  platform::GetColor(g_saved.r, g_saved.g, g_saved.b);
}

void TTextClass::PopData() {
  platform::SetAlpha(g_saved.alpha);
  platform::SetColor(g_saved.r, g_saved.g, g_saved.b);
}

Ref<TTextClass> CreateTextClass(const Ref<TAppFont>& font, const Ref<TRGB>& color, const Ref<TRGB>& outline,
                                const Ref<TDim>& shadow) {
  // The parts are taken over without copying, so styles built from the same colour object share
  // it, and a change to it shows in all of them.
  Ref<TTextClass> style = New<TTextClass>();
  style->Font = font;
  style->Color = color;
  style->Outline = outline;
  style->Shadow = shadow;
  return style;
}

std::vector<Ref<TTextClass>> CreateTextClassArray(int n) {
  std::vector<Ref<TTextClass>> styles;
  for (int i = 0; i < n; ++i) styles.push_back(New<TTextClass>());
  return styles;
}

Ref<TTextClass> CreatePlainTextClass() { return New<TTextClass>(); }

// ---- ClassManager

void ClassManager::AddClass(const Ref<TClass>& style) { State().list.push_back(style); }

Ref<TClass> ClassManager::GetClass(StringView name) {
  // Searches in the order of adding, so of two styles with the same name the earlier one is found.
  // The later one stays in the list and is still saved.
  for (const Ref<TClass>& style : State().list)
    if (style->Name == name) return style;
  return nullptr;
}

Ref<TTextClass> ClassManager::GetTextClass(StringView name) { return Cast<TTextClass>(GetClass(name)); }

void ClassManager::SaveClasses() {
  Ref<TBlockFile> root = CreateBlock(AppDataFolder + u"Classes.txt");
  // The block is named by GetType, which is "TextClass" for text styles, the name LoadClasses asks
  // for.
  for (const Ref<TClass>& style : State().list) style->Save(CreateBlock(style->GetType(), root));
  SaveBlockFile(root);
}

void ClassManager::LoadClasses() {
  const String path = AppDataFolder + u"Classes.txt";
  if (platform::FileType(path) != platform::FILETYPE_FILE) {
    ErrorFileNotFound(path, u"");
    return;
  }
  // Loading a second time does not replace styles: the new ones go behind the old, and GetClass
  // keeps finding the old ones. ResetState first gives a fresh start.
  LoadTextClassBlocks(GetChildBlocks(LoadBlockFile(path), u"TextClass"));
}

void ClassManager::LoadTextClassBlocks(const std::vector<Ref<TBlockFile>>& blocks) {
  DefaultTextClass = CreatePlainTextClass();
  int number = 0;
  for (const Ref<TBlockFile>& block : blocks) {
    // Counts skipped blocks too, so the warning gives the block's place in the list, starting at
    // 1: a nameless third block is reported as 3.
    ++number;
    Ref<TTextClass> style = New<TTextClass>();
    style->Load(block);
    // A style is only ever found by its name.
    if (style->Name.empty()) {
      AppWarning(S("Text class ") + platform::IntToString(number) + S(" has no name and was skipped!"));
      continue;
    }
    AddClass(style);
  }
}

void ClassManager::SetTextClass(const Ref<TTextClass>& style) { State().current = style; }

Ref<TTextClass> ClassManager::CurrentTextClass() { return State().current; }

const std::vector<Ref<TClass>>& ClassManager::Classes() { return State().list; }

void ClassManager::ResetState() {
  // Clears the list and the current style together; the colour formats are not part of the
  // registry and stay.
  State() = Registry();
  DefaultTextClass = nullptr;
}

// ---- Drawing and measuring in the current style

void DrawClassText(StringView text, float x, float y, const Ref<TAppTextFormat>& format) {
  if (const Ref<TTextClass>& style = State().current)
    style->DrawTextXY(text, x, y, format);
  else
    platform::DrawText(text, x, y);
}

void DrawClassTextSpecial(StringView text, float x, float y, const Ref<TAppTextFormat>& format) {
  if (const Ref<TTextClass>& style = State().current)
    style->DrawTextXYSpecialChar(text, x, y, format);
  else
    platform::DrawText(text, x, y);
}

int ClassTextWidth(StringView text) {
  if (const Ref<TTextClass>& style = State().current) SetAppFont(style->Font);
  return platform::TextWidth(text);
}

int ClassTextHeight(StringView text) {
  if (const Ref<TTextClass>& style = State().current) SetAppFont(style->Font);
  return platform::TextHeight(text);
}

// ---- Colour formats

void TAppTextFormat::Load(const Ref<TBlockFile>& block) {
  // An entry "r" becomes the tag \r. MakeWords looks up only the first two characters of a word,
  // so an entry longer than one character is not matched there.
  Tag = u"\\";
  Tag += BlockGetString(block, u"Tag");
  Ref<TBlockFile> e = block->isBlock(u"RGB");
  rgb = RGBFromString(e ? EntryText(e) : String());
}

String TAppTextFormat::ToString() const {
  String s = S("TAG: ") + Tag + S(" (");
  if (rgb)
    s += platform::IntToString(rgb->r) + S(", ") + platform::IntToString(rgb->g) + S(", ") +
         platform::IntToString(rgb->b);
  return s + u")";
}

std::vector<Ref<TAppTextFormat>>& Formats() {
  static std::vector<Ref<TAppTextFormat>> formats;
  return formats;
}

void LoadFormats() {
  const String path = AppDataFolder + u"Formats.BlockFile";
  if (platform::FileType(path) != platform::FILETYPE_FILE) return;
  Formats().clear();
  for (const Ref<TBlockFile>& block : GetChildBlocks(LoadBlockFile(path), u"Format")) {
    Ref<TAppTextFormat> format = New<TAppTextFormat>();
    format->Load(block);
    Formats().push_back(format);
  }
}

Ref<TAppTextFormat> GetFormat(StringView tag) {
  // The first of several equal tags wins. Words keep the format found at layout, so a box laid out
  // before LoadFormats runs again keeps its old colours until MakeWords is called.
  for (const Ref<TAppTextFormat>& format : Formats())
    if (format->Tag == tag) return format;
  return nullptr;
}
