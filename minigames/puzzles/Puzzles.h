#pragma once
// The picture puzzle: one of six pictures cut into 6 rows of 10 pieces and shuffled by swapping
// pairs. The player picks a piece, then another, and the two fly to each other's places along an
// arc; a piece back in its own place locks. When all are back the picture fades in and, two
// seconds later, the mini summary opens. A picker pop-up chooses the picture; the rules live in
// the screen's child "PuzzleGame".
#include <array>
#include <cstdint>
#include <vector>

#include "engine/presentation/media/AppImage.h"
#include "minigames/frame/MiniGames.h"

// The board is centred on this point of the 1920 x 1080 screen.
inline constexpr int kPuzzleBoardCentreX = 960;
inline constexpr int kPuzzleBoardCentreY = 540;
inline constexpr int kPuzzleRows = 6;
inline constexpr int kPuzzleColumns = 10;
inline constexpr int kPuzzleSets = 6;
// The board's picture: a larger one would spill over the screen.
inline constexpr int kPuzzlePictureWidth = 1200;
inline constexpr int kPuzzlePictureHeight = 720;

// One piece: a rectangle of the picture, where it belongs and where it lies now (columns and rows
// from 1).
class TSinglePuzzle : public Object {
  QT_CLASS(TSinglePuzzle);

  Ref<TAppImage> Image;  // the whole picture
  int Width = 0, Height = 0;
  int SourceX = 0, SourceY = 0;
  int isPut = 0;      // 1 once back in its own place
  int isEnabled = 1;  // 0 while it flies in a swap (not drawn in place)
  int StartX = 0, StartY = 0;  // the board's top-left
  int DrawX = 0, DrawY = 0;    // its centre now
  int RealC = 0, RealR = 0;
  int CurrC = 0, CurrR = 0;
  float HoverA = 0, dHoverA = 0;  // hover glow and its target

  virtual void Free();
  // The piece at full size centred on (x, y), in the colour and alpha set now.
  virtual void DrawMyImage(float x, float y);
  virtual void Draw();
  // The red frame of the picked piece.
  virtual void DrawPicked();
  // The glow toward its target.
  virtual void Update();
  // The pointer over the piece's place; never for a put piece (its glow is cleared).
  virtual int isOver();
  virtual void PutCheck();
  // DrawX and DrawY from the place it lies in now.
  virtual void Place();
};

// The pieces of one picture.
class TPuzzleSet : public Object {
  QT_CLASS(TPuzzleSet);

  Ref<TAppImage> Image;
  std::vector<Ref<TSinglePuzzle>> Puzzles;  // row by row
  String Problem;  // why Load gave no pieces

  virtual void Free();
  // The picture, cut into rows x columns pieces in their own places, then shuffled. A picture
  // that cannot be read gives no pieces.
  virtual void Load(StringView url, int rows, int columns);
  // Pairs drawn at random without repeat exchange their places, so with an even count every
  // piece leaves its own.
  virtual void Randomize();
  virtual int AllDone() { return 0; }
  // Every piece back in its place (and at least one piece).
  virtual int AllPut();
};

// A swap in flight: two pieces along cubic arcs to each other's centre.
class TPuzzlePair : public Object {
  QT_CLASS(TPuzzlePair);

  std::array<Ref<TSinglePuzzle>, 2> p{};
  std::array<float, 2> x1{}, y1{}, x2{}, y2{};
  std::array<float, 2> mx1{}, my1{}, mx2{}, my2{};
  std::array<float, 2> x{}, y{};
  float per = 0;
  float perSpeed = 0.025f;

  // Both pieces drawn in place again.
  virtual void Free();
  virtual void Draw();
  // The two exchange places and each checks whether it is home.
  virtual void Put();
  // 1 once the swap is over (the pieces put and freed).
  virtual int Update();
  virtual void Start();
};

// The rules: hover, picks, swaps and the win.
class TPuzzleGameObject : public TGameObject {
  QT_CLASS(TPuzzleGameObject);

  static constexpr int kPlaying = 0, kWinning = 1, kDone = 2;

  int State = kPlaying;
  Ref<TPuzzleSet> PuzzleSet;
  Ref<TSinglePuzzle> HoverPuzzle;
  Ref<TSinglePuzzle> PickedPuzzle;
  Ref<TPuzzlePair> Pair;
  float StatePer = 0;   // the whole picture's fade-in
  int64_t WinTime = 0;  // application time at which the summary opens; 0 while not set

  virtual void DrawBack();
  virtual void DrawPuzzles();
  void OnDraw() override;
  virtual void UpdateWin();
  void OnUpdate() override;
  virtual void ClickPuzzle(const Ref<TSinglePuzzle>& piece);
  virtual void SetPuzzleSet(const Ref<TPuzzleSet>& set);
  virtual void MakePair(const Ref<TSinglePuzzle>& a, const Ref<TSinglePuzzle>& b);
  void OnFree() override;
};

// The picker: six pictures, the chosen one marked, and Ok.
class TMiniPickPuzzles : public TPopUp {
  QT_CLASS(TMiniPickPuzzles);

  std::array<Ref<TUIButton>, kPuzzleSets> Sets{};
  std::array<Ref<TGameObject>, kPuzzleSets> PickedSets{};
  Ref<TUILightButton> ButtonOK;
  int PickedSet = 0;

  void OnSetup() override;
  void OnUpdate() override;
  void OnPrepare() override;
  void OnInterface() override;
  // The chosen picture to the puzzle screen, and away.
  virtual void GoOk();
};

// The picture puzzle screen "Mini_Puzzles".
class TMiniPuzzles : public TMiniGameBase {
  QT_CLASS(TMiniPuzzles);

  Ref<TPuzzleSet> PuzzleSet;
  Ref<TPuzzleGameObject> PuzzleGame;
  Ref<TUILabel> LabelTime;  // "Label_Time": the clock, as the other games show it
  String txtPictureUnusable = u"This picture could not be loaded. Please pick another one.";
  std::array<bool, kPuzzleSets> Unusable{};  // the pictures found unusable since the screen opened

  void OnSetup() override;
  void OnUpdate() override;
  void OnPrepare() override;
  void UpdateLabels() override;
  // Picture n cut into rows x columns; the clock starts.
  virtual void SetPuzzleSet(int n, int rows, int columns);
  virtual void Win();
  virtual void ShowSummary();
  // The set dropped, so the picker opens again.
  virtual void DropPuzzleSet();
};

// Start-up.
void RegisterPuzzlesClasses();
void RegisterPuzzlesPrototypes();
void CreateMiniPuzzles();
void CreateMiniPickPuzzles();
// Null until created.
Ref<TMiniPuzzles>& PuzzlesScreen();
Ref<TMiniPickPuzzles>& PickPuzzlesPopUp();
