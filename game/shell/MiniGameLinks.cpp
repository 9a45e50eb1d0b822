#include "game/shell/MiniGameLinks.h"

#include "engine/core/appcore/MainLoop.h"
#include "game/hud/Summary.h"
#include "game/shell/GameStartup.h"
#include "game/title/TitleScreen.h"
#include "minigames/battleships/BattleShips.h"
#include "minigames/frame/MiniGames.h"

void RegisterMiniGameClasses() {
  RegisterMiniGameFrameClasses();
  RegisterBattleShipsClasses();
}

void RegisterMiniGamePrototypes() {
  RegisterMiniGameFramePrototypes();
  RegisterBattleShipsPrototypes();
}

void CreateMiniGameScreens() {
  CreateBattleShips();
  CreateBattleShipsPutShips();
  CreateMiniGameFramePopUps();
}

void ConnectMiniGames() {
  GetFrontSeams().ShowMiniGames = ShowMiniGamesChooser;
  SummarySeams& summary = GetSummarySeams();
  summary.MiniGamePrice = MiniGamePrice;
  summary.OfferMiniGame = OfferMiniGameUnlock;
  // A game started from the summary returns to the map.
  summary.PlayMiniGame = [](int game) { StartMiniGame(game, FindScreenByName(u"Map")); };
  GetMiniGamesSeams().CheatsOn = [] { return CheatsEnabled; };
}
