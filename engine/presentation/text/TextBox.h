#pragma once
// Text laid out in a style as lines of words that fit a width, drawn centred on a point or aligned
// left, centre or right, following the drawing rotation and scale; beside it the older functions
// that wrap and draw a text directly in the current font.
#include <vector>

#include "engine/presentation/media/AppFont.h"
#include "engine/presentation/text/TextClass.h"
#include "platform/Rtti.h"

// One word of a laid-out text, with its colour format.
class TWord : public Object {
  QT_CLASS(TWord);
  String t;
  int c = 0;
  float width = 0;
  int WasInitiated = 0;
  Ref<TAppTextFormat> Tag;
  int isSpecialCharAtEnd = 0;  // a tagged word ending in "," or "."

  // Draws the word in the current style; gives its width, measured on first use.
  virtual float Draw(float x, float y);
};

// One line of a laid-out text.
class TWordLine : public Object {
  QT_CLASS(TWordLine);
  std::vector<Ref<TWord>> words;
  float width = 0;

  virtual void AddWord(const Ref<TWord>& w);
  // The words' widths plus a blank between neighbours; stored in width.
  virtual float CountWidth();
};

// A text laid out in a style, as lines that fit a width.
class TTextBox : public Object {
  QT_CLASS(TTextBox);
  String text;
  std::vector<Ref<TWordLine>> lines;
  float width = 0;
  float height = 0;
  float VSpace = 1.0f;
  float standardHeight = 0;
  Ref<TTextClass> Class;
  float BaseX = 0, baseY = 0;  // the placed box's top-left corner
  float _dx = 0, _dy = 0;      // the point it was last drawn at
  float ScX = 0, ScY = 0;      // the drawing scale at the last draw
  float TheLastX = 0, TheLastY = 0;

  virtual void Free();
  // The line step and the box's height in the style.
  virtual void CountMyDims();
  // Wraps the words into lines; no words keep the lines there are.
  virtual void MakeLines(std::vector<Ref<TWord>> words);
  // Cuts the text at every blank, reads colour tags, then MakeLines and CountMyDims.
  virtual void MakeWords();
  virtual void Draw_Left(int snap);
  virtual void Draw_Right(int snap);
  virtual void Draw_Center(int snap);
  virtual void Draw_Justify(int snap);
  // Centred on (x, y); kind 0 left, 1 centred, 2 right, 3 justified (nothing drawn), else nothing.
  // A box drawn where it was drawn last is drawn on whole units.
  virtual void Draw(float x, float y, int kind, int snap = 0);
  // The box's outline in white, unrotated and unscaled.
  virtual void DrawBox();

private:
  // Words at their unrotated places turned about the corner; the line starts at the offset of
  // align (0 left, 1 centre, 2 right) within the box.
  void DrawLines(int align, int snap);
};

Ref<TTextBox> CreateTextBox(StringView text, const Ref<TTextClass>& style, float width, float vspace = 1.0f);
// The box of the first style that is not taller than maxHeight, else of the last; Null for none.
Ref<TTextBox> CreateTextBoxFit(StringView text, const std::vector<Ref<TTextClass>>& styles, float width,
                               float maxHeight, float vspace = 1.0f);

// ---- Wrapping in the current font (or the font given), lines the height of "A" plus gap apart

// kind 1 centres, 2 aligns right, 3 justifies, else left; gives the height of the lines.
int DrawWrappedText(StringView text, int x, int y, int width, int kind, int ignored = 0,
                    const Ref<TAppFont>& font = nullptr, int gap = 0);
int MeasureWrappedText(StringView text, int ignored1, int ignored2, int width, StringView alignName = {},
                       int ignored3 = 0, const Ref<TAppFont>& font = nullptr, int gap = 0);
// A line under each wrapped line for "LEFT" (and any other name) and "CENTER"; nothing for "RIGHT"
// and "JUSTIFY".
void DrawWrappedLines(StringView text, int x, int y, int width, StringView alignName, int ignored = 0,
                      const Ref<TAppFont>& font = nullptr, int gap = 0);
void DrawWrappedLinesScaled(StringView text, int x, int y, int width, float lineScale, StringView alignName,
                            int ignored = 0, const Ref<TAppFont>& font = nullptr, int gap = 0);
// Scale 1, 1, then the text at (x, y).
void DrawTextAtInt(StringView text, int x, int y);
