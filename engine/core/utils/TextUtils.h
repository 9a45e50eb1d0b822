#pragma once
// The text cutter and the small string functions that every reader of the engine and the game
// shares: pieces between separators (with optional quotes), splitting at one character, joining,
// tests for number texts, number-to-text rules, the names of blend modes and flags, and tails of
// texts that fit a width. Every function gives new strings and leaves its input alone. Lists of
// texts are plain vectors here; the "list" and "array" forms differ only in name.
#include <vector>

#include "platform/Object.h"
#include "platform/Rtti.h"
#include "platform/String.h"

// ---- Cutting texts

// The pieces of text between separators. A separator matches only where it lies wholly inside
// the text. With openQuote given, a character equal to it (quotes off) turns quoting on and one
// equal to closeQuote turns it off; both are dropped, and while quoting is on a separator does not
// cut (unless either quote string is empty). A quote string of more than one character matches
// nothing. Empty pieces count, except a trailing one; the empty text gives none. An empty
// separator never cuts.
std::vector<String> Explode(StringView text, StringView separator, StringView openQuote = {},
                            StringView closeQuote = {});
// The same cutter under its second name.
std::vector<String> SplitText(StringView text, StringView separator, StringView openQuote = {},
                              StringView closeQuote = {});
// As Explode, and a separator between a double quote and the next one does not cut either; the
// double quotes stay in the pieces (unless they are the quote strings).
std::vector<String> ExplodeQuoted(StringView text, StringView separator, StringView openQuote = {},
                                  StringView closeQuote = {});

// Cuts at every character equal to separator; a separator that is not exactly one character
// never matches, so the whole text is one piece. Empty pieces between separators count; the last
// piece only when it is not empty; the empty text gives none.
std::vector<String> SplitOnChar(StringView text, StringView separator);
std::vector<String> SplitToArray(StringView text, StringView separator);
std::vector<String> SplitWordsList(StringView text);       // at " "
std::vector<String> SplitWordsToArray(StringView text);    // at " "
std::vector<String> SplitLinesList(StringView text);       // at "\n"
std::vector<String> SplitWordsAndLines(StringView text);   // at " " or "\n"

// Explode without quotes, each piece read as an integer.
std::vector<int> ExplodeInts(StringView text, StringView separator);

// The texts in order with separator between them.
String JoinList(const std::vector<String>& list, StringView separator);
String JoinInts(const std::vector<int>& values, StringView separator);
// The entries that are not empty after trimming, unchanged and in order.
std::vector<String> DropBlankStrings(const std::vector<String>& array);

// Runs between an open character and the next close character (one-character strings). Open,
// close and double-quote characters are never copied. Mode 0 ignores double quotes; mode 1 drops
// open and close characters inside a double-quoted stretch without opening or closing a run; any
// other mode never opens a run. An open character inside a run does not restart it; a run still
// open at the end is no run (its characters are neither extracted nor kept by RemoveBetween).
std::vector<String> ExtractBetween(StringView text, StringView open, StringView close, int mode);
String RemoveBetween(StringView text, StringView open, StringView close, int mode);
// The text without its double-quote characters.
String RemoveQuotes(StringView text);

// ---- Tests and conversions (1 for yes, 0 for no)

int IsDigitsOnly(StringView text);  // the empty text counts
// The trimmed text is digits with at most a leading "-" (the empty text counts).
int IsIntegerText(StringView text);
// The trimmed text is digits, at most a leading "-", and exactly one ".".
int IsFloatText(StringView text);
int IsBoolWord(StringView text);  // "TRUE" or "FALSE" in any case
// 1 for a float text, else 0 for an integer text or a bool word, else 2.
int ValueKind(StringView text);
int IsDigitOrMinus(char16_t c);
int IsNumberChar(char16_t c);  // 0 to 9, "-" or "."
// In upper case "0" and "FALSE" give 0, "1" and "TRUE" 1, anything else its integer value.
int TextToFlag(StringView text);
// "ALPHABLEND" 3, "LIGHTBLEND" 4, "MASKBLEND" 1, "SOLIDBLEND" 2, "SHADEBLEND" 5 in any case,
// anything else its integer value.
int BlendFromName(StringView text);
// A whole value (equal to its integer part, truncated) as that integer, anything else with nine
// significant digits and trailing zeros kept: the number rule of every text form.
String NumberToText(float value);
// The integer part, ".", and the integer part of (value x 10^digits) mod 10^digits, both
// truncated and without leading zeros (1.05 with 2 digits gives "1.5").
String FormatFixed(double value, int digits);
// The first character in upper case.
String Capitalize(StringView text);
// Every "[BDIR]" replaced by the base data folder.
String ExpandBaseDirMacro(StringView text);

// ---- Tails that fit a width in the current font

// 0 when the whole text fits; else the index of the first character from which the rest fits, or
// of the last character when no tail fits.
int FitTailIndex(StringView text, float width);
// Draws ".." and the longest tail that fits the width behind it at (x, y) and returns the tail;
// draws nothing and gives "" when no tail fits.
String DrawTailFitting(StringView text, float x, float y, float width);

// ---- Boxed strings

// A text kept as an object, for lists and fields that hold objects.
class StringObject : public Object {
  QT_CLASS(StringObject);
  String Txt;

  // A StringObject gives its text, a non-empty string itself; anything else changes nothing.
  virtual void Set(const platform::Value& value);
  virtual void SetFloat(float x);  // nine significant digits
  virtual void SetInt(int i);
  virtual String Get() const { return Txt; }
  virtual String ToString() const { return Txt; }
};

Ref<StringObject> StringObjectFrom(const platform::Value& value);
// The two texts joined: a string counts as itself, a StringObject as its text, anything else as
// empty.
Ref<StringObject> ConcatStringObjects(const platform::Value& a, const platform::Value& b);
