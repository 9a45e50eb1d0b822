// Textures, images and atlases: the cache by path, atlas descriptions and their bad entries,
// sub-images, grids, frames, animations, drawing and freeing.
#include <gtest/gtest.h>

#include "engine/core/system/AppTime.h"
#include "engine/presentation/media/AppImage.h"
#include "platform/Clock.h"
#include "platform/DrawRecorder.h"
#include "tests/engine/presentation/media/MediaFixture.h"

using mediatest::Bmp;
using mediatest::MediaFixture;
using platform::DrawOp;

namespace {

// The entries carry quirks that the tests rely on: the blanks around " Star " are trimmed, and
// "$10" is hexadecimal, so moon lies at x = 16.
const char kXmlAtlas[] =
    "<?xml version=\"1.0\"?>\n"
    "<TextureAtlas imagePath=\"sheet.bmp\">\n"
    "  <SubTexture name=\" Star \" x=\"2\" y=\"4\" width=\"10\" height=\"12\"/>\n"
    "  <!-- a comment is no image -->\n"
    "  <SubTexture name=\"moon\" x=\"$10\" y=\"0\" width=\"8\" height=\"8\"/>\n"
    "</TextureAtlas>\n";

TEST_F(MediaFixture, AWholePictureIsCachedWithoutRegardToCase) {
  Write("gfx/Tile.bmp", Bmp(6, 4));
  Ref<TAppImage> a = LoadAppImage(PathOf("gfx/Tile.bmp"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->isSingle, 1);
  EXPECT_EQ(a->w, 6);
  EXPECT_EQ(a->h, 4);
  // The same path in lower case must find both the file and the cached texture, whose Url is kept
  // in upper case.
  Ref<TAppImage> b = LoadAppImage(platform::ToLower(PathOf("gfx/Tile.bmp")));
  ASSERT_TRUE(b);
  EXPECT_NE(a, b);  // images are new, the texture is shared
  EXPECT_EQ(a->Texture, b->Texture);
  EXPECT_EQ(a->Texture->Url, platform::ToUpper(PathOf("gfx/Tile.bmp")));
  // Flags 5 are asked for here, but the texture was first made with the default flags, and the
  // next check shows that those stay.
  EXPECT_EQ(ImagesManager::GetAppTexture(PathOf("gfx/tile.BMP"), 5, 1), a->Texture);
  EXPECT_EQ(a->Texture->Flags, platform::kImageDefaultFlags);  // a cached texture keeps its flags
}

TEST_F(MediaFixture, MissingPicturesAndEmptyUrlsGiveNull) {
  EXPECT_FALSE(LoadAppImage(u""));
  // Loading at once reports a missing picture by a null result alone. The fatal list is still
  // empty further down, after the deferred image has been made as well.
  EXPECT_FALSE(LoadAppImage(PathOf("gfx/none.png")));
  Ref<TAppImage> later = LoadAppImage(PathOf("gfx/none.png"), -1, 1);  // made now, loaded later
  ASSERT_TRUE(later);
  EXPECT_EQ(later->w, 0);
  EXPECT_TRUE(fatal.empty());
  // For a deferred image the failure comes out in Load(), which reports a fatal error and then
  // throws, so the caller never goes on with an image lacking pixels.
  EXPECT_THROW(later->Load(), AppTerminated);
  EXPECT_EQ(fatal, (std::vector<String>{u"Couldn't load image asset:\n\n " + platform::ToUpper(PathOf("gfx/none.png"))}));
  EXPECT_EQ(AppImageWidth(nullptr), 0);
  EXPECT_EQ(AppImageHeight(nullptr, 1), 0);
  platform::DrawRecorder recorder;
  // The drawing and handle helpers accept a null image and do nothing, which the empty recorder
  // confirms for the drawing calls.
  DrawAppImage(nullptr, 1, 2);
  DrawAppImageRect(nullptr, 0, 0, 1, 1, 0, 0, 1, 1);
  MidHandleAppImage(nullptr);
  SetAppImageHandle(nullptr, 1, 1);
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(MediaFixture, SubImagesOfAnXmlAtlasAreFoundByNameInAnyCase) {
  Write("gfx/sheet.bmp", Bmp(32, 32));
  Write("gfx/sheet.xml", kXmlAtlas);
  Write("gfx/sheet.txt", "1\nother\n0\n0\n1\n1\n");  // the ".xml" wins
  Ref<TAppImage> star = LoadAppImage(PathOf("gfx/sheet.bmp") + u"|star");
  ASSERT_TRUE(star);
  // Unlike whole pictures, which get a new image for each load, an atlas entry is one object in
  // its texture. A second load by name returns that same object, so changes to it are seen by
  // everyone who loaded it.
  EXPECT_EQ(star, LoadAppImage(platform::ToUpper(PathOf("gfx/sheet.bmp")) + u"|STAR"));
  EXPECT_EQ(star->Url, u"STAR");
  EXPECT_EQ(star->isSingle, 0);
  EXPECT_EQ(std::vector<int>({star->x, star->y, star->w, star->h}), std::vector<int>({2, 4, 10, 12}));
  Ref<TAppImage> moon = LoadAppImage(PathOf("gfx/sheet.bmp") + u"|Moon", -1, 0, 2.0f, 0.5f);
  ASSERT_TRUE(moon);
  EXPECT_EQ(moon->x, 16);
  // Without an argument the size includes the draw scale: 8 * 2 = 16. Passing 1 gives the plain
  // size, so the height is 8 and not 8 * 0.5 = 4.
  EXPECT_EQ(moon->GetWidth(), 16);
  EXPECT_EQ(moon->GetHeight(1), 8);
  // Reading the atlas lists its entries in file order, whether or not they were asked for.
  EXPECT_EQ(moon->Texture->images.size(), 2u);
  EXPECT_EQ(moon->Texture->ToString(), u"Texture: " + moon->Texture->Url + u"\nSTAR\nMOON\n");
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(MediaFixture, ATextAtlasYieldsEveryFiveLineRecordWhateverItsCountSays) {
  Write("gfx/pack.bmp", Bmp(16, 16));
  // The count says 7 but only two records follow, and both are read without a warning. The CR
  // before each line end and the blanks around "blue" must not get into names or numbers.
  Write("gfx/pack.txt", "7\r\nred\r\n0\r\n0\r\n8\r\n8\r\n blue \r\n8\r\n0\r\n8\r\n8\r\n");
  std::vector<Ref<TAppImage>> images = LoadAtlasImages(PathOf("gfx/pack.bmp"), 2, 0, 0.5f, 0.5f);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->Url, u"RED");
  EXPECT_EQ(images[1]->Url, u"BLUE");
  EXPECT_EQ(images[1]->x, 8);
  // The flags and draw scale given for the atlas are handed on to its images.
  EXPECT_EQ(images[1]->Flags, 2);
  EXPECT_EQ(images[1]->DrawScaleX, 0.5f);
  EXPECT_TRUE(images[0]->Texture->Img);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(MediaFixture, BadAtlasEntriesAreReportedAndGiveNoImage) {
  struct Case {
    std::string name, atlasFile, atlas;
    size_t images;
  };
  // A damaged entry costs only itself. The first text record survives the short one after it, and
  // the complete XML element survives its neighbour without a height. Only XML that fails to parse
  // yields no images at all.
  const std::vector<Case> cases = {
      {"short last record", "a.txt", "2\nfirst\n0\n0\n4\n4\nsecond\n4\n0", 1},
      {"xml that does not parse", "b.xml", "<atlas><img name=\"x\" x=\"0\"", 0},
      {"element lacking an attribute", "c.xml", "<a><i name=\"x\" x=\"0\" y=\"0\" width=\"1\"/><i name=\"y\" x=\"0\" "
                                                "y=\"0\" width=\"1\" height=\"1\"/></a>",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecentReports();
    // Each case gets a picture named after the first letter of its atlas file. With a shared name,
    // the cached texture of an earlier case would be returned and the new atlas would not be read.
    const std::string base = c.atlasFile.substr(0, 1);
    Write("gfx/" + base + ".bmp", Bmp(8, 8));
    Write("gfx/" + c.atlasFile, c.atlas);
    Ref<TAppTexture> texture = ImagesManager::GetAppTexture(PathOf("gfx/" + base + ".bmp"), -1, 0);
    EXPECT_EQ(texture->images.size(), c.images);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find(u"Texture atlas '"), String::npos) << platform::ToUtf8(Warnings()[0]);
  }

  ClearRecentReports();
  Write("gfx/sheet.bmp", Bmp(32, 32));
  Write("gfx/sheet.xml", kXmlAtlas);
  // An unknown name gives null and a warning rather than the whole picture. The atlas itself is
  // fine, so this is the only warning.
  EXPECT_FALSE(LoadAppImage(PathOf("gfx/sheet.bmp") + u"|sun"));
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0],
            u"Image 'SUN' is not listed in the atlas of '" + platform::ToUpper(PathOf("gfx/sheet.bmp")) + u"'!");
}

TEST_F(MediaFixture, AtlasXmlNeitherExpandsNorLoadsEntities) {
  Write("secret.txt", "SECRET");
  Write("gfx/e.bmp", Bmp(8, 8));
  // One entity stands inside an attribute and the other, which names a file on disk, inside an
  // element's content. Both elements must still yield their images from their attributes.
  Write("gfx/e.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n<!ENTITY in \"INNER\">\n<!ENTITY out SYSTEM \"" +
                         dir_.File("secret.txt") +
                         "\">\n]>\n<a><i name=\"n&in;\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
                         "<i name=\"m\" x=\"1\" y=\"2\" width=\"3\" height=\"4\">&out;</i></a>\n");
  Ref<TAppTexture> texture = ImagesManager::GetAppTexture(PathOf("gfx/e.bmp"), -1, 1);
  ASSERT_EQ(texture->images.size(), 2u);
  // The reference adds nothing to the name: "n&in;" becomes N, not NINNER.
  EXPECT_EQ(texture->images[0]->Url, u"N");
  EXPECT_EQ(texture->images[1]->Url, u"M");
}

TEST_F(MediaFixture, FreeingOneImageKeepsThePixelsOthersOfThePictureDrawFrom) {
  Write("gfx/shared.bmp", Bmp(4, 4));
  const String url = PathOf("gfx/shared.bmp");
  Ref<TAppImage> atOnce = LoadAppImage(url);
  Ref<TAppImage> asset = LoadAppImage(url, -1, 1);
  asset->Load();
  Ref<TAppTexture> texture = asset->Texture;
  // Both images have loaded the shared texture, so it counts two users. The pixels go only when
  // that count runs out.
  EXPECT_EQ(texture->LoadedImages(), 2);

  asset->Free();  // the other image still draws from the pixels
  EXPECT_TRUE(texture->Img);
  {
    platform::DrawRecorder recorder;
    atOnce->Draw(0, 0);
    ASSERT_EQ(recorder.Calls().size(), 1u);
    EXPECT_EQ(recorder.Calls()[0].op, DrawOp::Image);
  }
  Ref<TAppImage> notLoaded = LoadAppImage(url, -1, 1);
  // Were this Free() counted, the texture would drop its pixels while atOnce still draws from
  // them.
  notLoaded->Free();  // an image that never loaded frees nothing others use
  EXPECT_TRUE(texture->Img);

  atOnce->Free();  // the last one lets go
  EXPECT_FALSE(texture->Img);
  EXPECT_EQ(texture->isLoaded, 0);
  // Freeing drops the pixels but not the link between image and texture, so the same image can
  // load again.
  asset->Load();  // loads again
  EXPECT_TRUE(texture->Img);
}

TEST_F(MediaFixture, DrawingUsesTheDrawScaleAndLeavesTheDrawingScaleAsItWas) {
  Write("gfx/sheet.bmp", Bmp(32, 32));
  Write("gfx/sheet.xml", kXmlAtlas);
  Write("gfx/single.bmp", Bmp(8, 6));
  Ref<TAppImage> star = LoadAppImage(PathOf("gfx/sheet.bmp") + u"|star", -1, 0, 2.0f, 3.0f);
  Ref<TAppImage> single = LoadAppImage(PathOf("gfx/single.bmp"), -1, 0, 0.5f, 0.5f);
  star->SetHandle(1, 2);
  // The handle goes to the middle: 8 / 2 = 4.
  single->MidHandle();
  EXPECT_EQ(single->Handle_X, 4);
  platform::SetScale(2, 1);
  platform::DrawRecorder recorder;
  star->Draw(10, 20);
  single->Draw(5, 6);
  star->Draw(0, 0, 0, 1);  // a flag draws no rectangle
  ASSERT_EQ(recorder.Calls().size(), 2u);
  const platform::DrawCall& sub = recorder.Calls()[0];
  EXPECT_EQ(sub.op, DrawOp::SubImage);
  // Target and source sizes stay in picture pixels, 10 x 12. The enlargement is carried by the
  // drawing scale: 2 * 2 = 4 across and 1 * 3 = 3 down.
  EXPECT_EQ(sub.args, (std::vector<float>{10, 20, 10, 12, 2, 4, 10, 12, 1, 2}));
  EXPECT_EQ(sub.state.scaleX, 4);
  EXPECT_EQ(sub.state.scaleY, 3);
  const platform::DrawCall& whole = recorder.Calls()[1];
  EXPECT_EQ(whole.op, DrawOp::Image);
  // A whole picture is drawn with the handle set on the platform image, whereas a sub-image passes
  // its handle among the arguments.
  EXPECT_EQ(whole.image->HandleX(), 4);
  EXPECT_EQ(whole.state.scaleX, 1);
  float sx, sy;
  platform::GetScale(sx, sy);
  EXPECT_EQ(sx, 2);
  EXPECT_EQ(sy, 1);
  // MediaFixture does not reset the drawing state, so the test must put the scale back itself or
  // later tests would start with it doubled.
  platform::SetScale(1, 1);
}

TEST_F(MediaFixture, MissingPixelsAndSizesDrawTheirDebugTexts) {
  Write("gfx/sheet.bmp", Bmp(32, 32));
  Write("gfx/sheet.xml", kXmlAtlas);
  Ref<TAppImage> later = LoadAppImage(PathOf("gfx/sheet.bmp") + u"|star", -1, 1);
  // Integer division also makes the height 12 / 20 = 0. The atlas gives star its size before any
  // pixels are loaded, which is why cutting works here.
  Ref<TAppImage> empty = later->CutInto(20, 20)[0];  // 10 / 20 = 0 wide
  platform::DrawRecorder recorder;
  later->Draw(3, 4);
  ASSERT_FALSE(recorder.Calls().empty());
  EXPECT_EQ(recorder.Calls().back().text, u"NO TEX LOADED");
  recorder.Clear();
  // Loading the shared texture removes the first cause, so the cell now reaches the check of its
  // size. The cell still measures 0 x 0.
  later->Texture->Load();
  empty->Draw(3, 4);
  ASSERT_FALSE(recorder.Calls().empty());
  EXPECT_EQ(recorder.Calls().back().text, u"No Dimensions!");
  EXPECT_EQ(recorder.Calls().back().args, (std::vector<float>{3, 4}));
}

TEST_F(MediaFixture, CuttingGivesEqualCellsAndNoneForACountBelowOne) {
  Write("gfx/grid.bmp", Bmp(10, 7));
  std::vector<Ref<TAppImage>> cells = CutAppImage(PathOf("gfx/grid.bmp"), 3, 2);
  ASSERT_EQ(cells.size(), 6u);
  // Cells run row by row, so index 4 is the second cell of the second row. Its size is 10 / 3 = 3
  // by 7 / 2 = 3, and the leftover column and row of pixels belong to no cell.
  EXPECT_EQ(std::vector<int>({cells[4]->x, cells[4]->y, cells[4]->w, cells[4]->h}), std::vector<int>({3, 3, 3, 3}));
  EXPECT_EQ(cells[4]->isSingle, 0);
  EXPECT_TRUE(cells[4]->Url.empty());
  // A zero or negative count must be caught before the division. Each pair gives an empty list and
  // one warning, even when both counts are bad.
  for (auto [cols, rows] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{-1, -1}}) {
    ClearRecentReports();
    EXPECT_TRUE(CutAppImage(PathOf("gfx/grid.bmp"), cols, rows).empty());
    EXPECT_EQ(Warnings().size(), 1u);
  }
  Ref<TAppImage> image = LoadAppImage(PathOf("gfx/grid.bmp"));
  image->w = 101;
  image->SetDrawScale(0.5f, 0.5f);
  EXPECT_EQ(image->GetWidth(1), 101);
  // The scaled width is a whole number: 101 * 0.5 = 50.5 comes out as 50.
  EXPECT_EQ(image->GetWidth(0), 50);
}

TEST_F(MediaFixture, GridsCutThePictureIntoNumberedCells) {
  Write("gfx/cells.bmp", Bmp(8, 4));
  std::vector<Ref<TAppImage>> cells = CreateImageArray(PathOf("gfx/cells.bmp"), 2, 2, -1, 0, 1.5f, 1.5f);
  ASSERT_EQ(cells.size(), 4u);
  // Grid cells are named by their number counted from 1, so index 3 has the name "4". It is 8 / 2
  // = 4 by 4 / 2 = 2 large, and its handle is at its middle.
  EXPECT_EQ(cells[3]->Url, u"4");
  EXPECT_EQ(std::vector<int>({cells[3]->x, cells[3]->y, cells[3]->w, cells[3]->h}), std::vector<int>({4, 2, 4, 2}));
  EXPECT_EQ(cells[3]->Handle_X, 2);
  EXPECT_EQ(cells[3]->DrawScaleY, 1.5f);
  Ref<TAppImagePack> pack = CreateImagePack(PathOf("gfx/cells.bmp"), 4, 1, -1, 1);
  EXPECT_EQ(pack->images.size(), 4u);
  // The cells are 8 / 4 = 2 pixels wide, so as a pixel position this would be 2 * 2 = 4. Code that
  // reads x from a deferred pack must not take it for pixels.
  EXPECT_EQ(pack->images[2]->x, 2);  // its column until loaded
  EXPECT_FALSE(pack->Img);
  ClearRecentReports();
  EXPECT_TRUE(CreateImageArray(PathOf("gfx/cells.bmp"), 0, 2).empty());
  EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(MediaFixture, FramesDrawOneFrameOfThePictureEach) {
  Write("gfx/frames.bmp", Bmp(12, 4));
  std::vector<Ref<TAppImage>> frames = CreateImageFrames(PathOf("gfx/frames.bmp"), 12, 4, 3, 1);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2]->isSingle, 1);
  // A frame counts as a whole picture and is picked by its frame number, not by a source
  // rectangle. That is why the recorded call below is an Image call with frame 2.
  EXPECT_EQ(frames[2]->Frame, 2);
  frames[2]->Load();
  // The width is that of one frame: 12 / 3 = 4.
  EXPECT_EQ(frames[2]->w, 4);
  EXPECT_TRUE(fatal.empty());
  platform::DrawRecorder recorder;
  frames[2]->Draw(1, 1);
  ASSERT_EQ(recorder.Calls().size(), 1u);
  EXPECT_EQ(recorder.Calls()[0].op, DrawOp::Image);
  EXPECT_EQ(recorder.Calls()[0].frame, 2);
}

TEST_F(MediaFixture, ReloadMakesARectangleTheWholePictureOfItsUrl) {
  Write("gfx/sheet.bmp", Bmp(32, 32));
  Write("gfx/sheet.xml", kXmlAtlas);
  Write("gfx/other.bmp", Bmp(5, 3));
  Ref<TAppImage> star = LoadAppImage(PathOf("gfx/sheet.bmp") + u"|star");
  Ref<TAppTexture> sheet = star->Texture;
  // Reload() goes by Url, so replacing the atlas name with a path turns the entry into an ordinary
  // picture and takes it off the old texture's list. Only moon stays there.
  star->Url = platform::ToUpper(PathOf("gfx/other.bmp"));
  star->Reload();
  EXPECT_EQ(star->isSingle, 1);
  EXPECT_EQ(star->w, 5);
  EXPECT_EQ(sheet->images.size(), 1u);  // no longer listed in the atlas
  EXPECT_FALSE(sheet->GetImage(u"STAR"));
}

// The frames text "0,100 1 2,50": entry 1 takes the 100 ms of entry 0.
TEST_F(MediaFixture, AnAnimationShowsEachEntryForItsTime) {
  int64_t now = 5000;
  // The source refers to the local variable now, so it has to be removed before the test returns.
  platform::SetMillisecsSource([&now] { return now; });
  AppTime();  // the clock notes the platform time
  Write("gfx/anim.bmp", Bmp(12, 4));
  Ref<TAppImageAnim> anim = CreateImageAnim(PathOf("gfx/anim.bmp"), 3, 1, u"0,100 1 2,50");
  EXPECT_EQ(anim->Frames, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(anim->FramesTime, (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(anim->w, 4);
  platform::DrawRecorder recorder;
  std::vector<int> shown;
  // After the first draw the others fall 50, 100, 101, 150, 151, 250 and 251 ms later. Entry 1 is
  // still shown at 101, just past its 100 ms, and entry 2 appears in the draw after that. Likewise
  // entry 2 is still shown at 250, and entry 0 returns at 251.
  const std::vector<int64_t> steps = {1000, 50, 50, 1, 49, 1, 99, 1};
  for (int64_t step : steps) {
    now += step;
    recorder.Clear();
    anim->Draw(0, 0);
    ASSERT_EQ(recorder.Calls().size(), 1u);
    // Cells are 4 pixels wide, so source x 0, 4 or 8 divided by 4 gives the cell number.
    shown.push_back(static_cast<int>(recorder.Calls()[0].args[4]) / 4);  // the cell's source x
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 1, 2, 2, 2, 0}));
  platform::SetMillisecsSource({});
  ClockSkipPause();
}

TEST_F(MediaFixture, DrawingStateFromKeyValues) {
  SetColorRGBA(CreateRGB(10, 20, 30, 0.25f));
  int r, g, b;
  platform::GetColor(r, g, b);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({10, 20, 30}));
  EXPECT_EQ(platform::GetAlpha(), 0.25f);
  // The three calls build on each other, so their order matters. Scale goes from (2, 3) by adding
  // (1, 1) to (3, 4), then by multiplying with (2, 0.5) to (6, 2). Rotation goes 30 + 15 = 45,
  // then 45 * 2 = 90.
  SetScaleRotationTFR(CreateTFR(2, 3, 30, 0));
  AddTransformTFR(CreateTFR(1, 1, 15, 0));
  MultiplyTransformTFR(CreateTFR(2, 0.5f, 2, 0));
  float sx, sy;
  platform::GetScale(sx, sy);
  EXPECT_EQ(sx, 6);
  EXPECT_EQ(sy, 2);
  EXPECT_EQ(platform::GetRotation(), 90);
  platform::ResetDrawState();
}

}  // namespace
