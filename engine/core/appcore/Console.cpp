/*
 * Runs a text console over the game frame: typed characters collect in EnterText, and the enter
 * key passes the line to Execute, which echoes it and runs a built-in command or a registered
 * function. Output goes through AddText, which cuts text into coloured words, wraps them to the
 * screen width and puts the lines at the front of one shared log. Drawing walks that log upwards
 * from the input row. CreateConsoleCommands has to fill the command list, and InitConsole has to
 * set the spacing, the frame hooks and the report sink, before the console is complete.
 */
#include "engine/core/appcore/Console.h"

#include <algorithm>

#include "engine/core/appcore/EngineStartup.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/GlobalAccess.h"
#include "engine/core/system/Graphics.h"
#include "platform/Desktop.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Font.h"
#include "platform/Input.h"

using platform::S;

QT_REGISTER_CLASS(TConsoleWord, Object) {
  c.Field("txt", &TConsoleWord::txt);
  c.Field("Width", &TConsoleWord::Width);
  c.Field("WordType", &TConsoleWord::WordType);
}
QT_REGISTER_CLASS(TConsoleLine, Object) { c.Field("Width", &TConsoleLine::Width); }
QT_REGISTER_CLASS(TConsoleFunction, Object) { c.Field("Name", &TConsoleFunction::Name); }
QT_REGISTER_CLASS(TConsole_Cls, TConsoleFunction) {}
QT_REGISTER_CLASS(TConsole_FPS, TConsoleFunction) {}
QT_REGISTER_CLASS(TConsole_ShowGlobalVars, TConsoleFunction) {}
QT_REGISTER_CLASS(TConsole_ExtractLog, TConsoleFunction) {}
QT_REGISTER_CLASS(TConsole_SetGlobalVar, TConsoleFunction) {}
QT_REGISTER_CLASS(Console, Object) {}

namespace {

// Console texts are measured and drawn in the built-in font whatever font is current.
int BuiltInWidth(StringView text) { return platform::Font::BuiltIn()->TextWidth(text); }

void ClearLog() { Console::Lines().clear(); }

}  // namespace

// ---- Words and lines

TConsoleWord::TConsoleWord() : Rgb(CreateRGB(255, 255, 255)) {}

// For example, "\3speed" gives type 3 and the text "speed". A lone backslash is too short to hold
// a code and stays as text. A code standing by itself, such as "\2", leaves an empty word of width
// 0 that still passes its colour on in AddText.
void TConsoleWord::SetText(StringView text) {
  if (text.size() > 1 && text[0] == u'\\') {
    const char16_t code = text[1];
    WordType = code >= u'0' && code <= u'9' ? code - u'0' : 0;
    txt = String(text.substr(2));
  } else {
    if (!text.empty() && text[0] == u'"') WordType = 1;
    txt = String(text);
  }
  Width = BuiltInWidth(txt);
}

void TConsoleWord::CheckColor() {
  // Row 0 is black, so a word of type 0 loses the white it was created with. Codes 6 to 9 are
  // accepted by SetText but have no row here; the range check keeps them from reading past the
  // table.
  static const int kColors[6][3] = {{0, 0, 0}, {100, 50, 0}, {150, 0, 0}, {0, 0, 255}, {0, 150, 0}, {255, 150, 0}};
  if (WordType < 0 || WordType > 5) return;
  Rgb->r = kColors[WordType][0];
  Rgb->g = kColors[WordType][1];
  Rgb->b = kColors[WordType][2];
}

int TConsoleWord::iAmQuoteEnd() { return !txt.empty() && txt.back() == u'"' ? 1 : 0; }

void TConsoleWord::Draw(float x, float y) {
  platform::SetColor(Rgb->r, Rgb->g, Rgb->b);
  platform::DrawText(txt, x, y);
}

void TConsoleLine::Draw(float x, float y) {
  for (const Ref<TConsoleWord>& word : Words) {
    word->Draw(x, y);
    x += static_cast<float>(word->Width + Console::WordSpacing);
  }
}

// Widths 30, 40 and 50 with a spacing of 12 give 144. AddText compares this sum with its limit, so
// it has to be recounted after a word is added.
void TConsoleLine::CountWidth() {
  Width = 0;
  for (size_t i = 0; i < Words.size(); ++i) Width += Words[i]->Width + (i > 0 ? Console::WordSpacing : 0);
}

String TConsoleLine::GetText() {
  String text;
  for (const Ref<TConsoleWord>& word : Words) text += word->txt + u' ';
  return text;
}

// ---- Commands

int TConsoleFunction::Execute(const std::vector<String>&) { return 0; }

// SetText reads one digit as the code, so "\3" followed by 12 shows the number 12 in colour 3. The
// separate "\2" words then switch the colour for the words after each number.
void TConsoleFunction::Error_ParametersDifference(int given, int needed) {
  Console::AddError(S("Function '") + Name + S("' needs \\3") + platform::IntToString(needed) +
                    S(" \\2 parameters instead of \\3") + platform::IntToString(given) + S(" \\2!"));
}

TConsole_Cls::TConsole_Cls() { Name = u"CLS"; }

int TConsole_Cls::Execute(const std::vector<String>&) {
  // Execute logs the typed command before running it, so that echo is cleared as well.
  ClearLog();
  return 1;
}

TConsole_FPS::TConsole_FPS() { Name = u"FPS"; }

int TConsole_FPS::Execute(const std::vector<String>& params) {
  // Only the number of parameters is checked; the value itself is not read.
  if (params.size() != 1) {
    Error_ParametersDifference(static_cast<int>(params.size()), 1);
    return 0;
  }
  MainLoop::ShowFPS();
  ClearLog();
  return 1;
}

TConsole_ShowGlobalVars::TConsole_ShowGlobalVars() { Name = u"ShowGlobalVars"; }

int TConsole_ShowGlobalVars::Execute(const std::vector<String>&) {
  for (const Ref<TRegVar>& var : GlobalAccessManager::Variables())
    Console::AddText(S("\\3") + var->name + S(" \\4= \\1") + var->GetValueString());
  return 1;
}

TConsole_ExtractLog::TConsole_ExtractLog() { Name = u"ExtractLog"; }

int TConsole_ExtractLog::Execute(const std::vector<String>& params) {
  String path;
  if (params.empty()) {
    path = platform::SaveFileDialog(u"Pick location", u"Text Files:txt;AllFiles:*", u"");
    // An empty path from the dialog ends the command without an error line.
    if (path.empty()) return 0;
  } else {
    path = params[0];
  }
  if (platform::SaveText(path, Console::GetLogFile())) return 1;
  Console::AddError(S("Couldn't save log file at location: \\3'") + path + S("'"));
  return 0;
}

TConsole_SetGlobalVar::TConsole_SetGlobalVar() { Name = u"SetGlobalVar"; }

int TConsole_SetGlobalVar::Execute(const std::vector<String>& params) {
  if (params.size() < 2) {
    Console::AddError(S("Missing parameters! Requires: 'GlobalVarName' and 'Value'"));
    return 0;
  }
  // Command text is split at spaces and quotes do not group words, so a value containing a space
  // arrives as extra parameters and is refused here.
  if (params.size() > 2) {
    Console::AddError(S("Too many function parameters! Requires: 'GlobalVarName' and 'Value'"));
    return 0;
  }
  Ref<TRegVar> var = GlobalAccessManager::FindVar(params[0]);
  if (!var) {
    Console::AddError(S("Unknown variable '") + params[0] + S("'!"));
    return 0;
  }
  var->SetValue(params[1]);
  // The line is built after SetValue, so the log shows what the variable now holds and not the
  // text that was typed.
  Console::AddText(var->ToString());
  return 1;
}

// A second call would append a second set of objects. InitEngineGlobals calls this behind its
// run-once flag, and Console::ResetState empties the list for a fresh start.
void CreateConsoleCommands() {
  for (Ref<TConsoleFunction> f : {Ref<TConsoleFunction>(New<TConsole_Cls>()), Ref<TConsoleFunction>(New<TConsole_FPS>()),
                                  Ref<TConsoleFunction>(New<TConsole_ShowGlobalVars>()),
                                  Ref<TConsoleFunction>(New<TConsole_ExtractLog>()),
                                  Ref<TConsoleFunction>(New<TConsole_SetGlobalVar>())})
    Console::Functions().push_back(f);
}

// ---- The console

std::vector<Ref<TConsoleFunction>>& Console::Functions() {
  // A function-local static is built on first use, so the list exists however early in start-up a
  // caller asks for it.
  static std::vector<Ref<TConsoleFunction>> list;
  return list;
}

std::deque<Ref<TConsoleLine>>& Console::Lines() {
  static std::deque<Ref<TConsoleLine>> list;
  return list;
}

void Console::Init() { WordSpacing = 12; }

void Console::Update() {
  if (!isEnabled) return;
  if (platform::KeyHit(kToggleKey) > 0) {
    isShown = isShown ? 0 : 1;
    // The flush comes before UpdateEnter reads a character, so input queued up to the toggle is
    // not taken as typing.
    platform::FlushKeys();
  }
  if (isShown) UpdateEnter();
}

void Console::UpdateEnter() {
  // One character is handled per call, and 0 means none is waiting. 13 is enter and 8 is
  // backspace; other codes are appended to the line as they are.
  const int c = platform::GetChar();
  if (c == 0) return;
  if (c == 13) {
    // The line is taken first: a command may type into the console again.
    const String line = EnterText;
    EnterText.clear();
    Execute(line);
  } else if (c == 8) {
    if (!EnterText.empty()) EnterText.pop_back();
  } else {
    EnterText += static_cast<char16_t>(c);
  }
}

void Console::Draw() {
  if (!isEnabled || !isShown) return;
  // The console lies over whatever the frame drew; the drawing state it changes is put back.
  const platform::DrawState saved = platform::GetDrawState();
  // Word widths were measured in the built-in font, so the font has to be switched before any text
  // is drawn or the words would not fit their positions.
  platform::SetFont(nullptr);
  platform::SetBlend(platform::kAlphaBlend);
  platform::SetScale(1, 1);
  platform::SetRotation(0);
  // The order matters: the log keeps the 0.8 alpha set by DrawBack, DrawEnter goes back to full
  // alpha, and DrawCursor needs the CursorX that DrawEnter has just computed.
  DrawBack();
  DrawLog();
  DrawEnter();
  DrawCursor();
  platform::SetColor(saved.red, saved.green, saved.blue);
  platform::SetAlpha(saved.alpha);
  platform::SetBlend(saved.blend);
  platform::SetScale(saved.scaleX, saved.scaleY);
  platform::SetRotation(saved.rotation);
  platform::SetFont(saved.font);
}

void Console::DrawBack() {
  const float w = static_cast<float>(ScreenWidth());
  const float half = static_cast<float>(ScreenHeight()) * 0.5f;
  platform::SetColor(155, 155, 155);
  platform::SetAlpha(0.8f);
  platform::DrawRect(0, 0, w, half);
  platform::SetColor(255, 255, 255);
  platform::DrawRect(0, 0, w, 1);
  platform::DrawRect(0, 0, 1, half);
  platform::DrawRect(0, half, w, 1);
  platform::DrawRect(w, 0, 1, half);
  platform::DrawRect(0, half - 16, w, 1);
}

void Console::DrawLog() {
  // On a screen 600 high the newest line is at y 270 and older ones follow at 258, 246 and so on
  // up to 6, so 23 lines are visible. The loop stops there however long the log is.
  int y = static_cast<int>(static_cast<float>(ScreenHeight()) * 0.5f - 30);
  for (const Ref<TConsoleLine>& line : Lines()) {
    if (y < 0) break;
    line->Draw(2, static_cast<float>(y));
    y -= 12;
  }
}

void Console::DrawEnter() {
  const float half = static_cast<float>(ScreenHeight()) * 0.5f;
  platform::SetColor(0, 0, 255);
  platform::SetAlpha(1);
  // Characters are dropped from the front of the displayed text until the rest fits, so the end
  // being typed stays visible. At width 800 the text may take 768, which leaves room for the 12
  // wide cursor behind it. EnterText itself is not shortened.
  const int room = ScreenWidth() - 32;
  size_t start = 0;
  while (start < EnterText.size() && BuiltInWidth(StringView(EnterText).substr(start)) > room) ++start;
  const StringView tail = StringView(EnterText).substr(start);
  platform::DrawText(tail, 2, half - 14);
  CursorX = BuiltInWidth(tail) + 2;
}

void Console::DrawCursor() {
  const int64_t now = AppTime();
  if (now > NextCursorToggle) {
    isCursorOn = isCursorOn ? 0 : 1;
    // The next toggle is counted from now, so a long time hidden causes one toggle and not a burst
    // of missed ones.
    NextCursorToggle = now + 500;
  }
  if (!isCursorOn) return;
  platform::SetColor(255, 255, 255);
  platform::DrawRect(static_cast<float>(CursorX), static_cast<float>(ScreenHeight()) * 0.5f - 14, 12, 12);
}

// Command names match in any letter case, while parameters keep theirs. Built-in commands are
// tried before registered functions. The commands' return values are not used, and a failing
// command reports through AddError itself.
void Console::Execute(StringView text) {
  if (text.empty()) return;
  AddText(text);
  const std::vector<String> words = ExplodeCommandText(text);
  if (words.empty()) return;
  const String name = platform::ToUpper(words[0]);
  const std::vector<String> params = GetParams(words);
  // Commands may clear the list they sit in only through the log, never the command list.
  for (const Ref<TConsoleFunction>& f : std::vector<Ref<TConsoleFunction>>(Functions())) {
    if (platform::ToUpper(f->Name) == name) {
      f->Execute(params);
      return;
    }
  }
  if (Ref<TRegFunc> func = GlobalAccessManager::FindFunction(name)) {
    AddText(S("\\4Executing Registered Function '") + name + S("'"));
    func->Run();
    return;
  }
  AddError(S("Unknown command \"") + words[0] + S("\" \\2!"));
}

void Console::AddText(StringView text) {
  // Wrapping needs the width of the screen, so nothing can be laid out before a display is open.
  // Lines keep the wrapping they got when they were added.
  if (!OpenedGraphics::isOpened) return;
  std::vector<Ref<TConsoleWord>> words;
  int carried = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = std::min(text.find(u' ', i), text.size());
    const StringView part = text.substr(i, end - i);
    i = end + 1;
    if (platform::Trim(part).empty()) continue;
    Ref<TConsoleWord> word = New<TConsoleWord>();
    word->SetText(part);
    // A word of type 0 takes the colour of the word before it. In: say "big red" now, the word
    // "big starts code 1, red" inherits it, and its closing quote resets the carried code, so now
    // is black again.
    if (word->WordType == 0) word->WordType = carried;
    word->CheckColor();
    carried = word->iAmQuoteEnd() ? 0 : word->WordType;
    words.push_back(word);
  }
  if (words.empty()) return;

  const int limit = ScreenWidth() - 8;
  std::vector<Ref<TConsoleLine>> lines;
  for (const Ref<TConsoleWord>& word : words) {
    // At width 800 the limit is 792: a line of 700 plus 12 of spacing takes a word of 80 but not
    // one of 81. A word wider than the limit gets a line of its own and is not split.
    if (lines.empty() || lines.back()->Width + WordSpacing + word->Width > limit) {
      lines.push_back(New<TConsoleLine>());
      lines.back()->Words.push_back(word);
    } else {
      lines.back()->Words.push_back(word);
    }
    lines.back()->CountWidth();
  }
  std::deque<Ref<TConsoleLine>>& log = Lines();
  // Pushing in reading order leaves the last wrapped piece at the front, as newest-first order
  // requires.
  for (const Ref<TConsoleLine>& line : lines) log.push_front(line);
}

// The prefix ends in a code with no space after it, so that code joins the first word of the text
// and colours what follows.
void Console::AddError(StringView text) { AddText(S("\\2ERROR: \\1") + String(text)); }

void Console::AddWarning(StringView text) { AddText(S("\\5WARNING: \\1") + String(text)); }

String Console::GetLogFile() {
  String text;
  const std::deque<Ref<TConsoleLine>>& log = Lines();
  // Colour codes were removed in SetText, so the result is plain text. A message that was wrapped
  // comes out as several lines.
  for (auto it = log.rbegin(); it != log.rend(); ++it) text += (*it)->GetText() + u'\n';
  return text;
}

int Console::GetWidth() { return ScreenWidth() - 4; }

std::vector<String> Console::GetParams(const std::vector<String>& words) {
  // Without this check an empty list would form an iterator past its end.
  if (words.size() < 2) return {};
  return std::vector<String>(words.begin() + 1, words.end());
}

std::vector<String> Console::ExplodeCommandText(StringView text) {
  std::vector<String> parts;
  size_t i = 0;
  // With i equal to the size the last pass sees an empty part and then ends the loop. Runs of
  // spaces also give empty parts, which are skipped.
  while (i <= text.size()) {
    const size_t end = std::min(text.find(u' ', i), text.size());
    String part = platform::Trim(text.substr(i, end - i));
    if (!part.empty()) parts.push_back(std::move(part));
    i = end + 1;
  }
  return parts;
}

// The frame hooks and report sink stay installed, but with isEnabled at 0 Update and Draw return
// at once.
void Console::ResetState() {
  isEnabled = isShown = 0;
  EnterText.clear();
  WordSpacing = 0;
  isCursorOn = 0;
  NextCursorToggle = 0;
  CursorX = 0;
  Functions().clear();
  Lines().clear();
}

void InitConsole() {
  Console::Init();
  // The switch is copied, so InitEngineGlobals must have read the marker file before this runs.
  // The hooks are set either way, because Update and Draw check isEnabled themselves.
  Console::isEnabled = isConsoleOn;
  MainLoop::Hooks().ConsoleUpdate = Console::Update;
  MainLoop::Hooks().ConsoleDraw = Console::Draw;
  // The log is filled whether or not "console.txt" lets the player open it; the reports go to
  // standard error as well, before the sink.
  SetReportSink([](ReportKind kind, const String& text) {
    if (kind == ReportKind::Error)
      Console::AddError(text);
    else
      Console::AddWarning(text);
  });
}
