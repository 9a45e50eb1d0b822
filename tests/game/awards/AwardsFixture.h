#pragma once
// The awards over the real frame steps on a replaced clock: a play screen and a summary that hold
// the award pop-in, a player in a temporary folder, and award tables written by each test (or the
// shipped one, with the shipped awards pop-up, its texts and styles).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/media/MediaFixture.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIButton.h"
#include "engine/presentation/ui/UIImage.h"
#include "engine/presentation/ui/UIText.h"
#include "game/awards/Awards.h"
#include "game/awards/AwardsScreen.h"
#include "game/hud/Summary.h"
#include "game/maingame/MainGameSeams.h"
#include "game/shell/TempScreen.h"
#include "game/title/TitleScreen.h"
#include "gamebase/profiles/Profile.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "support/FrameDriver.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace awardstest {

// The pop-in as the shipped screens hold it, without its pictures; with or without its animator.
inline std::string PopIn(int id, const std::string& state, bool animated = true) {
  std::string s = "Object{\n\tType = 1048, \"TGiveAwardObject\"\n\tBase = \"GiveAwardInfo\", " + std::to_string(id) +
                  "\n\tState = \"" + state + "\"\n";
  if (animated)
    s +=
        "\tAnimator{\n\t\tAnim{\n\t\t\tId = 0\n\t\t\tName = \"In\"\n\t\t\tStandardPlayTime = 1000\n"
        "\t\t\tGradient = \"255,255,255,0,0,0#255,255,255,1,1,0\"\n\t\t}\n"
        "\t\tAnim{\n\t\t\tId = 1\n\t\t\tName = \"Out\"\n\t\t\tStandardPlayTime = 2000\n"
        "\t\t\tGradient = \"255,255,255,1,0,0#255,255,255,0,1,0\"\n\t\t}\n\t}\n";
  s += "\tObject{\n\t\tType = 6, \"TUILabel\"\n\t\tBase = \"Title\", " + std::to_string(id + 1) +
       "\n\t\tState = \"0,0,0,0\"\n\t}\n\tObject{\n\t\tType = 5, \"TUITextBox\"\n\t\tBase = \"Subtitle\", " +
       std::to_string(id + 2) + "\n\t\tState = \"0,40,400,0\"\n\t}\n}\n";
  return s;
}

// A summary with only its "Center", the two buttons it cannot work without and the pop-in.
inline std::string SummaryFile() {
  return std::string("Data{\n\tType = 0\n}\nObject{\n\tType = 0, \"TGameObject\"\n\tBase = \"Center\", 1\n\tState = \"960,540\"\n") +
         "\tAnimator{\n\t\tAnim{\n\t\t\tId = 0\n\t\t\tName = \"Show\"\n\t\t\tStandardPlayTime = 500\n"
         "\t\t\tGradient = \"255,255,255,0,0,0#255,255,255,1,1,0\"\n\t\t}\n"
         "\t\tAnim{\n\t\t\tId = 1\n\t\t\tName = \"Hide\"\n\t\t\tStandardPlayTime = 500\n"
         "\t\t\tGradient = \"255,255,255,1,0,0#255,255,255,0,1,0\"\n\t\t}\n\t}\n"
         "\tObject{\n\t\tType = 14, \"TUILightButton\"\n\t\tBase = \"ButtonRestart\", 20\n\t\tState = \"-300,300,200,100\"\n\t}\n"
         "\tObject{\n\t\tType = 14, \"TUILightButton\"\n\t\tBase = \"ButtonPlay\", 21\n\t\tState = \"100,300,200,100\"\n\t}\n" +
         PopIn(8, "0,-420,0,0") + "}\n";
}

// One award block: id, text lines 2 id - 1 and 2 id, where it is tested and its condition.
inline std::string AwardBlock(int id, int atSummary, const std::string& condition) {
  return "Award{\n\tId = " + std::to_string(id) + "\n\tName = " + std::to_string(2 * id - 1) +
         "\n\tDescr = " + std::to_string(2 * id) + "\n\tisAtSummary = " + std::to_string(atSummary) +
         "\n\tCondition = \"" + condition + "\"\n}\n";
}

class AwardsFixture : public ::testing::Test, protected testsupport::FrameDriver {
protected:
  void SetUp() override {
    TUIImage::StaticClass();
    TUILabel::StaticClass();
    TUITextBox::StaticClass();
    TUILightButton::StaticClass();
    TAppAnimator::StaticClass();
    TTempScreen::StaticClass();
    TSummary::StaticClass();
    TSummaryLevel::StaticClass();
    RegisterAwardClasses();
    InstallAnimatorComponent();
    InstallWidgetScreenHooks();
    platform::SetHeadlessDisplay(true);
    ASSERT_TRUE(platform::OpenDisplay(320, 240));

    folders_.Save(dir_.Path());
    const String root = platform::FromUtf8(dir_.Path().string()) + u"/";
    BaseDir = ScreensFolder = PopUpsFolder = root;
    LocalFolder = root + u"Local/en/";
    UserFolder = root + u"User/";
    AppDataFolder = root + u"App/";
    for (const char* folder : {"Local/en/txt", "User", "App"}) std::filesystem::create_directories(dir_.Path() / folder);
    std::string texts;
    for (int i = 1; i <= 32; ++i) texts += "Award " + std::to_string(i) + "\nHow to earn " + std::to_string(i) + "\n";
    dir_.Write("Local/en/txt/Awards.txt", texts);
    dir_.Write("MainGame/MainGame.AppScreen", "Data{\n\tType = 0\n}\n" + PopIn(98, "750,118,0,0"));
    dir_.Write("MainGame/SinglePix.png", mediatest::Bmp(1, 1));
    dir_.Write("Summary/Summary.AppScreen", SummaryFile());
    platform::ForgetFolderCache();

    testsupport::ReplaceClock(now_);
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    ClearRecentReports();
    CurrentProfile = New<TProfile>();
    CurrentProfile->Name = u"Ann";
  }

  void TearDown() override {
    CurrentProfile = nullptr;
    AwardList().clear();
    AwardsScreenPopUp() = nullptr;
    SummaryPopUp() = nullptr;
    GetMainGameSeams() = {};
    GetSummarySeams() = {};
    GetProfileSeams() = {};
    GetFrontSeams() = {};
    GetAwardStyles() = {};
    ClassManager::ResetState();
    ClearPrototypes();
    MainLoop::ResetState();
    Loader::Clear();
    Mouse::ResetState();
    testsupport::RestoreClock();
    folders_.Restore();
    platform::ShutdownDisplay();
  }

  void WriteAwards(const std::string& blocks) {
    dir_.Write("Awards/Awards.BlockFile", blocks);
    platform::ForgetFolderCache();
  }

  // The award table, the play screen (prepared and current) and the summary, set up as the loader
  // leaves them, with the hooks start-up installs.
  void MakeScreens() {
    CreateAwards();
    LoadAwards();
    play_ = New<TTempScreen>();
    play_->Init(1, u"MainGame");
    play_->SetupNow();
    CreateSummary();
    SummaryPopUp()->SetupNow();
    play_->Prepare();
    SetScreen(play_);
    popIn_ = Cast<TGiveAwardObject>(play_->FindGameObject(u"GiveAwardInfo"));
    ASSERT_TRUE(popIn_);
  }

  // A frame of the play screen's playing state: the frame steps, then its two award calls.
  void PlayFrame() {
    Frame();
    const MainGameSeams& seams = GetMainGameSeams();
    if (seams.CheckGameAwards) seams.CheckGameAwards();
    if (seams.GiveNextAwaitingAward) seams.GiveNextAwaitingAward();
  }

  int Warnings(const char16_t* part) const {
    int n = 0;
    for (const ReportLine& line : RecentReports())
      if (line.kind == ReportKind::Warning && line.text.find(part) != String::npos) ++n;
    return n;
  }

  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
  Ref<TTempScreen> play_;
  Ref<TGiveAwardObject> popIn_;
};

}  // namespace awardstest
