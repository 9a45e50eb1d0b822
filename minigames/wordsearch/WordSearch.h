#pragma once
// Word search: up to 38 words of the word list hidden in an 18 x 24 grid, each running right,
// down or down-right (crossing on shared letters), random letters elsewhere. A drag from a word's
// first letter to its last (either way) strikes it out of the two-column list; every word found
// wins. The rules live in the screen's child "Game", the list in a "TWordSearchList" beside it.
#include <vector>

#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIText.h"
#include "minigames/frame/MiniGames.h"

inline constexpr int kWSRows = 18;
inline constexpr int kWSCols = 24;
inline constexpr int kWSCell = 42;
inline constexpr int kWSWords = 38;

// One cell of the grid.
class TWSChar : public Object {
  QT_CLASS(TWSChar);

  int Char = 0;  // letter code; 0 none yet
  int r = 0, c = 0;
  int w = 0, h = 0;  // the letter's size in "WordSearch_Normal"

  virtual void Free() {}
  virtual void Draw(int gx, int gy, const Ref<TWSChar>& hover);
  virtual void DrawHover(int gx, int gy);
  virtual void DrawStart(int gx, int gy);
  virtual int isHover(int gx, int gy);
  virtual void SetChar(int code);
  float CenterX(int gx) const;
  float CenterY(int gy) const;
};

// A word of the list.
class TWSWord : public Object {
  QT_CLASS(TWSWord);

  String Text;
  std::vector<int> Arr;  // its letter codes
  float FoundPer = 0;    // strike-out progress
  float dFoundPer = 0;   // 1 once found
  int Width = 0, Height = 0;

  virtual void Init(StringView text);
  virtual void Draw(float x, float y);
  virtual int GetSize() const;
  virtual void Reset();
  virtual void Cross();
  virtual int isCrossed() const;
};

// A found word's line.
class TWSLine : public Object {
  QT_CLASS(TWSLine);

  Ref<TWSChar> StartChar, EndChar;

  virtual void Free();
  virtual void Draw(int gx, int gy);
  static Ref<TWSLine> CreateNew(const Ref<TWSChar>& start, const Ref<TWSChar>& end);
};

// The rules: the grid, the words placed, the drag and its check.
class TWordSearchGame : public TGameObject {
  QT_CLASS(TWordSearchGame);

  std::vector<std::vector<Ref<TWSChar>>> Tile;  // [row][column]
  std::vector<Ref<TWSWord>> CurrWordsList;      // placed this game, in placing order
  std::vector<Ref<TWSLine>> Lines;
  int Holded = 0;
  Ref<TWSChar> Hover;
  Ref<TWSChar> StartTile;

  virtual void FreeGame();
  void OnSetup() override;
  void OnDraw() override;
  void OnUpdate() override;
  void OnPrepare() override;
  void OnFree() override;
  virtual int isAllFound();
  virtual int isLineLegitimate(const Ref<TWSChar>& a, const Ref<TWSChar>& b);
  // The word the line spells, crossed and its line kept; Null when it spells none.
  virtual Ref<TWSWord> CheckLine(Ref<TWSChar> s, Ref<TWSChar> e);
  virtual Ref<TWSWord> GetWordByArr(const std::vector<int>& codes);
  virtual void NewWordSearchGame();
  virtual void RandomizeTheRest();
  virtual void RandomizeWords();
  virtual void AddRandomWord();
  virtual int PutWord(const Ref<TWSWord>& word, int row, int col, int d);

  int GridX() const;
  int GridY() const;
  // Null outside the grid.
  Ref<TWSChar> At(int row, int col) const;
};

// The two-column list of the placed words.
class TWordSearchList : public TGameObject {
  QT_CLASS(TWordSearchList);

  Ref<TWordSearchGame> Game;

  void OnDraw() override;
};

// The word-search screen "Mini_WordSearch".
class TMiniWordSearch : public TMiniGameBase {
  QT_CLASS(TMiniWordSearch);

  Ref<TWordSearchGame> Game;
  Ref<TUILabel> LabelTime;
  int isOver = 0;  // won this game: the summary is up

  void OnSetup() override;
  void UpdateLabels() override;
  void OnUpdate() override;
  void OnPrepare() override;
  void Interface() override;
  virtual void Win();
};

// The words of a word file's text: lines trimmed of characters below 33, upper-cased, and kept
// only when they are plain A to Z and fit the grid (at most 18 letters).
std::vector<String> ParseWordSearchWords(StringView text);
// Every word of the list (read once), and the pool not yet placed in this game.
std::vector<Ref<TWSWord>>& WordSearchAllWords();
std::vector<Ref<TWSWord>>& WordSearchPool();
// The letter styles, looked up when the screen and the game are set up.
struct WordSearchStyles {
  Ref<TTextClass> Normal, Hover, Clicked, List;
};
WordSearchStyles& GetWordSearchStyles();

// Start-up.
void RegisterWordSearchClasses();
void RegisterWordSearchPrototypes();
void CreateMiniWordSearch();
// Null until created.
Ref<TMiniWordSearch>& WordSearchScreen();
