#include "engine/presentation/ui/UIText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/TaggedTexts.h"
#include "platform/Draw.h"

using platform::FloatToInt;
using platform::ToUpper;

QT_REGISTER_CLASS(TUITextBox, TUIObject) {
  c.Field("TextBox", &TUITextBox::TextBox);
  c.Field("CurrText", &TUITextBox::CurrText);
  c.Field("Tag", &TUITextBox::Tag);
  c.Field("Class", &TUITextBox::Class);
  c.Field("VSpace", &TUITextBox::VSpace);
  c.Field("Align", &TUITextBox::Align);
  c.Field("VAlign", &TUITextBox::VAlign);
  c.Field("isInt", &TUITextBox::isInt);
}

QT_REGISTER_CLASS(TUILabel, TUIObject) {
  c.Field("CurrText", &TUILabel::CurrText);
  c.Field("Tag", &TUILabel::Tag);
  c.Field("Class", &TUILabel::Class);
  c.Field("Align", &TUILabel::Align);
  c.Field("VAlign", &TUILabel::VAlign);
  c.Field("Height", &TUILabel::Height);
  c.Field("Width", &TUILabel::Width);
  c.Field("isInt", &TUILabel::isInt);
  c.Field("PointerName", &TUILabel::PointerName);
  c.Field("AppPointer", &TUILabel::AppPointer);
}

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

Ref<TTextClass> DefaultStyle() {
  if (!ClassManager::DefaultTextClass) ClassManager::DefaultTextClass = CreatePlainTextClass();
  return ClassManager::DefaultTextClass;
}

String StyleName(const Ref<TTextClass>& style) { return style ? style->Name : String(); }

// Steps 1 to 3 of reading either widget; the text source is given back for the caller to show.
struct TextEntries {
  Ref<TTextClass> style;
  int align = 0, valign = 0;
  String tag;
  int line = 0;
  int isInt = 0;
};

TextEntries ReadTextEntries(const Ref<TBlockFile>& block, StringView intKey) {
  TextEntries e;
  e.style = TextClassOrDefault(BlockGetString(block, u"Class"));
  e.align = BlockGetInt(block, u"Align", 0);
  e.valign = BlockGetInt(block, u"Align", 1);
  e.tag = ToUpper(BlockGetString(block, u"Tag"));
  e.line = BlockGetInt(block, u"TextLine");
  e.isInt = BlockGetInt(block, intKey);
  return e;
}

// The text the entries name; false when the text stays as constructed.
bool SourceText(TAppObj& widget, const TextEntries& e, const Ref<TBlockFile>& block, String& text) {
  if (e.line == 0) {
    text = e.tag.empty() ? BlockGetString(block, u"Text") : GetTaggedText(e.tag);
    return true;
  }
  TAppObj* screen = widget.GetRootScreen();
  if (!screen) return false;
  text = screen->GetTxt(e.line);
  return true;
}

void SaveTextSource(const Ref<TBlockFile>& block, int line, const String& tag, const String& text) {
  if (line != 0)
    BlockSetInt(block, u"TextLine", line);
  else if (!tag.empty())
    BlockSetString(block, u"Tag", tag);
  else
    BlockSetString(block, u"Text", text);
}

// The text with every word wider than `width` in the current style cut into pieces that fit, each
// after the last slash that fits where there is one (a file's path breaks between its folders): the
// box sets a piece that fills a line on a line of its own, so nothing runs past the widget's sides.
// A colour-tagged word's pieces each keep its tag. A widget without a width has no line to fit.
String CutWideWords(StringView text, float width) {
  if (width <= 0) return String(text);
  const auto wide = [width](StringView piece) { return static_cast<float>(ClassTextWidth(String(piece))) > width; };
  String out;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(text.find(u' ', start), text.size());
    StringView word = text.substr(start, end - start);
    const StringView tag =
        !word.empty() && word[0] == u'\\' ? word.substr(0, std::min<size_t>(2, word.size())) : StringView();
    StringView rest = word.substr(tag.size());
    if (rest.size() > 1 && wide(rest)) {
      for (;;) {
        // The longest front that fits, found by growing it: measuring the whole rest at every
        // piece would take long for a word of thousands of characters.
        size_t fits = 1;
        while (fits < rest.size() && !wide(rest.substr(0, fits + 1))) ++fits;
        if (fits == rest.size()) break;
        size_t cut = fits;
        for (size_t k = fits; k > 1; --k)
          if (rest[k - 1] == u'/') {
            cut = k;
            break;
          }
        // A piece of an untagged word that began with a backslash would be read as a colour tag,
        // its first two characters lost: the cut goes back before the backslash, or with one
        // letter a line, past it.
        if (tag.empty()) {
          while (cut > 1 && rest[cut] == u'\\') --cut;
          while (cut < rest.size() && rest[cut] == u'\\') ++cut;
          if (cut == rest.size()) break;
        }
        out.append(tag);
        out.append(rest.substr(0, cut));
        out += u' ';
        rest.remove_prefix(cut);
      }
    }
    out.append(tag);
    out.append(rest);
    if (end == text.size()) return out;
    out += u' ';
    start = end + 1;
  }
}

}  // namespace

Ref<TTextClass> TextClassOrDefault(StringView name) {
  if (Ref<TTextClass> style = ClassManager::GetTextClass(name)) return style;
  return DefaultStyle();
}

// ---- Text box

TUITextBox::TUITextBox() : Class(DefaultStyle()) { Dim->w = 128; }

float TUITextBox::GetHeight() { return TextBox ? TextBox->height : 0.0f; }

void TUITextBox::CopyTextData(TUITextBox& target) {
  target.Class = Class;
  target.TextLine = TextLine;
  target.Align = Align;
  target.VAlign = VAlign;
  target.Tag = Tag;
  target.SetText(CurrText);
}

void TUITextBox::SetWidth(float w) {
  Dim->w = w;
  SetText(CurrText);
}

void TUITextBox::SetAlign(int align) { Align = align; }
void TUITextBox::SetVAlign(int align) { VAlign = align; }

void TUITextBox::SetClass(const Ref<TTextClass>& style) {
  Class = style;
  SetText(CurrText);
}

void TUITextBox::SetTag(StringView tag) {
  Tag = ToUpper(tag);
  SetText(GetTaggedText(Tag));
}

void TUITextBox::RecountWidth() { SetText(CurrText); }
void TUITextBox::RecountVSpace() { SetText(CurrText); }
String TUITextBox::GetClassString() { return u"TextBox"; }

String TUITextBox::GetStyleName() const { return StyleName(Class); }

void TUITextBox::SetText(StringView text) {
  CurrText = String(text);
  if (TextBox) TextBox->Free();
  // A word wider than the widget (a name or a path typed into a file by hand) would be drawn past
  // its sides, over whatever lies beside it.
  ClassManager::SetTextClass(Class);
  TextBox = CreateTextBox(CutWideWords(CurrText, Dim->w), Class, Dim->w, VSpace);
}

void TUITextBox::DrawType() {
  if (!TextBox || platform::GetAlpha() == 0) return;
  float px = x, py = y;
  if (VAlign == 0 || VAlign == 2) {
    // Along the rotated frame's downward direction, so the top (or bottom) edge meets the position.
    const float d = TextBox->height * 0.5f * ScaleY * (VAlign == 0 ? 1.0f : -1.0f);
    const float a = (90.0f + platform::GetRotation()) * kDegToRad;
    px += std::cos(a) * d;
    py += std::sin(a) * d;
  } else if (VAlign != 1) {
    return;
  }
  TextBox->Draw(px, py, Align, isInt);
}

void TUITextBox::LoadOwn(const Ref<TBlockFile>& block) {
  const TextEntries e = ReadTextEntries(block, u"isInt");
  Class = e.style;
  Align = e.align;
  VAlign = e.valign;
  Tag = e.tag;
  TextLine = e.line;
  isInt = e.isInt;
  if (block->isBlock(u"VSpace")) VSpace = BlockGetFloat(block, u"VSpace");
  String text;
  if (SourceText(*this, e, block, text)) SetText(text);
}

void TUITextBox::SaveOwn(const Ref<TBlockFile>& block) {
  SaveTextSource(block, TextLine, Tag, CurrText);
  if (Class) BlockSetString(block, u"Class", Class->Name);
  BlockSetInt(block, u"Align", Align, 0);
  BlockSetInt(block, u"Align", VAlign, 1);
  BlockSetFloat(block, u"VSpace", VSpace);
  BlockSetInt(block, u"isInt", isInt);
}

void TUITextBox::CopyOwn(TGameObject& target) {
  if (auto* box = dynamic_cast<TUITextBox*>(&target)) {
    box->Dim->w = Dim->w;
    box->VSpace = VSpace;
    box->isInt = isInt;
    CopyTextData(*box);
  }
}

// ---- Label

TUILabel::TUILabel() : Class(DefaultStyle()) {}

void TUILabel::CopyLabelData(TUILabel& target) {
  target.Class = Class;
  target.Width = Width;
  target.TextLine = TextLine;
  target.Align = Align;
  target.VAlign = VAlign;
  target.Tag = Tag;
  target.SetText(CurrText);
}

void TUILabel::SetAlign(int align) { Align = align; }
void TUILabel::SetVAlign(int align) { VAlign = align; }

void TUILabel::SetTag(StringView tag) {
  Tag = ToUpper(tag);
  SetText(GetTaggedText(Tag));
}

void TUILabel::SetClass(const Ref<TTextClass>& style) {
  Class = style;
  SetText(CurrText);
}

int TUILabel::GetTextWidth() {
  ClassManager::SetTextClass(Class);
  return ClassTextWidth(CurrText);
}

void TUILabel::RebuildPointer() {
  if (AppPointer) AppPointer->Free();
  AppPointer = PointerName.empty() ? Ref<TAppPointer>() : CreatePointer(PointerName);
}

String TUILabel::GetClassString() { return u"Label"; }

String TUILabel::GetStyleName() const { return StyleName(Class); }

void TUILabel::SetText(StringView text) {
  CurrText = String(text);
  ClassManager::SetTextClass(Class);
}

void TUILabel::DrawType() {
  if (CurrText.empty() || !Class || platform::GetAlpha() == 0) return;
  ClassManager::SetTextClass(Class);
  Width = static_cast<float>(ClassTextWidth(CurrText));
  Height = static_cast<float>(ClassTextHeight(CurrText));
  const float dx = Align == 1 ? -Width * 0.5f : Align == 2 ? -Width : 0.0f;
  const float dy = VAlign == 1 ? -Height * 0.5f : VAlign == 2 ? -Height : 0.0f;
  const float a = platform::GetRotation() * kDegToRad;
  float px = x + dx * std::cos(a) - dy * std::sin(a);
  float py = y + dx * std::sin(a) + dy * std::cos(a);
  if (isInt) {
    px = static_cast<float>(FloatToInt(px));
    py = static_cast<float>(FloatToInt(py));
  }
  DrawClassText(CurrText, px, py);
}

void TUILabel::UpdateUIType() {
  if (AppPointer) SetText(AppPointer->GetValue());
}

void TUILabel::LoadOwn(const Ref<TBlockFile>& block) {
  const TextEntries e = ReadTextEntries(block, u"IsInt");
  Class = e.style;
  Align = e.align;
  VAlign = e.valign;
  Tag = e.tag;
  TextLine = e.line;
  isInt = e.isInt;
  String text;
  if (SourceText(*this, e, block, text)) SetText(text);
  if (block->isBlock(u"PointerName")) PointerName = BlockGetString(block, u"PointerName");
}

void TUILabel::SaveOwn(const Ref<TBlockFile>& block) {
  SaveTextSource(block, TextLine, Tag, CurrText);
  if (Class) BlockSetString(block, u"Class", Class->Name);
  BlockSetInt(block, u"Align", Align, 0);
  BlockSetInt(block, u"Align", VAlign, 1);
  BlockSetInt(block, u"IsInt", isInt);
  if (!PointerName.empty()) BlockSetString(block, u"PointerName", PointerName);
}

void TUILabel::OnStart() { RebuildPointer(); }
void TUILabel::OnPrepare() { RebuildPointer(); }

void TUILabel::CopyOwn(TGameObject& target) {
  if (auto* label = dynamic_cast<TUILabel*>(&target)) {
    label->isInt = isInt;
    label->PointerName = PointerName;
    CopyLabelData(*label);
  }
}
