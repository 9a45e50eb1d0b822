/*
 * Groups the start-up work of the title, its pop-ups and the window icon, and links these to the
 * profile manager and the play screen. The links are lambdas stored in hook structs. Each one that
 * opens a pop-up or restarts music fetches its target when called and does nothing while that
 * target is null, so the hooks may be filled before the targets are created.
 */
#include "game/title/Front.h"

#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "game/maingame/MainGame.h"
#include "game/maingame/MainGameSeams.h"
#include "game/profiles/ProfileManager.h"
#include "game/title/Credits.h"
#include "game/title/GameMenus.h"
#include "game/title/Options.h"
#include "game/title/TitleScreen.h"
#include "gamebase/screens/PopUp.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/ImageDecode.h"

// StaticClass is called here for its registering effect; the results are not used.
void RegisterFrontClasses() {
  TOptions::StaticClass();
  TPickGameMode::StaticClass();
  TContinueGame::StaticClass();
  TInGameMenu::StaticClass();
  TCreditText::StaticClass();
  TCreditsObject::StaticClass();
  TCredits::StaticClass();
  TLogoPart::StaticClass();
  TTitleScreen::StaticClass();
}

void CreateFrontPopUps() {
  CreateOptions();
  CreatePickGameMode();
  CreateContinueGame();
  CreateInGameMenu();
  CreateCredits();
}

void CreateFrontScreens() {
  CreateFrontPopUps();
  CreateTitleScreen();
}

void ConnectFrontToProfiles() {
  FrontSeams& seams = GetFrontSeams();
  seams.AddNewProfile = [] {
    if (const Ref<TProfileManager>& manager = ProfileManagerPopUp()) manager->AddNewProfile();
  };
  seams.ShowProfiles = [] {
    if (const Ref<TProfileManager>& manager = ProfileManagerPopUp()) ShowPopUp(manager);
  };
}

// The hooks run both ways: two let the play screen reach the menu and the options, and one lets
// the options reach the play screen's music.
void ConnectFrontToPlayScreen() {
  MainGameSeams& play = GetMainGameSeams();
  play.ShowInGameMenu = [] {
    if (const Ref<TInGameMenu>& menu = InGameMenuPopUp()) ShowPopUp(menu);
  };
  play.RightMouseAvailable = [] { return IsRightMouseAvailable(); };
  GetFrontSeams().PlayScreenCheckMusic = [] {
    if (const Ref<TMainGame>& game = MainGame()) game->CheckMusic();
  };
}

void SetGameIcon() {
  const String url = AppDataFolder + u"Icon.png";
  // A missing file and an undecodable one get different warnings, and both return before the
  // window is touched.
  if (platform::FileType(url) != platform::FILETYPE_FILE) {
    WarningFileNotFound(url, u"");
    return;
  }
  const platform::Pixmap icon = platform::LoadImageFile(url);
  if (icon.Empty()) {
    AppWarning(u"Can't read the window's icon '" + url + u"'.");
    return;
  }
  platform::SetWindowIcon(icon);
}
