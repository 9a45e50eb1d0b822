#pragma once
// Named text styles read from "Classes.txt" (a font at a size, and optionally a fill colour, an
// outline and a drop shadow), the registry that finds them by exact name with the one style that
// is current for drawing and measuring, and the colour formats of "Formats.BlockFile" that a
// backslash and a letter in front of a word switch to.
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/utils/KeyValues.h"
#include "engine/presentation/media/AppFont.h"
#include "platform/Rtti.h"

class TAppTextFormat;

// A named style entry of the registry.
class TClass : public Object {
  QT_CLASS(TClass);
  String Name;

  virtual String GetType() const { return {}; }
  virtual Ref<TClass> Copy() const { return nullptr; }
  virtual void Save(const Ref<TBlockFile>&) {}
  virtual void Load(const Ref<TBlockFile>&) {}
};

// A text style: font and size, fill colour, outline colour and shadow offset; what is Null is
// left to the caller's drawing state or not drawn.
class TTextClass : public TClass {
  QT_CLASS(TTextClass);
  Ref<TAppFont> Font;
  Ref<TRGB> Color;    // fill colour and alpha factor
  Ref<TRGB> Outline;  // outline colour and alpha factor
  Ref<TDim> Shadow;   // offset x, y and alpha factor w

  String GetType() const override { return u"TextClass"; }
  // The same font object and copies of the colours and shadow, without a name.
  Ref<TClass> Copy() const override;
  void Save(const Ref<TBlockFile>& block) override;
  // Absent entries leave the fields as they are.
  void Load(const Ref<TBlockFile>& block) override;

  virtual void SetFontData(StringView path, int size);
  // Shadow, then outline, then fill, each in the style's colour and alpha times the caller's.
  virtual void DrawTextXY(StringView text, float x, float y, const Ref<TAppTextFormat>& format);
  // As DrawTextXY; with a format, the last character keeps the style's colour.
  virtual void DrawTextXYSpecialChar(StringView text, float x, float y, const Ref<TAppTextFormat>& format);

  // The drawing alpha and colour saved and restored; one copy for every style.
  static void PushData();
  static void PopData();
};

Ref<TTextClass> CreateTextClass(const Ref<TAppFont>& font, const Ref<TRGB>& color, const Ref<TRGB>& outline,
                                const Ref<TDim>& shadow);
std::vector<Ref<TTextClass>> CreateTextClassArray(int n);
Ref<TTextClass> CreatePlainTextClass();

// The styles in load order, the current one, and the plain style text widgets start with.
class ClassManager : public Object {
  QT_CLASS(ClassManager);
  static inline Ref<TTextClass> DefaultTextClass;

  static void AddClass(const Ref<TClass>& style);
  // The first style of exactly that name, or Null.
  static Ref<TClass> GetClass(StringView name);
  static Ref<TTextClass> GetTextClass(StringView name);
  // Writes every style to AppDataFolder + "Classes.txt".
  static void SaveClasses();
  // Appends the "TextClass" blocks of AppDataFolder + "Classes.txt"; a missing file is reported.
  static void LoadClasses();
  static void LoadTextClassBlocks(const std::vector<Ref<TBlockFile>>& blocks);
  // Null makes drawing plain.
  static void SetTextClass(const Ref<TTextClass>& style);
  static Ref<TTextClass> CurrentTextClass();
  static const std::vector<Ref<TClass>>& Classes();
  // Forgets every style (tests start from nothing).
  static void ResetState();
};

// Drawing and measuring in the current style (plain text in the current font without one).
void DrawClassText(StringView text, float x, float y, const Ref<TAppTextFormat>& format = nullptr);
void DrawClassTextSpecial(StringView text, float x, float y, const Ref<TAppTextFormat>& format = nullptr);
// The current style's font becomes the drawing font, and stays.
int ClassTextWidth(StringView text);
int ClassTextHeight(StringView text);

// A colour tag: a backslash and a character, and the colour of the words it stands in front of.
class TAppTextFormat : public Object {
  QT_CLASS(TAppTextFormat);
  String Tag;
  Ref<TRGB> rgb;

  virtual void Load(const Ref<TBlockFile>& block);
  // "TAG: \r (255, 0, 0)"
  virtual String ToString() const;
};

// Replaces the formats with the "Format" blocks of AppDataFolder + "Formats.BlockFile" when it
// exists; a missing file changes nothing.
void LoadFormats();
// The first format whose tag is exactly that text, or Null.
Ref<TAppTextFormat> GetFormat(StringView tag);
std::vector<Ref<TAppTextFormat>>& Formats();
