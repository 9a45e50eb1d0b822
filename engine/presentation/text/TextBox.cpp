/*
 * Splits a text into words, wraps them into lines that fit a width, and draws the lines turned and
 * scaled. CreateTextBox runs the layout: MakeWords cuts and tags, MakeLines measures and wraps,
 * CountMyDims takes the height from the line count. Draw then places the corner and passes to
 * DrawLines, which relies on the corner and scale Draw stored. Layout and drawing both leave the
 * box's style current in ClassManager. The functions on plain strings at the end keep no layout
 * and wrap again when called.
 */
#include "engine/presentation/text/TextBox.h"

#include <cmath>

#include "engine/presentation/media/AppImage.h"
#include "platform/Draw.h"

QT_REGISTER_CLASS(TWord, Object) {
  c.Field("t", &TWord::t);
  c.Field("c", &TWord::c);
  c.Field("width", &TWord::width);
  c.Field("WasInitiated", &TWord::WasInitiated);
  c.Field("Tag", &TWord::Tag);
  c.Field("isSpecialCharAtEnd", &TWord::isSpecialCharAtEnd);
}

QT_REGISTER_CLASS(TWordLine, Object) {
  c.Field("words", &TWordLine::words);
  c.Field("width", &TWordLine::width);
}

QT_REGISTER_CLASS(TTextBox, Object) {
  c.Field("text", &TTextBox::text);
  c.Field("lines", &TTextBox::lines);
  c.Field("width", &TTextBox::width);
  c.Field("height", &TTextBox::height);
  c.Field("VSpace", &TTextBox::VSpace);
  c.Field("standardHeight", &TTextBox::standardHeight);
  c.Field("Class", &TTextBox::Class);
  c.Field("BaseX", &TTextBox::BaseX);
  c.Field("baseY", &TTextBox::baseY);
  c.Field("_dx", &TTextBox::_dx);
  c.Field("_dy", &TTextBox::_dy);
  c.Field("ScX", &TTextBox::ScX);
  c.Field("ScY", &TTextBox::ScY);
  c.Field("TheLastX", &TTextBox::TheLastX);
  c.Field("TheLastY", &TTextBox::TheLastY);
}

namespace {

// The text whose height is the line step of a box.
constexpr char16_t kLineSample[] = u"ABCDEFGHIJKLMNOPRSTUVWXYZabcdefghijklmnoprstuvwxyz01234556789()";

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Pieces between single blanks; empty ones between blanks count, a trailing empty one does not.
std::vector<String> WordsOf(StringView text) {
  std::vector<String> pieces;
  String piece;
  for (char16_t ch : text) {
    if (ch == u' ') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(ch);
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// (dx, dy) turned by the rotation's cosine and sine about (cx, cy).
void Turn(float cx, float cy, double dx, double dy, double c, double s, float& outX, float& outY) {
  outX = static_cast<float>(cx + dx * c - dy * s);
  outY = static_cast<float>(cy + dx * s + dy * c);
}

// ---- The older wrapping in the current font

struct WrappedLine {
  std::vector<String> words;
  String text;
};

std::vector<WrappedLine> Wrap(StringView text, int width) {
  std::vector<WrappedLine> lines;
  WrappedLine line;
  // The added blank makes the last piece count even when it is empty, so an empty text still gives
  // one line, holding one empty word, and takes up a line's height.
  for (const String& word : WordsOf(String(text) + u" ")) {
    if (line.words.empty()) {
      line.words.push_back(word);
      line.text = word;
      continue;
    }
    const String joined = line.text + u" " + word;
    // A line exactly as wide as width still fits. A word that is too wide by itself is not cut; it
    // gets its own line.
    if (platform::TextWidth(joined) <= width) {
      line.words.push_back(word);
      line.text = joined;
    } else {
      lines.push_back(std::move(line));
      line = WrappedLine{{word}, word};
    }
  }
  if (!line.words.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

// ---- TWord, TWordLine

float TWord::Draw(float x, float y) {
  // MakeLines sets width but not WasInitiated, so the first draw measures again in the style
  // current then. Later draws reuse that width, so code that changes t must also clear
  // WasInitiated.
  if (!WasInitiated) {
    width = static_cast<float>(ClassTextWidth(t));
    WasInitiated = 1;
  }
  if (isSpecialCharAtEnd)
    DrawClassTextSpecial(t, x, y, Tag);
  else
    DrawClassText(t, x, y, Tag);
  return width;
}

void TWordLine::AddWord(const Ref<TWord>& w) { words.push_back(w); }

// Reads the stored widths, so the words must be measured first. Widths 30 and 20 with a blank of 5
// give 55; a line without words gives 0.
float TWordLine::CountWidth() {
  float sum = 0;
  const float blank = static_cast<float>(ClassTextWidth(u" "));
  for (size_t i = 0; i < words.size(); ++i) {
    sum += words[i]->width;
    if (i + 1 < words.size()) sum += blank;
  }
  width = sum;
  return sum;
}

// ---- TTextBox

void TTextBox::Free() {
  Class = nullptr;
  lines.clear();
}

// Runs after MakeLines, as the height needs the final number of lines. A sample height of 20 with
// VSpace 1.5 gives a step of 30, and three lines make 90.
void TTextBox::CountMyDims() {
  ClassManager::SetTextClass(Class);
  standardHeight = static_cast<float>(
      platform::FloatToInt(static_cast<float>(ClassTextHeight(kLineSample)) * VSpace));
  height = static_cast<float>(lines.size()) * standardHeight;
}

// Greedy: a word joins the last line or opens a new one, and earlier lines are not revisited. A
// line's first word goes in unchecked, so a word wider than the box reaches past its edge.
void TTextBox::MakeLines(std::vector<Ref<TWord>> words) {
  if (words.empty()) return;
  ClassManager::SetTextClass(Class);
  lines.clear();
  Ref<TWordLine> line = New<TWordLine>();
  words[0]->width = static_cast<float>(ClassTextWidth(words[0]->t));
  line->AddWord(words[0]);
  lines.push_back(line);
  for (size_t i = 1; i < words.size(); ++i) {
    const Ref<TWord>& word = words[i];
    word->width = static_cast<float>(ClassTextWidth(word->t));
    const float used = line->CountWidth();
    const float added = static_cast<float>(ClassTextWidth(u" " + word->t));
    // In a box 100 wide, a line of 60 and a blank plus word of 45 make 105, so a new line opens;
    // with 40 the sum is exactly 100 and the word stays.
    if (used + added > width) {
      line = New<TWordLine>();
      lines.push_back(line);
    }
    line->AddWord(word);
  }
  // The loop counts a line before adding a word to it, so the last line's width is still short
  // here, and DrawLines aligns by it.
  for (const Ref<TWordLine>& l : lines) l->CountWidth();
}

void TTextBox::MakeWords() {
  std::vector<Ref<TWord>> words;
  for (const String& piece : WordsOf(text)) {
    Ref<TWord> word = New<TWord>();
    // The piece \rGold, looks up the format \r and leaves the word "Gold," marked for its comma. A
    // tag without a format is cut off too, and the word keeps the style's colour. A tag alone
    // leaves an empty word.
    if (!piece.empty() && piece[0] == u'\\') {
      word->Tag = GetFormat(StringView(piece).substr(0, 2));
      word->t = platform::Trim(piece.size() > 2 ? StringView(piece).substr(2) : StringView());
      if (!word->t.empty() && (word->t.back() == u',' || word->t.back() == u'.')) word->isSpecialCharAtEnd = 1;
    } else {
      word->t = piece;
    }
    words.push_back(word);
  }
  MakeLines(std::move(words));
  CountMyDims();
}

void TTextBox::DrawLines(int align, int snap) {
  ClassManager::SetTextClass(Class);
  const double r = platform::GetRotation() * kRadiansPerDegree;
  const double c = std::cos(r), s = std::sin(r);
  const float blank = static_cast<float>(ClassTextWidth(u" "));
  float py = baseY;
  for (const Ref<TWordLine>& line : lines) {
    float offset = 0;
    // In a box 200 wide, a line of 120 starts at 40 when centred and at 80 when aligned right.
    if (align == 1) offset = width / 2 - line->width / 2;
    if (align == 2) offset = width - line->width;
    float px = BaseX + offset * ScX;
    for (const Ref<TWord>& word : line->words) {
      float wx, wy;
      // px and py advance along the unrotated line and only the word's start point is turned, so
      // the rounding below does not add up from word to word.
      Turn(BaseX, baseY, static_cast<double>(px) - BaseX, static_cast<double>(py) - baseY, c, s, wx, wy);
      if (snap) {
        wx = static_cast<float>(platform::FloatToInt(wx));
        wy = static_cast<float>(platform::FloatToInt(wy));
      }
      const float wordWidth = word->Draw(wx, wy);
      px += (blank + wordWidth) * ScX;
    }
    py += standardHeight * ScY;
  }
}

void TTextBox::Draw_Left(int snap) { DrawLines(0, snap); }
void TTextBox::Draw_Center(int snap) { DrawLines(1, snap); }
void TTextBox::Draw_Right(int snap) { DrawLines(2, snap); }
void TTextBox::Draw_Justify(int) {}

void TTextBox::Draw(float x, float y, int kind, int snap) {
  // A moving box may sit at fractions and goes to whole units once it rests. The last point starts
  // as 0, 0, so a first draw exactly there snaps as well.
  if (x == TheLastX && y == TheLastY) snap = 1;
  platform::GetScale(ScX, ScY);
  const double r = platform::GetRotation() * kRadiansPerDegree;
  // A box of 200 by 60 drawn at (400, 300), unscaled and unrotated, gets its corner at (300, 270).
  // DrawLines turns the words about this corner by the same angle, so the whole block turns about
  // its centre.
  Turn(x, y, -width / 2 * ScX, -height / 2 * ScY, std::cos(r), std::sin(r), BaseX, baseY);
  if (snap) {
    BaseX = static_cast<float>(platform::FloatToInt(BaseX));
    baseY = static_cast<float>(platform::FloatToInt(baseY));
  }
  _dx = x;
  _dy = y;
  TheLastX = x;
  TheLastY = y;
  switch (kind) {
    case 0: Draw_Left(snap); break;
    case 1: Draw_Center(snap); break;
    case 2: Draw_Right(snap); break;
    case 3: Draw_Justify(snap); break;
    default: break;
  }
}

void TTextBox::DrawBox() {
  float sx, sy;
  platform::GetScale(sx, sy);
  const float rotation = platform::GetRotation();
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  platform::SetColor(255, 255, 255);
  platform::DrawRect(BaseX, baseY, width, 1);
  platform::DrawRect(BaseX, baseY, 1, height);
  platform::DrawRect(BaseX + width, baseY, 1, height);
  platform::DrawRect(BaseX, baseY + height, width, 1);
  platform::SetScale(sx, sy);
  platform::SetRotation(rotation);
}

Ref<TTextBox> CreateTextBox(StringView text, const Ref<TTextClass>& style, float width, float vspace) {
  Ref<TTextBox> box = New<TTextBox>();
  box->text = String(text);
  box->Class = style;
  box->width = width;
  box->VSpace = vspace;
  box->MakeWords();
  return box;
}

Ref<TTextBox> CreateTextBoxFit(StringView text, const std::vector<Ref<TTextClass>>& styles, float width,
                               float maxHeight, float vspace) {
  Ref<TTextBox> box;
  // The order of the styles is the order of preference: with maxHeight 100 and heights of 140, 90
  // and 60, the second is returned. Each try lays out the whole text again.
  for (const Ref<TTextClass>& style : styles) {
    box = CreateTextBox(text, style, width, vspace);
    if (box->height <= maxHeight) return box;
  }
  return box;
}

// ---- The older wrapping

int DrawWrappedText(StringView text, int x, int y, int width, int kind, int, const Ref<TAppFont>& font, int gap) {
  SetAppFont(font);
  const int step = gap + platform::TextHeight(u"A");
  const std::vector<WrappedLine> lines = Wrap(text, width);
  for (size_t k = 0; k < lines.size(); ++k) {
    const WrappedLine& line = lines[k];
    const int ly = y + step * static_cast<int>(k);
    const int lineWidth = platform::TextWidth(line.text);
    if (kind == 2) {
      DrawTextAtInt(line.text, x + width - lineWidth, ly);
    } else if (kind == 1) {
      DrawTextAtInt(line.text, x + width / 2 - lineWidth / 2, ly);
    } else if (kind == 3 && k + 1 < lines.size()) {
      int wordsWidth = 0;
      for (const String& word : line.words) wordsWidth += platform::TextWidth(word);
      const size_t n = line.words.size();
      // Three words 150 wide in total on a width of 200 leave two gaps of 25. A lone word has no
      // gap to divide by, and the 8 then moves nothing. The last line of the text is not spread
      // but drawn from the left.
      const float space = n > 1 ? static_cast<float>(width - wordsWidth) / static_cast<float>(n - 1) : 8.0f;
      float px = static_cast<float>(x);
      for (const String& word : line.words) {
        DrawTextAtInt(word, platform::FloatToInt(px), ly);
        px += static_cast<float>(platform::TextWidth(word)) + space;
      }
    } else {
      DrawTextAtInt(line.text, x, ly);
    }
  }
  return step * static_cast<int>(lines.size());
}

int MeasureWrappedText(StringView text, int, int, int width, StringView, int, const Ref<TAppFont>& font, int gap) {
  SetAppFont(font);
  // The step and the wrapping must stay the same as in DrawWrappedText, or the measured height no
  // longer matches what is drawn.
  const int step = gap + platform::TextHeight(u"A");
  return step * static_cast<int>(Wrap(text, width).size());
}

void DrawWrappedLines(StringView text, int x, int y, int width, StringView alignName, int ignored,
                      const Ref<TAppFont>& font, int gap) {
  DrawWrappedLinesScaled(text, x, y, width, 1.0f, alignName, ignored, font, gap);
}

void DrawWrappedLinesScaled(StringView text, int x, int y, int width, float lineScale, StringView alignName, int,
                            const Ref<TAppFont>& font, int gap) {
  const String align = platform::ToUpper(platform::Trim(alignName));
  if (align == u"RIGHT" || align == u"JUSTIFY") return;
  SetAppFont(font);
  const int step = (gap + platform::TextHeight(u"A")) / 2;
  const std::vector<WrappedLine> lines = Wrap(text, width);
  for (size_t k = 1; k <= lines.size(); ++k) {
    const float lineWidth = static_cast<float>(platform::TextWidth(lines[k - 1].text));
    float left = static_cast<float>(x);
    if (align == u"CENTER")
      left = static_cast<float>(platform::FloatToInt(static_cast<float>(x) + static_cast<float>(width) / 2 - lineWidth / 2));
    const float ly = static_cast<float>(y + step * static_cast<int>(k));
    platform::DrawLine(left, ly, left + lineWidth * lineScale, ly);
  }
}

void DrawTextAtInt(StringView text, int x, int y) {
  // The scale stays at 1, 1 afterwards, so a caller that draws scaled must set it again, also
  // after DrawWrappedText.
  platform::SetScale(1, 1);
  platform::DrawText(text, static_cast<float>(x), static_cast<float>(y));
}
