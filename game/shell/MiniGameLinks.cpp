/*
 * Bundles the start-up calls of the separate mini-games and plugs them into the title, the level
 * summary and the map through hook structs. Classes, prototypes and screens each get a function of
 * their own, and the two connect functions store plain functions or lambdas in the hooks. The
 * lambdas capture nothing and look up screens, pop-ups and flags when they are called, so
 * connecting does not depend on those objects existing yet.
 */
#include "game/shell/MiniGameLinks.h"

#include "engine/core/appcore/MainLoop.h"
#include "game/diary/Diary.h"
#include "game/hud/Summary.h"
#include "game/map/MapSeams.h"
#include "game/shell/GameStartup.h"
#include "game/title/TitleScreen.h"
#include "game/tutorial/MiniTutorial.h"
#include "minigames/battleships/BattleShips.h"
#include "minigames/blocks/Blocks.h"
#include "minigames/frame/MiniGames.h"
#include "minigames/marbles/Marbles.h"
#include "minigames/minesweeper/MineSweeper.h"
#include "minigames/puzzles/Puzzles.h"
#include "minigames/wordsearch/WordSearch.h"

void RegisterMiniGameClasses() {
  RegisterMiniGameFrameClasses();
  RegisterBattleShipsClasses();
  RegisterMarblesClasses();
  RegisterBlocksClasses();
  RegisterMineSweeperClasses();
  RegisterWordSearchClasses();
  RegisterPuzzlesClasses();
}

void RegisterMiniGamePrototypes() {
  RegisterBattleShipsPrototypes();
  RegisterMarblesPrototypes();
  RegisterBlocksPrototypes();
  RegisterWordSearchPrototypes();
  RegisterMineSweeperPrototypes();
  RegisterPuzzlesPrototypes();
  RegisterMiniGameFramePrototypes();
}

void CreateMiniGameScreens() {
  CreateBattleShips();
  CreateBattleShipsPutShips();
  CreateMiniSuperKulki();
  CreateMiniTetris();
  CreateMiniWordSearch();
  CreateMiniMineSweeper();
  CreateMiniPickPuzzles();
  CreateMiniPuzzles();
  CreateMiniGameFramePopUps();
}

void ConnectMiniGames() {
  GetFrontSeams().ShowMiniGames = ShowMiniGamesChooser;
  SummarySeams& summary = GetSummarySeams();
  summary.MiniGamePrice = MiniGamePrice;
  summary.OfferMiniGame = OfferMiniGameUnlock;
  // A game started from the summary returns to the map.
  summary.PlayMiniGame = [](int game) { StartMiniGame(game, FindScreenByName(u"Map")); };
  // The flag is read at each call, so a later change of it is seen without connecting again.
  GetMiniGamesSeams().CheatsOn = [] { return CheatsEnabled; };
  // The return type is spelled out because a lambda would otherwise deduce a value and copy the
  // vector.
  GetMineSweeperSeams().NumberColors = []() -> const std::vector<Ref<TRGB>>& { return MineSweeperColors(); };
  GetMiniGamesSeams().ShowHelp = [](int game) {
    const Ref<TMiniTutorialPopUp>& help = MiniTutorialPopUp();
    // Without the help pop-up the request is dropped; otherwise the lesson is chosen before the
    // pop-up shows.
    if (!help) return;
    help->SetLesson(game);
    ShowPopUp(help);
  };
}

void ConnectMapSeams() {
  MapSeams& map = GetMapSeams();
  map.MiniGamePrice = MiniGamePrice;
  // The map hands over the screen to return to, while the summary's hook looks up "Map" itself.
  map.PlayMiniGame = [](int game, const Ref<TAppScreen>& back) { StartMiniGame(game, back); };
  map.SetDiaryGoToScreen = [](const Ref<TAppScreen>& back) {
    if (DiaryScreen()) DiaryScreen()->GoToScreen = back;
  };
  map.LevelMiniature = [](int id) -> Ref<Object> {
    return DiaryScreen() ? Ref<Object>(DiaryScreen()->GetLevelMiniature(id)) : nullptr;
  };
}
