// The animated pop-up base and the message pop-up over the real frame steps: input ignored while
// the show plays, the hide closing the pop-up when it ends, the order of ShowInfo's action and
// hide, which buttons show, and a pop-up whose data lacks its "Center".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/appcore/Loader.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "engine/presentation/components/Animator.h"
#include "engine/presentation/media/AppFont.h"
#include "engine/presentation/text/TextBox.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIButton.h"
#include "gamebase/screens/PopUp.h"
#include "gamebase/screens/PopUpFixture.h"
#include "platform/Files.h"
#include "support/FrameDriver.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace {

using popuptest::kPopUpFile;

class PopUpTest : public popuptest::PopUpFixture {
protected:
  void SetUp() override {
    PopUpFixture::SetUp();
    screen = New<TAppScreen>();
    screen->Name = u"Back";
    MainLoop::SetCurrScreen(screen);
  }
  Ref<TInfoPopUp> MakeInfo(const std::string& file = kPopUpFile) {
    platform::CreateDir(PopUpsFolder + u"Info/", true);
    EXPECT_TRUE(platform::WriteFileAtomic(PopUpsFolder + u"Info/Info.AppScreen", file));
    platform::ForgetFolderCache();
    CreateInfoPopUp();
    InfoPopUp()->Setup();
    return InfoPopUp();
  }

  bool Open(const Ref<TAppPopUp>& p) const { return screen->isPopUp(p) != 0; }

  Ref<TAppScreen> screen;
};

TEST_F(PopUpTest, ClicksDuringTheShowAreLostAndTheHideClosesAfter500Ms) {
  Ref<TInfoPopUp> info = MakeInfo();
  std::vector<std::string> order;
  ShowInfo(u"Sure?", [&] { order.push_back("ok"); });
  ASSERT_TRUE(Open(info));
  EXPECT_EQ(info->isShowing, 1);
  ASSERT_TRUE(info->Center);
  EXPECT_EQ(info->Text->CurrText, u"Sure?");
  Click(960, 660);  // on Ok (alone, so in the middle), while the show plays
  EXPECT_TRUE(order.empty());
  int frames = 2;
  while (info->isShowing && frames < 100) {
    Frame(0, 0, false);
    ++frames;
  }
  EXPECT_NEAR(frames * 17, 500, 34);
  Click(960, 660);
  ASSERT_EQ(order, std::vector<std::string>{"ok"});
  EXPECT_EQ(info->isHiding, 1);
  Click(960, 660);  // ignored while hiding
  EXPECT_EQ(order.size(), 1u);
  int ms = 34;
  while (Open(info) && ms < 2000) {
    Frame(0, 0, false);
    ms += 17;
  }
  EXPECT_FALSE(Open(info));
  EXPECT_NEAR(ms, 500, 34);
}

TEST_F(PopUpTest, TheActionRunsBeforeTheHideStarts) {
  Ref<TInfoPopUp> info = MakeInfo();
  int hidingWhenRun = -1;
  ShowInfo(u"Go", [&] { hidingWhenRun = info->isHiding; }, [&] { hidingWhenRun = 10 + info->isHiding; });
  info->GoCancel();
  EXPECT_EQ(hidingWhenRun, 10);
  EXPECT_EQ(info->isHiding, 1);
}

TEST_F(PopUpTest, ButtonsShowOnlyForTheActionsGiven) {
  Ref<TInfoPopUp> info = MakeInfo();
  struct Case {
    bool ok, cancel;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
    int runs = 0;
    ShowInfo(u"?", c.ok ? std::function<void()>([&] { ++runs; }) : nullptr,
             c.cancel ? std::function<void()>([&] { runs += 10; }) : nullptr);
    EXPECT_EQ(info->Button_Ok->isEnabled, c.ok ? 1 : 0);
    EXPECT_EQ(info->Button_Cancel->isEnabled, c.cancel ? 1 : 0);
    for (int i = 0; i < 40; ++i) Frame(0, 0, false);  // shown
    // Ok alone stands in the middle of the pair's place; beside Cancel, where the file puts it.
    EXPECT_FLOAT_EQ(info->Button_Ok->Dim->x, c.cancel ? -200.0f : -50.0f);
    Click(c.cancel ? 810 : 960, 660);  // Ok, when it shows
    Click(1110, 660);  // Cancel: taken only when Ok did not start the hide
    EXPECT_EQ(runs, c.ok ? 1 : c.cancel ? 10 : 0) << c.ok << c.cancel;
    if (Open(info)) ClosePopUp(info);
  }
}

TEST_F(PopUpTest, HidingTwiceRestartsTheHideAndClosesOnce) {
  Ref<TInfoPopUp> info = MakeInfo();
  ShowInfo(u"x", [] {});
  for (int i = 0; i < 40; ++i) Frame(0, 0, false);
  HidePopUp(info);
  for (int i = 0; i < 15; ++i) Frame(0, 0, false);
  HidePopUp(info);
  int ms = 0;
  while (Open(info) && ms < 2000) {
    Frame(0, 0, false);
    ms += 17;
  }
  EXPECT_NEAR(ms, 500, 34) << "the second hide starts the 500 ms again";
  EXPECT_FALSE(Open(info));
}

// A pop-up without "Center" shows and hides at once instead of never taking input again.
TEST_F(PopUpTest, APopUpWithoutCenterCountsItsAnimationsAsEndedAndSaysSo) {
  Ref<TInfoPopUp> info = MakeInfo(
      "Data{\n\tType = 0\n\tFlags = \"1 0 0 0 1 0\"\n}\n"
      "Object{\n\tType = 5, \"TUITextBox\"\n\tBase = \"Text\", 2\n\tText = \"-\"\n}\n"
      "Object{\n\tType = 14, \"TUILightButton\"\n\tBase = \"Button_Ok\", 3\n\tState = \"760,640,100,50\"\n}\n"
      "Object{\n\tType = 14, \"TUILightButton\"\n\tBase = \"Button_Cancel\", 4\n\tState = \"960,640,100,50\"\n}\n");
  int runs = 0;
  ShowInfo(u"x", [&] { ++runs; });
  ASSERT_FALSE(RecentReports().empty());
  EXPECT_NE(RecentReports().back().text.find(u"'Info'"), String::npos);
  Frame(0, 0, false);
  EXPECT_EQ(info->isShowing, 0);
  Click(910, 660);  // Ok alone, in the middle of the pair's place
  EXPECT_EQ(runs, 1);
  Frame(0, 0, false);
  EXPECT_FALSE(Open(info));
  ClearRecentReports();
}

// A message too high for the room above the buttons takes the first smaller style it fits, and a
// word too wide for a line (a file's path) is cut after its slashes. DejaVu Sans Mono: at 16, 10
// units a character and lines 19 high.
TEST_F(PopUpTest, ALongMessageTakesASmallerStyleAndAPathIsCutAfterItsSlashes) {
  const char* mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  ClassManager::ResetState();
  std::vector<Ref<TTextClass>> styles;
  for (const auto& [name, size] : {std::pair{u"Msg", 16}, std::pair{u"Msg-1", 12}, std::pair{u"Msg-2", 8}}) {
    Ref<TTextClass> style = CreateTextClass(GetAppFont(platform::FromUtf8(mono), size), nullptr, nullptr, nullptr);
    style->Name = name;
    ClassManager::AddClass(style);
    styles.push_back(style);
  }
  // The text 200 wide at the pop-up's middle, Ok's top 100 below it: 2 * (100 - 12) = 176 high at
  // most, nine lines of 19.
  std::string file = kPopUpFile;
  const std::string plain = "\tObject{\n\t\tType = 5, \"TUITextBox\"\n\t\tBase = \"Text\", 2\n\t\tText = \"-\"\n\t}\n";
  ASSERT_NE(file.find(plain), std::string::npos);
  file.replace(file.find(plain), plain.size(),
               "\tObject{\n\t\tType = 5, \"TUITextBox\"\n\t\tBase = \"Text\", 2\n\t\tState = \"0,0,200,0\"\n"
               "\t\tClass = \"Msg\"\n\t\tText = \"-\"\n\t}\n");
  Ref<TInfoPopUp> info = MakeInfo(file);
  ClearRecentReports();
  auto lines = [&] {
    std::vector<String> out;
    for (const Ref<TWordLine>& line : info->Text->TextBox->lines) {
      String text;
      for (const Ref<TWord>& word : line->words) text += (text.empty() ? u"" : u" ") + word->t;
      out.push_back(text);
    }
    return out;
  };
  auto words = [](int n, StringView word) {
    String text;
    for (int i = 0; i < n; ++i) text += (i ? u" " : u"") + String(word);
    return text;
  };
  struct Case {
    const char* name;
    String text;
    size_t style;
  };
  const Case cases[] = {
      {"a question", u"Sure?", 0},
      // Nine words of ten, one a line: nine lines of 19 fit; ten do not, and at 12 two share a line.
      {"nine lines", words(9, u"aaaaaaaaaa"), 0},
      {"ten lines", words(10, u"aaaaaaaaaa"), 1},
      {"too long for any", words(200, u"aaaaaaaaaa"), 2},
      {"a word of a hundred thousand letters", String(100000, u'w'), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowInfo(c.text, [] {});
    EXPECT_EQ(info->Text->Class, styles[c.style]);
    // Even in the smallest style: the lines that fit, the last ending in "...", none past the box.
    EXPECT_LE(info->Text->GetHeight(), 176.0f);
    const std::vector<String> shown = lines();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().ends_with(u"..."), c.style == 2) << platform::ToUtf8(shown.back());
    for (const Ref<TWordLine>& line : info->Text->TextBox->lines) EXPECT_LE(line->width, 200.0f);
    ClosePopUp(info);
  }

  // Twenty characters a line: the path is cut after the last slash that fits, a word without one
  // where the line is full, and every line stays within the box.
  ShowInfo(u"File '/aaaa/bbbbbbbb/cccccccccccc/dddddddddd.Profile' kept. " + String(45, u'x'), [] {});
  EXPECT_EQ(info->Text->Class, styles[0]);
  EXPECT_EQ(lines(), (std::vector<String>{u"File", u"'/aaaa/bbbbbbbb/", u"cccccccccccc/", u"dddddddddd.Profile'",
                                          u"kept.", String(20, u'x'), String(20, u'x'), String(5, u'x')}));
  for (const Ref<TWordLine>& line : info->Text->TextBox->lines) EXPECT_LE(line->width, 200.0f);
  ClosePopUp(info);
  EXPECT_TRUE(RecentReports().empty());
  ClassManager::ResetState();
}

}  // namespace
