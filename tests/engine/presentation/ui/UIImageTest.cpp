// Image widgets: their screen-file entries, where the picture is looked for, when it is loaded and
// queued, and how it is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "platform/DrawRecorder.h"
#include "tests/engine/presentation/ui/UIFixture.h"

using uitest::Bmp;
using platform::DrawOp;
using uitest::UIFixture;

namespace {

// Gives each test a screen with an 8 x 4 picture in its folder. Widgets come either from a written
// screen file, which runs the screen's loading, or from LoadOwn alone.
class UIImageTest : public UIFixture {
protected:
  void SetUp() override {
    UIFixture::SetUp();
    screen = MakeScreen("S");
    WriteFile(platform::ToUtf8(screen->GetUrl()) + "pic.bmp", Bmp(8, 4));
  }

  // The screen's first widget, an image.
  Ref<TUIImage> First() const { return Cast<TUIImage>(screen->Children.First()); }

  static std::string ImageBlock(const std::string& entries) {
    return "Object{\n\tType = 2\n\tBase = \"Img\", 1\n" + entries + "}\n";
  }

  Ref<TAppScreen> screen;
};

// Parses bare entries for LoadOwn, for tests that need no screen file.
Ref<TBlockFile> Block(const std::string& text) { return ParseBlockText(platform::FromUtf8(text), u"Object"); }

TEST_F(UIImageTest, DrawScaleAndHandleEntriesWithTheirZeroRules) {
  struct Case {
    const char* entries;
    float sx, sy;
    int hx, hy;
  };
  // A single scale value goes to both axes, and a 0 is read as 1 on its own axis only: "0, 3"
  // gives 1 and 3. Handles are taken as written, negative ones included.
  for (const Case& c : {Case{"", 1, 1, 0, 0}, Case{"DrawScale = 2\n", 2, 2, 0, 0}, Case{"DrawScale = 0, 0\n", 1, 1, 0, 0},
                        Case{"DrawScale = 0, 3\n", 1, 3, 0, 0}, Case{"DrawScale = 1.5, 0.5\nHandle = 4, -2\n", 1.5f, 0.5f, 4, -2}}) {
    Ref<TUIImage> w = New<TUIImage>();
    w->LoadOwn(Block(c.entries));
    EXPECT_EQ(w->DrawScaleX, c.sx) << c.entries;
    EXPECT_EQ(w->DrawScaleY, c.sy) << c.entries;
    EXPECT_EQ(w->HandleX, c.hx) << c.entries;
    EXPECT_EQ(w->HandleY, c.hy) << c.entries;
  }
}

TEST_F(UIImageTest, FlagsAndImageFlags) {
  Ref<TUIImage> w = New<TUIImage>();
  // By default a widget is enabled and loaded on demand. The six flags stand in the order of the
  // fields listed below.
  EXPECT_EQ(w->GetFlagsString(), u"1 0 0 0 0 1");
  w->SetFlagsFromString(u"0 1 1 1 1 0");
  EXPECT_EQ(std::vector<int>({w->isEnabled, w->isMipMapped, w->isFiltered, w->isLoadNowOn, w->isMidHandled,
                              w->isLoadedOnDemand}),
            std::vector<int>({0, 1, 1, 1, 1, 0}));
  EXPECT_EQ(w->GetFlagsString(), u"0 1 1 1 1 0");
  w->SetFlagsFromString(u"1 0");  // missing parts stay
  EXPECT_EQ(w->GetFlagsString(), u"1 0 1 1 1 0");
  // Mipmapping adds 4 and filtering 2, so both give 6. With neither the result is -1, not 0.
  for (auto [mip, filtered, flags] : std::vector<std::tuple<int, int, int>>{{1, 1, 6}, {1, 0, 4}, {0, 1, 2}, {0, 0, -1}}) {
    w->isMipMapped = mip;
    w->isFiltered = filtered;
    EXPECT_EQ(w->GetImageFlags(), flags);
  }
}

TEST_F(UIImageTest, TheUrlIsTakenRelativeToTheScreensFolderUnlessItStartsWithBdirOrZip) {
  struct Case {
    const char* url;
    String expected;
  };
  const String folder = screen->GetUrl();
  // The prefixes are compared exactly, so "Zip::" counts as an ordinary name and gets the folder
  // in front. An empty url stays empty and does not turn into the bare folder.
  for (const Case& c : {Case{"pic.bmp", folder + u"pic.bmp"}, Case{"[BDIR]gfx/a.bmp", u"[BDIR]gfx/a.bmp"},
                        Case{"zip::pack.zip//a.bmp", u"zip::pack.zip//a.bmp"},
                        Case{"Zip::pack.zip//a.bmp", folder + u"Zip::pack.zip//a.bmp"}, Case{"", u""}}) {
    Ref<TUIImage> w = New<TUIImage>();
    // The widget must be on the screen before its entries are read, because the folder comes from
    // that screen.
    screen->AddChild(w);
    w->LoadOwn(Block(std::string("Url = \"") + c.url + "\"\n"));
    EXPECT_EQ(w->Url, c.expected) << c.url;
    // LoadedUrl keeps the text as it was written, while Url holds the full path. GetRelativeUrl
    // takes the screen's folder off again.
    EXPECT_EQ(w->LoadedUrl, platform::FromUtf8(c.url));
    EXPECT_EQ(w->GetRelativeUrl(), platform::FromUtf8(c.url)) << c.url;
    screen->RemoveChild(w);
  }
  Ref<TUIImage> loose = New<TUIImage>();  // no screen: no folder
  loose->LoadOwn(Block("Url = \"pic.bmp\"\n"));
  EXPECT_EQ(loose->Url, u"pic.bmp");
}

TEST_F(UIImageTest, AWidgetNotLoadedOnDemandQueuesItsImageWithTheScreen) {
  // The fourth flag (load now) and the sixth (on demand) are both 0, which leaves the image to the
  // loader's queue.
  LoadScreen(screen, ImageBlock("\tFlags = \"1 0 0 0 0 0\"\n\tUrl = \"pic.bmp\"\n"));
  Ref<TUIImage> w = First();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->DoLoadOnDemand, 0);
  ASSERT_TRUE(w->Image);
  EXPECT_EQ(w->Image->isLoaded, 0);  // made now, loaded by the loader
  ASSERT_EQ(screen->Assets.Count(), 1);
  // The screen's list and the widget hold the same image object, so once the loader fills it the
  // widget has its picture.
  EXPECT_EQ(screen->Assets.First().Get(), w->Image.Get());
  ASSERT_EQ(Loader::Assets().size(), 1u);
  // LoadNext returns nonzero once nothing is left to load.
  while (!Loader::LoadNext()) {
  }
  EXPECT_EQ(w->Image->isLoaded, 1);
  EXPECT_EQ(w->GetImgWidth(), 8);
  EXPECT_TRUE(fatal.empty());
}

// An image with no file could never be loaded, so neither the screen nor a widget outside one may
// queue it. LoadNext then reports at once that it is done.
TEST_F(UIImageTest, AnEmptyUrlQueuesNothingSoTheLoaderRunsOn) {
  LoadScreen(screen, ImageBlock("\tFlags = \"1 0 0 0 0 0\"\n"));
  Ref<TUIImage> w = New<TUIImage>();  // outside any screen: the loader's queue
  w->LoadOwn(Block("Flags = \"1 0 0 0 0 0\"\nUrl = \"\"\n"));
  EXPECT_FALSE(First()->Image);
  EXPECT_EQ(screen->Assets.Count(), 0);
  EXPECT_TRUE(Loader::Assets().empty());
  EXPECT_EQ(Loader::LoadNext(), 1);
  EXPECT_TRUE(fatal.empty());
}

TEST_F(UIImageTest, OnDemandWidgetsLoadOnTheirFirstPreparation) {
  struct Case {
    const char* screenFlags;
    const char* widgetFlags;
  };
  // The widget's own switch (on by default), or the screen's.
  for (const Case& c : {Case{"1 0 0 0 1 0", ""}, Case{"1 0 1 0 1 0", "\tFlags = \"1 0 0 0 0 0\"\n"}}) {
    // In the second case the widget's own on-demand flag is 0, but the screen's third flag is 1
    // and wins. Each case has its own screen name and so its own folder and picture.
    screen = MakeScreen(c.widgetFlags[0] ? "OnDemandScreen" : "OnDemandWidget");
    WriteFile(platform::ToUtf8(screen->GetUrl()) + "pic.bmp", Bmp(8, 4));
    LoadScreen(screen, ImageBlock(std::string(c.widgetFlags) + "\tUrl = \"pic.bmp\"\n"), c.screenFlags);
    Ref<TUIImage> w = First();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->DoLoadOnDemand, 1);
    EXPECT_FALSE(w->Image);
    EXPECT_EQ(screen->Assets.Count(), 0);
    // Prepare makes and loads the image in one go: its width is known without the loader having
    // run.
    screen->Prepare();
    ASSERT_TRUE(w->Image);
    EXPECT_EQ(w->GetImgWidth(), 8);
  }
}

TEST_F(UIImageTest, SetupNowLoadsEveryImageAtOnce) {
  LoadScreen(screen, ImageBlock("\tUrl = \"pic.bmp\"\n"));
  EXPECT_FALSE(First()->Image);
  // Turns on each widget's load-now flag and loads its picture straight away, although the widget
  // was set to load on demand.
  screen->SetupNowImageAssets();
  ASSERT_TRUE(First()->Image);
  EXPECT_EQ(First()->isLoadNowOn, 1);
  EXPECT_EQ(First()->GetImgHeight(), 4);
}

TEST_F(UIImageTest, DrawnAtTheWorldPlaceWithItsScaleAndHandleOrAsARectangle) {
  LoadScreen(screen, ImageBlock("\tState = \"30,40,0,0\"\n\tFlags = \"1 0 0 1 0 0\"\n\tUrl = \"pic.bmp\"\n"
                                "\tDrawScale = 2, 3\n\tHandle = 1, 2\n"));
  Ref<TUIImage> w = First();
  ASSERT_TRUE(w && w->Image);
  {
    platform::DrawRecorder rec;
    screen->DrawScreen();
    ASSERT_EQ(rec.Calls().size(), 1u);
    const platform::DrawCall& call = rec.Calls()[0];
    EXPECT_EQ(call.op, DrawOp::Image);
    EXPECT_EQ(call.args, (std::vector<float>{30, 40}));
    EXPECT_EQ(call.state.scaleX, 2);
    EXPECT_EQ(call.state.scaleY, 3);
    EXPECT_EQ(call.image->HandleX(), 1);
    EXPECT_EQ(call.image->HandleY(), 2);
  }
  // The middle is taken from the plain 8 x 4 picture, giving 4 and 2, and the draw scale of 2 and
  // 3 plays no part.
  w->MidHandle();
  {
    platform::DrawRecorder rec;
    screen->DrawScreen();
    ASSERT_EQ(rec.Calls().size(), 1u);
    EXPECT_EQ(rec.Calls()[0].image->HandleX(), 4);
    EXPECT_EQ(rec.Calls()[0].image->HandleY(), 2);
  }
  w->SetHandle(0, 0);
  // The arguments are the drawn size, then the source place and the source size. The source place
  // is kept in whole pixels, so 1.9 becomes 1.
  w->SetRect(10, 20, 1.9f, 2, 3, 4);
  // The start offset moves only where the rectangle is drawn: x becomes 30 + 5 = 35 and the source
  // stays the same.
  w->DrawRectStartW = 5;
  {
    platform::DrawRecorder rec;
    screen->DrawScreen();
    ASSERT_EQ(rec.Calls().size(), 1u);
    EXPECT_EQ(rec.Calls()[0].op, DrawOp::SubImage);
    EXPECT_EQ(rec.Calls()[0].args, (std::vector<float>{35, 40, 10, 20, 1, 2, 3, 4, 0, 0}));
  }
  w->ClearRect();
  w->RGB->a = 0;  // invisible: nothing drawn
  {
    platform::DrawRecorder rec;
    screen->DrawScreen();
    EXPECT_TRUE(rec.Calls().empty());
  }
}

TEST_F(UIImageTest, RectanglePartsCopiesAndTheWrittenEntries) {
  LoadScreen(screen, ImageBlock("\tFlags = \"1 1 0 1 0 0\"\n\tUrl = \"pic.bmp\"\n\tDrawScale = 2\n\tHandle = 3, 1\n"));
  Ref<TUIImage> w = First();
  ASSERT_TRUE(w && w->Image);
  // The first four parts are of the scaled size, the last four of the plain picture. The start is
  // 0.5 x 16 = 8 and 0.25 x 8 = 2; the source starts at 0.5 x 8 = 4 and 0.5 x 4 = 2 and measures 4
  // x 1.
  w->SetRectPercent(0.5f, 0.25f, 1, 1, 0.5f, 0.5f, 0.5f, 0.25f);
  EXPECT_EQ(w->isRectDraw, 1);
  EXPECT_EQ(std::vector<float>({w->DrawRectStartW, w->DrawRectStartH, w->DrawRectW, w->DrawRectH}),
            std::vector<float>({8, 2, 16, 8}));  // parts of the scaled 16 x 8
  EXPECT_EQ(std::vector<float>({static_cast<float>(w->DrawRectSourceX), static_cast<float>(w->DrawRectSourceY),
                                w->DrawRectSourceW, w->DrawRectSourceH}),
            std::vector<float>({4, 2, 4, 1}));  // parts of the plain 8 x 4

  Ref<TUIImage> copy = Cast<TUIImage>(w->Copy());
  ASSERT_TRUE(copy);
  // A copy refers to the same image object and loads no second one, so a change to that image
  // shows in both widgets.
  EXPECT_EQ(copy->Image.Get(), w->Image.Get());
  EXPECT_EQ(copy->Url, w->Url);
  EXPECT_EQ(copy->DrawScaleY, 2);
  EXPECT_EQ(copy->HandleX, 3);
  EXPECT_EQ(copy->isMipMapped, 1);

  const Ref<TBlockFile> out = CreateBlock(u"Object");
  w->SaveOwn(out);
  // The url is written in its short form without the screen's folder, and the rectangle set above
  // is not written.
  EXPECT_EQ(BlockFileText(*out), u"DrawScale = 2.00000000, 2.00000000\nUrl = \"pic.bmp\"\nHandle = 3, 1\n\n");
  // The factors multiply the scale already there and reach the image itself: 2 x 0.5 = 1 and 2 x 2
  // = 4.
  w->ScaleAppObject_Own(0.5f, 2);
  EXPECT_EQ(w->Image->DrawScaleX, 1);
  EXPECT_EQ(w->Image->DrawScaleY, 4);
  w->FreeAsset();
  EXPECT_FALSE(w->Image);
  // A widget without an image reports a width of 0 and does not fault.
  EXPECT_EQ(w->GetImgWidth(), 0);
}

}  // namespace
