#pragma once
// The developer's in-game console: a half-screen panel opened with the key left of 1 when
// "console.txt" was present at start-up, an input line, and a log of coloured lines that every
// error and warning lands in. It runs its built-in commands and any registered function by name;
// Execute works whether the console is shown, hidden or disabled, so widget handlers can use it.
#include <deque>
#include <vector>

#include "engine/core/utils/KeyValues.h"
#include "platform/Rtti.h"

// One word of a console line: its text without the colour code, its colour and its width in the
// built-in font.
class TConsoleWord : public Object {
  QT_CLASS(TConsoleWord);
  TConsoleWord();

  String txt;
  Ref<TRGB> Rgb;  // white at creation
  int Width = 0;
  int WordType = 0;  // colour code; 0 is no code of its own

  // A leading backslash and digit give the code and are dropped; a leading double quote gives
  // code 1 and stays. Measures the width.
  virtual void SetText(StringView text);
  // The colour of WordType; an unknown code leaves the colour as it is.
  virtual void CheckColor();
  // 1 when the text ends with a double quote: the carried code stops after this word.
  virtual int iAmQuoteEnd();
  virtual void Draw(float x, float y);
};

// One wrapped line of the log.
class TConsoleLine : public Object {
  QT_CLASS(TConsoleLine);

  std::vector<Ref<TConsoleWord>> Words;
  int Width = 0;

  // Each word in its colour, x moving on by the word's width and the word spacing.
  virtual void Draw(float x, float y);
  // The words' widths and the spacing between neighbours.
  virtual void CountWidth();
  // Each word's text followed by a space.
  virtual String GetText();
};

// A built-in console command; each adds itself to the console's commands when made.
class TConsoleFunction : public Object {
  QT_CLASS(TConsoleFunction);

  String Name;

  virtual int Execute(const std::vector<String>& params);
  virtual void Error_ParametersDifference(int given, int needed);
};

// "CLS": clears the log.
class TConsole_Cls : public TConsoleFunction {
  QT_CLASS(TConsole_Cls);
  TConsole_Cls();
  int Execute(const std::vector<String>& params) override;
};

// "FPS" with one parameter: shows the frame counter and clears the log.
class TConsole_FPS : public TConsoleFunction {
  QT_CLASS(TConsole_FPS);
  TConsole_FPS();
  int Execute(const std::vector<String>& params) override;
};

// "ShowGlobalVars": one line per registered variable, in registration order.
class TConsole_ShowGlobalVars : public TConsoleFunction {
  QT_CLASS(TConsole_ShowGlobalVars);
  TConsole_ShowGlobalVars();
  int Execute(const std::vector<String>& params) override;
};

// "ExtractLog" [path]: saves the log text, asking for the place when none is given.
class TConsole_ExtractLog : public TConsoleFunction {
  QT_CLASS(TConsole_ExtractLog);
  TConsole_ExtractLog();
  int Execute(const std::vector<String>& params) override;
};

// "SetGlobalVar" name value: sets a registered variable from its text.
class TConsole_SetGlobalVar : public TConsoleFunction {
  QT_CLASS(TConsole_SetGlobalVar);
  TConsole_SetGlobalVar();
  int Execute(const std::vector<String>& params) override;
};

// The console itself; class-level state only.
class Console : public Object {
  QT_CLASS(Console);

  static constexpr int kToggleKey = 192;  // the key left of 1
  static inline int isEnabled = 0;        // "console.txt" at start-up
  static inline int isShown = 0;
  static inline String EnterText;
  static inline int WordSpacing = 0;
  static inline int isCursorOn = 0;
  static inline int64_t NextCursorToggle = 0;
  static inline int CursorX = 0;

  static std::vector<Ref<TConsoleFunction>>& Functions();
  // Newest first, without limit (a deque, since every new line goes to the front).
  static std::deque<Ref<TConsoleLine>>& Lines();

  static void Init();
  static void Update();
  static void UpdateEnter();
  static void Draw();
  static void DrawBack();
  static void DrawLog();
  static void DrawEnter();
  static void DrawCursor();
  static void Execute(StringView text);
  // Once a display has been opened: the text cut into coloured words and wrapped lines, each put
  // at the front of the log. Before that, and for a blank text, nothing.
  static void AddText(StringView text);
  static void AddError(StringView text);
  static void AddWarning(StringView text);
  // The log, oldest line first, one line break after each line.
  static String GetLogFile();
  static int GetWidth();
  static std::vector<String> GetParams(const std::vector<String>& words);
  static std::vector<String> ExplodeCommandText(StringView text);

  // Forgets the log, the input, the commands and the switches (tests start from nothing).
  static void ResetState();
};

// Engine load time: one object of each built-in command.
void CreateConsoleCommands();
// Engine start-up: the word spacing, the console's place in the frame, and, when it is enabled,
// the reports of AppError and AppWarning.
void InitConsole();
