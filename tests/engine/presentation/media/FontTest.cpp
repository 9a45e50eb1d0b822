// Fonts cached by file and size.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/presentation/media/AppFont.h"
#include "tests/engine/presentation/media/MediaFixture.h"

using mediatest::MediaFixture;

namespace {

const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST_F(MediaFixture, FontsAreCachedByFileWithoutRegardToCaseAndBySize) {
  std::filesystem::copy_file(kSans, dir_.Path() / "App" / "Sans.ttf");
  platform::ForgetFolderCache();
  Ref<TAppFont> a = GetAppFont(u"sans.ttf", 16);  // a bare name: from the fonts folder
  ASSERT_TRUE(a);
  EXPECT_EQ(a->url, u"SANS.TTF");
  EXPECT_EQ(a->Size, 16);
  ASSERT_TRUE(a->Font);
  EXPECT_EQ(a->Font->PixelSize(), 16);
  EXPECT_EQ(GetAppFont(u"SANS.TTF", 16), a);
  Ref<TAppFont> b = GetAppFont(u"Sans.ttf", 18);
  EXPECT_NE(b, a);
  EXPECT_EQ(b->Font->PixelSize(), 18);

  a->Free();
  EXPECT_FALSE(a->Font);
  EXPECT_EQ(GetAppFont(u"sans.ttf", 16), a);  // still cached
  a->Load();
  EXPECT_TRUE(a->Font);
}

TEST_F(MediaFixture, APathWithAFolderIsOpenedAsGivenAndUnloadableFontsStayCached) {
  Ref<TAppFont> given = GetAppFont(platform::FromUtf8(kSans), 12);
  EXPECT_TRUE(given->Font);  // the system folder, upper-cased, found without regard to case
  Ref<TAppFont> missing = GetAppFont(u"nowhere.ttf", 12);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->Font);  // drawn in the built-in font
  Ref<TAppFont> builtIn = GetAppFont(u"incbin::Font.ttf", 12);
  EXPECT_EQ(builtIn->url, u"INCBIN::FONT.TTF");  // passed on as it is, not looked up in the fonts folder
  EXPECT_FALSE(builtIn->Font);
  const auto& all = AppFonts();
  EXPECT_NE(std::find(all.begin(), all.end(), missing), all.end());
}

}  // namespace
