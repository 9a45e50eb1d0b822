/*
 * Deals, draws and scores the word-search game. Words pass from the text file through
 * ParseWordSearchWords into one shared list, are copied to a pool at each new game, and move from
 * there into the board's CurrWordsList as PutWord finds them room; random letters fill the cells
 * left over. The board's OnUpdate follows the drag and hands its two end cells to CheckLine, which
 * marks the word found. The list widget draws those same word objects, and the screen asks the
 * board each update whether all are found. Text styles must be looked up before words or letters
 * are made, because both measure themselves in them.
 */
#include "minigames/wordsearch/WordSearch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "platform/Draw.h"
#include "platform/Files.h"
#include "platform/Random.h"

QT_REGISTER_CLASS(TWSChar, Object) {
  c.Field("Char", &TWSChar::Char);
  c.Field("r", &TWSChar::r);
  c.Field("c", &TWSChar::c);
}
QT_REGISTER_CLASS(TWSWord, Object) {
  c.Field("Text", &TWSWord::Text);
  c.Field("FoundPer", &TWSWord::FoundPer);
  c.Field("dFoundPer", &TWSWord::dFoundPer);
}
QT_REGISTER_CLASS(TWSLine, Object) {
  c.Field("StartChar", &TWSLine::StartChar);
  c.Field("EndChar", &TWSLine::EndChar);
}
QT_REGISTER_CLASS(TWordSearchGame, TGameObject) { c.Field("Holded", &TWordSearchGame::Holded); }
QT_REGISTER_CLASS(TWordSearchList, TGameObject) {}
QT_REGISTER_CLASS(TMiniWordSearch, TMiniGameBase) {
  c.Field("Game", &TMiniWordSearch::Game);
  c.Field("LabelTime", &TMiniWordSearch::LabelTime);
}

namespace {

// Shifts each letter 2 pixels right and down from the centre of its cell.
constexpr float kLetterOffset = 2;
constexpr int kListLine = 20;
// For each word to place, up to 100 draws from the pool with 10 positions tried per draw, so at
// most 1000 attempts before that place in the list is given up.
constexpr int kPicks = 100;
constexpr int kTries = 10;

// A negative value would wrap to a huge index, so callers rule it out first, as At does.
size_t Z(int i) { return static_cast<size_t>(i); }

int Sign(int v) { return (v > 0) - (v < 0); }

// The current text style is shared by every widget: whatever this game sets for itself is put
// back as it was.
struct StyleScope {
  // Initialised before the constructor's body runs, so it holds the style from before the change.
  // Copying is deleted because a copy would put the old style back a second time.
  Ref<TTextClass> old = ClassManager::CurrentTextClass();
  explicit StyleScope(const Ref<TTextClass>& style) { ClassManager::SetTextClass(style); }
  ~StyleScope() { ClassManager::SetTextClass(old); }
  StyleScope(const StyleScope&) = delete;
  StyleScope& operator=(const StyleScope&) = delete;
};

// The size used is the one measured in the Normal style, whatever style is passed, so the hover
// and clicked letters are placed from the same corner as the plain one. With gx 100, column 0 and
// w 20 the left edge is 121 + 2 - 10 = 113.
void DrawLetter(const TWSChar& ch, int gx, int gy, const Ref<TTextClass>& style) {
  if (!ch.Char) return;
  const StyleScope scope(style);
  const String text(1, static_cast<char16_t>(ch.Char));
  DrawClassText(text, ch.CenterX(gx) + kLetterOffset - static_cast<float>(ch.w) / 2.0f,
                static_cast<float>(gy + ch.r * kWSCell + kWSCell / 2) + kLetterOffset - static_cast<float>(ch.h) / 2.0f);
}

// Leaves the colour red and the width at 4; the callers set their own values afterwards.
void RedLine(float x1, float y1, float x2, float y2) {
  platform::SetColor(255, 0, 0);
  platform::SetLineWidth(4);
  platform::SetAlpha(1);
  platform::DrawLine(x1, y1, x2, y2);
}

}  // namespace

// Works line by line: " cat" becomes "CAT", while "ice cream" is dropped because of its inner
// space. Repeated words are kept.
std::vector<String> ParseWordSearchWords(StringView text) {
  std::vector<String> words;
  for (String line : platform::SplitLines(text)) {
    while (!line.empty() && line.back() < 33) line.pop_back();
    size_t from = 0;
    while (from < line.size() && line[from] < 33) ++from;
    line.erase(0, from);
    if (line.empty()) continue;
    bool plain = true;
    for (char16_t& ch : line) {
      if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
      if (ch < u'A' || ch > u'Z') plain = false;
    }
    // Anything but A to Z (a UTF-8 letter read as two bytes, say) would put stray letters in the
    // grid, and a word longer than the grid is tall could only ever lie one way: both are left out.
    if (plain && line.size() <= Z(kWSRows)) words.push_back(line);
  }
  return words;
}

// Filled once by the board's OnSetup and kept between games, so the word objects carry their
// strike-out state over until RandomizeWords resets them.
std::vector<Ref<TWSWord>>& WordSearchAllWords() {
  static std::vector<Ref<TWSWord>> words;
  return words;
}

std::vector<Ref<TWSWord>>& WordSearchPool() {
  static std::vector<Ref<TWSWord>> pool;
  return pool;
}

WordSearchStyles& GetWordSearchStyles() {
  static WordSearchStyles styles;
  return styles;
}

// ---- Cells

float TWSChar::CenterX(int gx) const { return static_cast<float>(gx + c * kWSCell + kWSCell / 2); }
float TWSChar::CenterY(int gy) const { return static_cast<float>(gy + r * kWSCell + kWSCell / 2); }

void TWSChar::Draw(int gx, int gy, const Ref<TWSChar>& hover) {
  if (!Char) return;
  platform::SetColor(0, 0, 0);
  platform::SetAlpha(0.1f);
  platform::DrawRect(static_cast<float>(gx + c * kWSCell + 1), static_cast<float>(gy + r * kWSCell + 1), kWSCell - 2,
                     kWSCell - 2);
  platform::SetColor(255, 255, 255);
  platform::SetAlpha(1);
  DrawLetter(*this, gx, gy, GetWordSearchStyles().Normal);
  // Compared by identity, so only the very cell under the pointer gets the second letter on top.
  if (hover.Get() == this) DrawLetter(*this, gx, gy, GetWordSearchStyles().Hover);
}

void TWSChar::DrawHover(int gx, int gy) { DrawLetter(*this, gx, gy, GetWordSearchStyles().Clicked); }

void TWSChar::DrawStart(int gx, int gy) { DrawLetter(*this, gx, gy, GetWordSearchStyles().Clicked); }

// The 40 matches the square painted in Draw (kWSCell less 1 pixel on each side) and has to change
// with it. The strips between the squares belong to no cell, so the pointer can be inside the grid
// with no letter under it.
int TWSChar::isHover(int gx, int gy) { return Mouse::InRect(gx + c * kWSCell + 1, gy + r * kWSCell + 1, 40, 40); }

// Needs the Normal style to be set already. A crossing word calls this again with the same code,
// which changes nothing.
void TWSChar::SetChar(int code) {
  Char = code;
  const StyleScope scope(GetWordSearchStyles().Normal);
  const String text(1, static_cast<char16_t>(code));
  w = ClassTextWidth(text);
  h = ClassTextHeight(text);
}

// ---- Words

void TWSWord::Init(StringView text) {
  Text = String(text);
  // Cleared so that a second Init does not append to the old codes. The codes are compared
  // directly with TWSChar::Char in PutWord and GetWordByArr.
  Arr.clear();
  for (char16_t ch : Text) Arr.push_back(ch);
  const StyleScope scope(GetWordSearchStyles().List);
  Width = ClassTextWidth(Text);
  Height = ClassTextHeight(Text);
}

void TWSWord::Draw(float x, float y) {
  // The animation advances as the word is drawn: 0.01 per unit of FrameFactor, so 100 frames at
  // factor 1. The target caps it, which holds an unfound word at 0.
  FoundPer = std::min(dFoundPer, FoundPer + 0.01f * FrameFactor());
  if (FoundPer < 0) FoundPer = 0;
  DrawClassText(Text, x, y);
  if (FoundPer == 0) return;
  if (FoundPer < 1) {
    platform::SetColor(255, 0, 0);
    platform::SetBlend(platform::kLightBlend);
    // The angle runs through 720 degrees, two full waves, over the strike-out; the glow peaks at
    // FoundPer 0.125 (90 degrees) and 0.625 (450 degrees).
    platform::SetAlpha(std::sin(720.0f * FoundPer * 3.14159265f / 180.0f));
    DrawClassText(Text, x, y);
    platform::SetBlend(platform::kAlphaBlend);
    platform::SetAlpha(1);
  }
  platform::SetColor(255, 0, 0);
  // The bar grows from the left: a word 80 wide at FoundPer 0.25 has 20 pixels struck. White is
  // set again afterwards because the list sets it only once, before its first word.
  platform::DrawRect(x, y + static_cast<float>(Height) / 2.0f - 3.0f, static_cast<float>(Width) * FoundPer, 6);
  platform::SetColor(255, 255, 255);
}

int TWSWord::GetSize() const { return static_cast<int>(Arr.size()); }

void TWSWord::Reset() {
  FoundPer = 0;
  dFoundPer = 0;
}

// Sets only the target; Draw brings FoundPer up to it. isCrossed reads the target too, so a word
// counts as found at once and the win does not wait for the bar.
void TWSWord::Cross() { dFoundPer = 1; }

int TWSWord::isCrossed() const { return dFoundPer == 1 ? 1 : 0; }

// ---- Lines

void TWSLine::Free() {
  StartChar = nullptr;
  EndChar = nullptr;
}

void TWSLine::Draw(int gx, int gy) {
  if (!StartChar || !EndChar) return;
  RedLine(StartChar->CenterX(gx), StartChar->CenterY(gy), EndChar->CenterX(gx), EndChar->CenterY(gy));
  platform::SetColor(255, 255, 255);
  platform::SetLineWidth(2);
}

Ref<TWSLine> TWSLine::CreateNew(const Ref<TWSChar>& start, const Ref<TWSChar>& end) {
  Ref<TWSLine> line = New<TWSLine>();
  line->StartChar = start;
  line->EndChar = end;
  return line;
}

// ---- The game

int TWordSearchGame::GridX() const { return static_cast<int>(x); }
int TWordSearchGame::GridY() const { return static_cast<int>(y); }

// The sign tests must come before Z. With the grid cleared, every position gives Null.
Ref<TWSChar> TWordSearchGame::At(int row, int col) const {
  if (row < 0 || col < 0 || Z(row) >= Tile.size() || Z(col) >= Tile[Z(row)].size()) return nullptr;
  return Tile[Z(row)][Z(col)];
}

// Only the references to the words go; the words themselves stay in WordSearchAllWords for the
// next game. Hover and StartTile are dropped so that they do not keep cells of the old grid.
void TWordSearchGame::FreeGame() {
  for (const Ref<TWSLine>& line : Lines) line->Free();
  Lines.clear();
  Tile.clear();
  CurrWordsList.clear();
  Hover = nullptr;
  StartTile = nullptr;
}

void TWordSearchGame::OnFree() { FreeGame(); }

void TWordSearchGame::OnSetup() {
  // The List style has to be in place before the Init calls below, which measure each word in it.
  WordSearchStyles& styles = GetWordSearchStyles();
  styles.List = ClassManager::GetTextClass(u"WordSearch_List");
  styles.Normal = ClassManager::GetTextClass(u"WordSearch_Normal");
  // The list outlives the board, so a later setup renews the styles but does not read the file
  // again.
  if (!WordSearchAllWords().empty()) return;
  const String file = LocalFolder + u"txt/Mini_WordSearch_Words.txt";
  String text;
  if (!platform::LoadText(file, text)) AppWarning(u"The word search's word list cannot be read: " + file);
  for (const String& word : ParseWordSearchWords(text)) {
    Ref<TWSWord> w = New<TWSWord>();
    w->Init(word);
    WordSearchAllWords().push_back(w);
  }
  // Asked only when the file exists, so a missing file gives just the first warning.
  if (WordSearchAllWords().empty() && platform::FileType(file) == platform::FILETYPE_FILE)
    AppWarning(u"The word search's word list '" + file + u"' holds no word of 1 to " + platform::IntToString(kWSRows) +
               u" letters A to Z; the game has nothing to hide.");
}

void TWordSearchGame::OnPrepare() {
  FreeGame();
  Holded = 0;
  NewWordSearchGame();
}

void TWordSearchGame::NewWordSearchGame() {
  Tile.assign(Z(kWSRows), {});
  for (int i = 0; i < kWSRows; ++i)
    for (int j = 0; j < kWSCols; ++j) {
      Ref<TWSChar> ch = New<TWSChar>();
      ch->r = i;
      ch->c = j;
      Tile[Z(i)].push_back(ch);
    }
  // Words go in before the filler: PutWord accepts only empty cells or matching letters, and a
  // grid already full of random letters would refuse nearly every word.
  RandomizeWords();
  for (const Ref<TWSLine>& line : Lines) line->Free();
  Lines.clear();
  RandomizeTheRest();
}

void TWordSearchGame::RandomizeWords() {
  CurrWordsList.clear();
  std::vector<Ref<TWSWord>>& pool = WordSearchPool();
  pool.clear();
  for (const Ref<TWSWord>& w : WordSearchAllWords()) {
    pool.push_back(w);
    w->Reset();
  }
  // Fewer than kWSWords words may be placed, either because the pool runs out or because
  // AddRandomWord finds no room.
  for (int k = 0; k < kWSWords && !pool.empty(); ++k) AddRandomWord();
}

void TWordSearchGame::AddRandomWord() {
  std::vector<Ref<TWSWord>>& pool = WordSearchPool();
  for (int pick = 0; pick < kPicks && !pool.empty(); ++pick) {
    const size_t index = Z(platform::Rand(0, static_cast<int>(pool.size()) - 1));
    // Held by value, since the erase below removes the pool's own entry while the word is still
    // needed.
    const Ref<TWSWord> word = pool[index];
    const int len = word->GetSize();
    for (int t = 0; t < kTries; ++t) {
      // 0 runs right, 1 down, 2 down-right. The start is drawn so that the whole word fits: 5
      // letters running right start at column 0 to 19, and 19 + 4 is 23, the last column. A word
      // that finds no place stays in the pool and may be drawn again.
      const int d = platform::Rand(0, 2);
      int row = 0, col = 0;
      if (d == 0) {
        row = platform::Rand(0, kWSRows - 1);
        col = platform::Rand(0, kWSCols - len);
      } else if (d == 1) {
        row = platform::Rand(0, kWSRows - len);
        col = platform::Rand(0, kWSCols - 1);
      } else {
        row = platform::Rand(0, kWSRows - len);
        col = platform::Rand(0, kWSCols - len);
      }
      if (PutWord(word, row, col, d)) {
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
        CurrWordsList.push_back(word);
        return;
      }
    }
  }
}

int TWordSearchGame::PutWord(const Ref<TWSWord>& word, int row, int col, int d) {
  const int dr = d == 0 ? 0 : 1;
  const int dc = d == 1 ? 0 : 1;
  const int len = word->GetSize();
  if (len == 0) return 0;
  // Every cell is checked before any is written, so a refused word leaves no letters behind. The
  // second loop can then use At without testing for Null.
  for (int i = 0; i < len; ++i) {
    const Ref<TWSChar> ch = At(row + i * dr, col + i * dc);
    if (!ch || (ch->Char != 0 && ch->Char != word->Arr[Z(i)])) return 0;
  }
  for (int i = 0; i < len; ++i) At(row + i * dr, col + i * dc)->SetChar(word->Arr[Z(i)]);
  return 1;
}

void TWordSearchGame::RandomizeTheRest() {
  for (auto& row : Tile)
    for (const Ref<TWSChar>& ch : row)
      if (!ch->Char) ch->SetChar(platform::Rand(65, 90));
}

// An empty list also gives 1, which is why the screen's OnUpdate checks for words first.
int TWordSearchGame::isAllFound() {
  for (const Ref<TWSWord>& w : CurrWordsList)
    if (!w->isCrossed()) return 0;
  return 1;
}

// Accepts a row, a column or either diagonal: (2,3) to (5,6) differs by 3 both ways. A single cell
// passes as well. CheckLine then refuses the diagonal that no word uses.
int TWordSearchGame::isLineLegitimate(const Ref<TWSChar>& a, const Ref<TWSChar>& b) {
  if (!a || !b) return 0;
  return a->r == b->r || a->c == b->c || std::abs(a->r - b->r) == std::abs(a->c - b->c) ? 1 : 0;
}

// Compares letters, not positions, so a word spelled by chance elsewhere in the grid counts too.
// Crossed words are skipped, so a repeated word's second copy can still be matched.
Ref<TWSWord> TWordSearchGame::GetWordByArr(const std::vector<int>& codes) {
  for (const Ref<TWSWord>& w : CurrWordsList)
    if (!w->isCrossed() && w->Arr == codes) return w;
  return nullptr;
}

Ref<TWSWord> TWordSearchGame::CheckLine(Ref<TWSChar> s, Ref<TWSChar> e) {
  if (!s || !e || !isLineLegitimate(s, e)) return nullptr;
  int dr = e->r - s->r;
  int dc = e->c - s->c;
  // Down-left and up-right read no word, whichever end the drag began at.
  if ((dr > 0 && dc < 0) || (dr < 0 && dc > 0)) return nullptr;
  // Mixed signs are gone by now, so swapping the ends makes both differences zero or positive. A
  // drag from (5,6) to (2,3) gives -3 and -3, and is read from (2,3) with 3 and 3.
  if (dr < 0 || dc < 0) {
    std::swap(s, e);
    dr = -dr;
    dc = -dc;
  }
  // Counts steps, not letters: 3 steps read 4 cells. On a diagonal both differences are equal, so
  // either would do.
  const int n = dr != 0 ? dr : dc;
  std::vector<int> codes;
  for (int i = 0; i <= n; ++i) {
    const Ref<TWSChar> ch = At(s->r + i * Sign(dr), s->c + i * Sign(dc));
    if (!ch) return nullptr;
    codes.push_back(ch->Char);
  }
  const Ref<TWSWord> word = GetWordByArr(codes);
  if (!word) return nullptr;
  word->Cross();
  Lines.push_back(TWSLine::CreateNew(s, e));
  return word;
}

void TWordSearchGame::OnUpdate() {
  const int gx = GridX(), gy = GridY();
  auto under = [&]() -> Ref<TWSChar> {
    for (auto& row : Tile)
      for (const Ref<TWSChar>& ch : row)
        if (ch->isHover(gx, gy)) return ch;
    return nullptr;
  };
  // This is the button's state, not the moment of pressing: a button pressed off the letters
  // starts the drag at the first letter it is moved onto.
  const bool down = Mouse::down[1] != 0;
  if (!Holded) {
    Hover = under();
    if (Hover && down) {
      Holded = 1;
      StartTile = Hover;
    }
  } else if (down) {
    Hover = under();
  } else {
    // Hover is still the cell from the last update with the button down. If the pointer was then
    // off the letters it is Null, and CheckLine finds nothing.
    CheckLine(StartTile, Hover);
    Holded = 0;
    Hover = nullptr;
  }
}

void TWordSearchGame::OnDraw() {
  const int gx = GridX(), gy = GridY();
  for (auto& row : Tile)
    for (const Ref<TWSChar>& ch : row) ch->Draw(gx, gy, Hover);
  for (const Ref<TWSLine>& line : Lines) line->Draw(gx, gy);
  // Drawn last, so the drag lies over the letters and the found lines. The two end letters show
  // even when the line between them is not legitimate; the red line does not.
  if (Holded && Hover && StartTile) {
    StartTile->DrawStart(gx, gy);
    Hover->DrawHover(gx, gy);
    if (isLineLegitimate(StartTile, Hover)) {
      RedLine(StartTile->CenterX(gx), StartTile->CenterY(gy), Hover->CenterX(gx), Hover->CenterY(gy));
      platform::SetColor(255, 255, 255);
      platform::SetLineWidth(1);
    }
  }
}

// ---- The list

void TWordSearchList::OnDraw() {
  // Looked up at the first draw that finds the screen, then kept; until then nothing is drawn.
  if (!Game) Game = WordSearchScreen() ? WordSearchScreen()->Game : nullptr;
  if (!Game) return;
  const StyleScope scope(GetWordSearchStyles().List);
  platform::SetColor(255, 255, 255);
  const float w = Dim ? Dim->w : 0;
  for (size_t k = 0; k < Game->CurrWordsList.size(); ++k) {
    const Ref<TWSWord>& word = Game->CurrWordsList[k];
    const float line = y + static_cast<float>(k / 2 * kListLine);
    if (k % 2 == 0)
      word->Draw(x, line);
    else
      word->Draw(x + w - static_cast<float>(word->Width), line);
  }
}

// ---- The screen

void TMiniWordSearch::OnSetup() {
  // May be Null, as may LabelTime; the code that uses them tests for it.
  Game = Cast<TWordSearchGame>(FindGameObject(u"Game"));
  WordSearchStyles& styles = GetWordSearchStyles();
  styles.Normal = ClassManager::GetTextClass(u"WordSearch_Normal");
  styles.Hover = ClassManager::GetTextClass(u"WordSearch_Hover");
  styles.Clicked = ClassManager::GetTextClass(u"WordSearch_Clicked");
  LabelTime = Cast<TUILabel>(FindGameObject(u"Label_Time"));
  OnSetupGameBase();
}

void TMiniWordSearch::UpdateLabels() {
  if (LabelTime) LabelTime->SetText(GetTimeString());
}

void TMiniWordSearch::OnPrepare() {
  // Lets Win run again; until the next prepare, isOver keeps OnUpdate from calling it more than
  // once.
  isOver = 0;
  PrepareTime();
  UpdateLabels();
  // The words are dealt as the game's board prepares, after this: the list they come from is asked.
  if (WordSearchAllWords().empty()) AppWarning(u"The word search has no words to hide.");
}

void TMiniWordSearch::OnUpdate() {
  // A game without words is no game to win: it pays nothing.
  if (!isOver && Game && !Game->CurrWordsList.empty() && Game->isAllFound()) Win();
  UpdateTime();
  UpdateLabels();
}

void TMiniWordSearch::Interface() {
  AskTutorialOnce();
  TMiniGameBase::Interface();
}

void TMiniWordSearch::Win() {
  // Set before the pop-up is looked up, so the game counts as won even when there is no summary to
  // show.
  isOver = 1;
  const Ref<TMiniSummary>& summary = MiniSummaryPopUp();
  if (!summary) return;
  summary->SetMiniGame(WordSearchScreen(), u"WordSearch");
  ShowPopUp(summary);
}

// ---- Start-up

Ref<TMiniWordSearch>& WordSearchScreen() {
  static Ref<TMiniWordSearch> screen;
  return screen;
}

void RegisterWordSearchClasses() {
  TWSChar::StaticClass();
  TWSWord::StaticClass();
  TWSLine::StaticClass();
  TWordSearchGame::StaticClass();
  TWordSearchList::StaticClass();
  TMiniWordSearch::StaticClass();
}

void RegisterWordSearchPrototypes() {
  RegisterPrototype(New<TWordSearchGame>());
  RegisterPrototype(New<TWordSearchList>());
}

void CreateMiniWordSearch() {
  // Stored before Init is called, so anything Init runs can already reach the screen through
  // WordSearchScreen.
  WordSearchScreen() = New<TMiniWordSearch>();
  WordSearchScreen()->Init(204, u"Mini_WordSearch");
}
