// Image fields of game objects saved to and read from object blocks through the run-time type
// registry: the image text, arrays of images, missing pictures and the uninstalled conversions.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/appcore/Loader.h"
#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/objects/Factory.h"
#include "engine/core/objects/ObjectBlocks.h"
#include "engine/presentation/media/ImageFieldCodec.h"
#include "platform/JpegEncode.h"
#include "tests/engine/presentation/media/MediaFixture.h"

using platform::ToUtf8;

namespace {

// A game object with an image, an array of images and a number registered as fields.
class TImaged : public TGameObject {
  QT_CLASS(TImaged);
  TImaged();
  Ref<TAppImage> Picture;
  std::vector<Ref<TAppImage>> Frames;
  int Count = 0;
  Ref<TAppImageAnim> Anim;  // declared as a class derived from the image class
  Ref<TAppTexture> Sheet;   // an object field of another class
  void OnRegisterFields() override;
};

}  // namespace

QT_REGISTER_CLASS(TImaged, TGameObject) {
  c.Field("Picture", &TImaged::Picture);
  c.Field("Frames", &TImaged::Frames);
  c.Field("Count", &TImaged::Count);
  c.Field("Anim", &TImaged::Anim);
  c.Field("Sheet", &TImaged::Sheet);
}

TImaged::TImaged() : Frames(3) { InitCreatedGameObject(*this); }

void TImaged::OnRegisterFields() {
  RegisterField(u"Picture");
  RegisterField(u"Frames");
  RegisterField(u"Count");
}

namespace {

class ImageFieldTest : public mediatest::MediaFixture {
protected:
  void SetUp() override {
    MediaFixture::SetUp();
    TAppImage::StaticClass();
    TImaged::StaticClass();
    InstallImageFieldCodec();
    Loader::Clear();
    std::filesystem::create_directories(dir_.Path() / "gfx");
    ASSERT_TRUE(platform::SaveJpeg(platform::Pixmap(8, 6, 0xFF808080u), PathOf("gfx/tile.jpg"), 90));
    ASSERT_TRUE(platform::SaveJpeg(platform::Pixmap(32, 32, 0xFF808080u), PathOf("gfx/sheet.jpg"), 90));
    Write("gfx/sheet.txt", "1\nstar\n2\n4\n10\n12\n");
    platform::ForgetFolderCache();
    tile = ToUtf8(PathOf("gfx/tile.jpg"));
  }
  void TearDown() override {
    SetImageFieldCodec({});
    Loader::Clear();
    MediaFixture::TearDown();
  }

  // The game-object file text of the object.
  static std::string FileText(const Ref<TGameObject>& obj) {
    Ref<TBlockFile> root = CreateBlock(u"f");
    obj->Save(root);
    return ToUtf8(BlockFileText(*root));
  }
  // Writes the text as a game-object file and reads it back.
  Ref<TImaged> Read(const std::string& text) {
    return Cast<TImaged>(LoadGameObjectFile(Write("obj.GameObject", text), nullptr));
  }
  // A file text of a TImaged with the given entries of its "Fields" block.
  static std::string WithFields(const std::string& fields) {
    return "Type = 0, \"TImaged\"\nBase = \"Pic\", 1\nFields{\n" + fields + "\n}\n";
  }
  static std::string Upper(const std::string& s) { return ToUtf8(platform::ToUpper(platform::FromUtf8(s))); }

  std::string tile;
};

TEST_F(ImageFieldTest, ImagesAndArraysOfImagesSurviveSaveAndLoad) {
  auto obj = Cast<TImaged>(CreateGameObjectByName(u"TImaged"));
  ASSERT_TRUE(obj);
  obj->Name = u"Pic";
  obj->Id = 1;
  obj->Count = 4;
  obj->Picture = LoadAppImage(platform::FromUtf8(tile), -1, 0, 0.5f, 2.0f);
  ASSERT_TRUE(obj->Picture);
  obj->Picture->SetHandle(3, 2);
  obj->Frames[0] = LoadAppImage(PathOf("gfx/sheet.jpg") + u"|star");
  ASSERT_TRUE(obj->Frames[0]);
  obj->Frames[2] = LoadAppImage(platform::FromUtf8(tile), 5, 0, 1.5f, 1.0f);

  const std::string text = FileText(obj);
  const std::string sheet = Upper(ToUtf8(PathOf("gfx/sheet.jpg")));
  // Only what differs from the defaults, and "NULL" for the empty element.
  EXPECT_EQ(text, "Type = 0, \"TImaged\"\nBase = \"Pic\", 1\nFields{\n\tPicture = \"" + Upper(tile) +
                      "*3*2*-1*0.500000000*2.00000000\"\n\tFrames = 3, \"" + sheet +
                      "|STAR*0*0*-1*1.00000000*1.00000000\", \"NULL\", \"" + Upper(tile) +
                      "*0*0*5*1.50000000*1.00000000\"\n\tCount = 4\n}\n\n");

  Ref<TImaged> back = Read(text);
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->Picture);
  EXPECT_NE(back->Picture, obj->Picture);  // a new image of the same texture
  EXPECT_EQ(back->Picture->Texture, obj->Picture->Texture);
  EXPECT_EQ(back->Frames[0], obj->Frames[0]);  // the atlas's own sub-image
  EXPECT_TRUE(back->Frames[1].IsNull());
  ASSERT_TRUE(back->Frames[2]);
  EXPECT_EQ(back->Frames[2]->Flags, 5);
  EXPECT_EQ(back->Count, 4);
  // Made to load later: queued with the Loader, measured once it has run.
  EXPECT_EQ(Loader::Assets().size(), 3u);
  EXPECT_EQ(back->Picture->w, 0);
  while (!Loader::LoadNext()) {
  }
  EXPECT_EQ(back->Picture->w, 8);
  EXPECT_EQ(back->Picture->GetHandleX(), 3);
  EXPECT_EQ(back->Picture->GetHandleY(), 2);
  EXPECT_FLOAT_EQ(back->Picture->DrawScaleY, 2.0f);
  EXPECT_EQ(FileText(back), text);
  EXPECT_TRUE(Warnings().empty()) << ToUtf8(Warnings().front());
  EXPECT_TRUE(fatal.empty());
}

TEST_F(ImageFieldTest, ImageTextsOfEveryLength) {
  struct Row {
    std::string text;
    bool image;  // false: the field keeps the image it had
    int hx, hy, flags;
    float sx, sy;
  };
  const Row rows[] = {
      {tile + "*1*2*-1*0.25*4", true, 1, 2, -1, 0.25f, 4},
      {tile + "*1*2*-1*0.5", true, 1, 2, -1, 0.5f, 1},  // a missing scale is 1
      {tile + "*7.9*-2*3", true, 7, -2, 3, 1, 1},
      {tile + "*1*2", false, 0, 0, 0, 0, 0},
      {"NULL", false, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    ClearRecentReports();
    Loader::Clear();
    Ref<TImaged> obj = Read(WithFields("Picture = \"" + r.text + "\"\nFrames = 3, \"" + r.text + "\", \"\", \"\""));
    ASSERT_TRUE(obj) << r.text;
    if (!r.image) {
      EXPECT_TRUE(obj->Picture.IsNull()) << r.text;
      EXPECT_TRUE(obj->Frames[0].IsNull()) << r.text;
      EXPECT_TRUE(Loader::Assets().empty()) << r.text;
      continue;
    }
    for (const Ref<TAppImage>& image : {obj->Picture, obj->Frames[0]}) {
      ASSERT_TRUE(image) << r.text;
      EXPECT_EQ(std::vector<int>({image->Handle_X, image->Handle_Y, image->Flags}),
                std::vector<int>({r.hx, r.hy, r.flags}))
          << r.text;
      EXPECT_FLOAT_EQ(image->DrawScaleX, r.sx) << r.text;
      EXPECT_FLOAT_EQ(image->DrawScaleY, r.sy) << r.text;
    }
    EXPECT_TRUE(Warnings().empty()) << r.text << ": " << ToUtf8(Warnings().front());
  }
}

TEST_F(ImageFieldTest, AMissingPictureWarnsAndLeavesTheFieldNull) {
  const std::string none = ToUtf8(PathOf("gfx/none.jpg"));
  const std::string text = WithFields("Picture = \"" + none + "*0*0*-1*1*1\"\nFrames = 3, \"" + tile +
                                      "*0*0*-1*1*1\", \"" + ToUtf8(PathOf("gfx/sheet.jpg")) +
                                      "|moon*0*0*-1*1*1\", \"NULL\"");
  Ref<TImaged> obj = Read(text);
  ASSERT_TRUE(obj);
  EXPECT_TRUE(obj->Picture.IsNull());
  EXPECT_TRUE(obj->Frames[0]);
  EXPECT_TRUE(obj->Frames[1].IsNull());  // a name the atlas does not list
  ASSERT_EQ(Warnings().size(), 2u);
  EXPECT_NE(ToUtf8(Warnings()[0]).find("none.jpg"), std::string::npos) << ToUtf8(Warnings()[0]);
  EXPECT_NE(ToUtf8(Warnings()[0]).find("obj.GameObject"), std::string::npos) << ToUtf8(Warnings()[0]);
  EXPECT_NE(ToUtf8(Warnings()[1]).find("MOON"), std::string::npos) << ToUtf8(Warnings()[1]);
  // Only the picture that exists waits for the Loader, which then runs without a fatal error.
  EXPECT_EQ(Loader::Assets().size(), 1u);
  while (!Loader::LoadNext()) {
  }
  EXPECT_TRUE(fatal.empty());
}

TEST_F(ImageFieldTest, ImageFieldsAreKnownByTheirDeclaredClass) {
  const ClassInfo* c = &TImaged::StaticClass();
  EXPECT_TRUE(IsImageField(*c->FindField(u"Picture")));
  EXPECT_TRUE(IsImageField(*c->FindField(u"Frames")));
  EXPECT_TRUE(IsImageField(*c->FindField(u"Anim")));
  EXPECT_FALSE(IsImageField(*c->FindField(u"Sheet")));
  EXPECT_FALSE(IsImageField(*c->FindField(u"Count")));
  // A whole picture is no animation: the field refuses it and the file is told about.
  Ref<TImaged> obj = Read(WithFields("Anim = \"" + tile + "*0*0*-1*1*1\""));
  ASSERT_TRUE(obj);
  EXPECT_TRUE(obj->Anim.IsNull());
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(ToUtf8(Warnings()[0]).find("does not fit field 'Anim'"), std::string::npos) << ToUtf8(Warnings()[0]);
}

TEST_F(ImageFieldTest, WithoutTheConversionsImageFieldsAreSkipped) {
  SetImageFieldCodec({});
  auto obj = Cast<TImaged>(CreateGameObjectByName(u"TImaged"));
  obj->Name = u"Pic";
  obj->Id = 1;
  obj->Picture = LoadAppImage(platform::FromUtf8(tile));
  EXPECT_EQ(FileText(obj), WithFields("\tCount = 0") + "\n");
  Ref<TImaged> back = Read(WithFields("Picture = \"" + tile + "*0*0*-1*1*1\"\nFrames = 3, \"" + tile +
                                      "*0*0*-1*1*1\", \"\", \"\"\nCount = 2"));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Picture.IsNull());
  EXPECT_TRUE(back->Frames[0].IsNull());
  EXPECT_EQ(back->Count, 2);
  EXPECT_TRUE(Loader::Assets().empty());
  EXPECT_TRUE(Warnings().empty());
}

}  // namespace
