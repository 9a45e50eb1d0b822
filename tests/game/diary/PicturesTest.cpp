// The diary's pictures: the pictures file's reader (sizes and colours checked before anything is
// made of them), the shipped file against every level it was written from, the grey palette, and
// a picture's cells placed by its handle, turned and scaled.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/AppTime.h"
#include "game/diary/Diary.h"
#include "game/diary/LevelPics.h"
#include "platform/DrawRecorder.h"
#include "platform/Files.h"
#include "platform/String.h"
#include "support/BuildPaths.h"
#include "support/FrameDriver.h"

namespace {

std::string Ints(const std::vector<int32_t>& values) {
  std::string out;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff));
  return out;
}

// Record k is k + 1 rows by 1 column of colour 1, for the first n records.
std::string Records(int n) {
  std::vector<int32_t> v;
  for (int k = 0; k < n; ++k) {
    const int rows = k % 25 + 1;
    v.push_back(rows);
    v.push_back(1);
    for (int i = 0; i < rows; ++i) v.push_back(1);
  }
  return Ints(v);
}

TEST(LevelPicsReader, ARecordTakesItsSizeAndItsCells) {
  // 2 x 3 (8 integers, 32 bytes), then a 1 x 1 record, then 98 more.
  std::string bytes = Ints({2, 3, 1, 0, 2, 0, 3, 1, 1, 1, 4}) + Records(98);
  const LevelPicsRead read = ReadLevelPics(bytes, 4);
  EXPECT_TRUE(read.problem.empty()) << platform::ToUtf8(read.problem);
  ASSERT_EQ(read.pictures.size(), 100u);
  EXPECT_EQ(read.pictures[0].rows, 2);
  EXPECT_EQ(read.pictures[0].cols, 3);
  EXPECT_EQ(read.pictures[0].cells, (std::vector<int>{1, 0, 2, 0, 3, 1}));
  EXPECT_EQ(read.pictures[1].cells, std::vector<int>{4});
  EXPECT_EQ(read.pictures[99].rows, 98 % 25);
}

TEST(LevelPicsReader, ABrokenRecordLeavesItAndTheRestEmpty) {
  struct Case {
    const char* what;
    std::string bytes;
    int good;            // records read before the broken one
    const char* reason;  // part of the problem
  };
  const std::string two = Records(2);
  const Case cases[] = {
      {"empty file", "", 0, "ends before"},
      {"no rows", two + Ints({0, 3}), 2, "outside 1 to 25"},
      {"too many rows", two + Ints({26, 1}), 2, "outside 1 to 25"},
      {"negative cols", two + Ints({2, -1}), 2, "outside 1 to 25"},
      {"huge sizes", two + Ints({0x7fffffff, 0x7fffffff}), 2, "outside 1 to 25"},
      {"cells cut short", two + Ints({3, 3, 1, 1, 1}), 2, "ends inside"},
      {"half an integer", two + Ints({1, 1}) + std::string("\x01\x00", 2), 2, "ends inside"},
      {"colour past the palette", two + Ints({1, 2, 1, 5}), 2, "not in the palette"},
      {"negative colour", two + Ints({1, 1, -1}), 2, "not in the palette"},
      {"ninety-nine records", Records(99), 99, "record 100"},
  };
  for (const Case& c : cases) {
    const LevelPicsRead read = ReadLevelPics(c.bytes, 4);
    ASSERT_EQ(read.pictures.size(), 100u) << c.what;
    EXPECT_NE(platform::ToUtf8(read.problem).find(c.reason), std::string::npos)
        << c.what << ": " << platform::ToUtf8(read.problem);
    for (int k = 0; k < 100; ++k) EXPECT_EQ(read.pictures[static_cast<size_t>(k)].rows > 0, k < c.good) << c.what << " " << k;
  }
}

// Every record of the shipped file is its level's solution.
TEST(LevelPicsReader, TheShippedFileHoldsEveryLevelsSolution) {
  const String base = platform::FromUtf8(testsupport::DataFolder()) + u"/";
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(base + u"Diary/LevelPics.dat", bytes));
  const LevelPicsRead read = ReadLevelPics(bytes, 255);
  ASSERT_TRUE(read.problem.empty()) << platform::ToUtf8(read.problem);
  for (int k = 0; k < 100; ++k) {
    const String name = u"Level-" + platform::IntToString(k / 5 + 1) + u"-" + platform::IntToString(k % 5 + 1);
    String text;
    ASSERT_TRUE(platform::LoadText(base + u"MainGame/Levels/" + name + u".ml", text)) << k;
    const Ref<TBlockFile> root = ParseBlockText(text, name);
    const LevelPicture& pic = read.pictures[static_cast<size_t>(k)];
    const Ref<TBlockFile> data = root->isBlock(u"Data");
    ASSERT_TRUE(data) << k;
    EXPECT_EQ(pic.rows, BlockGetInt(data, u"Dims", 0)) << k;
    EXPECT_EQ(pic.cols, BlockGetInt(data, u"Dims", 1)) << k;
    const Ref<TBlockFile> rows = root->isBlock(u"Rows");
    ASSERT_TRUE(rows) << k;
    for (int r = 0; r < pic.rows; ++r) {
      const String row = BlockGetString(rows, u"Row" + platform::IntToString(r));
      std::vector<int> cells;
      String piece;
      for (char16_t ch : row + u" ") {
        if (ch != u' ') {
          piece += ch;
        } else if (!piece.empty()) {
          cells.push_back(platform::ToInt(piece));
          piece.clear();
        }
      }
      ASSERT_EQ(static_cast<int>(cells.size()), pic.cols) << k << " row " << r;
      for (int c = 0; c < pic.cols; ++c) EXPECT_EQ(pic.At(r, c), cells[static_cast<size_t>(c)]) << k << " " << r << "," << c;
    }
  }
}

TEST(DiaryGrayScale, IsSevenTenthsOfTheMean) {
  Ref<TRGB> c = New<TRGB>();
  c->SetData(200, 100, 0, 1, 1, 0);
  Ref<TRGB> w = New<TRGB>();
  w->SetData(255, 255, 255, 0.5f, 1, 1);
  const auto grays = MakeGrayScale({c, w});
  ASSERT_EQ(grays.size(), 2u);
  EXPECT_EQ(grays[0]->r, 70);
  EXPECT_EQ(grays[0]->g, 70);
  EXPECT_EQ(grays[0]->b, 70);
  EXPECT_EQ(grays[1]->r, 178);
  EXPECT_FLOAT_EQ(grays[1]->a, 1.0f);
}

TEST(DiaryMiniPicture, SizesOutsideTheBoardMakeAnEmptyPicture) {
  Ref<TDiaryMiniPic> pic = New<TDiaryMiniPic>();
  for (auto [rows, cols] : {std::pair{0, 3}, std::pair{3, 26}, std::pair{-2, -2}}) {
    pic->Init(rows, cols);
    EXPECT_EQ(pic->Rows, 0);
    EXPECT_TRUE(pic->Tile.empty());
    pic->SetTile(1, 1, 3);
    EXPECT_EQ(pic->GetTileX(1, 1), 0);
  }
  pic->Init(2, 3);
  pic->SetTile(1, 2, 3);
  pic->SetTile(5, 5, 3);
  EXPECT_EQ(pic->TileAt(1, 2), 3);
  pic->ChangeToColor();
  EXPECT_EQ(pic->ShowAt(0, 0), 1);
  pic->ChangeToSepia();
  EXPECT_EQ(pic->ShowAt(1, 2), 0);
}

// Cells stand at the handle-relative offsets, turned with the object; empty cells are not drawn
// and record nothing.
TEST(DiaryMiniPicture, CellsArePlacedByTheHandleTurnedAndScaled) {
  Ref<TDiaryMiniPic> pic = New<TDiaryMiniPic>();
  pic->Init(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) pic->SetTile(i, j, (i + j) % 2 ? 0 : 1);
  pic->HandleX = 1.5f;
  pic->HandleY = 1.5f;
  pic->x = 500;
  pic->y = 300;
  pic->ScaleX = pic->ScaleY = 10;
  pic->Rotation = 0;
  pic->DrawPicImage();
  EXPECT_EQ(pic->GetTileX(0, 0), 485);
  EXPECT_EQ(pic->GetTileY(0, 0), 285);
  EXPECT_EQ(pic->GetTileX(2, 2), 505);
  EXPECT_EQ(pic->GetTileX(0, 1), 0) << "empty";
  EXPECT_FLOAT_EQ(pic->CenterX, 495);
  EXPECT_FLOAT_EQ(pic->CenterY, 295);
  pic->Rotation = 90;
  pic->DrawPicImage();
  // Turned a quarter clockwise about the handle: (0, 0) goes to the top right.
  EXPECT_EQ(pic->GetTileX(0, 0), 515);
  EXPECT_EQ(pic->GetTileY(0, 0), 285);
}

// A tile ending outside the painting fades out over the last quarter of its flight; one inside
// stays opaque.
TEST(DiaryRevealTile, FadesOnlyOutsideThePainting) {
  int64_t now = 50000;
  testsupport::ReplaceClock(now);
  Ref<TDiaryShowEffect> effect = New<TDiaryShowEffect>();
  effect->Picture = New<TDiaryMiniPic>();
  effect->Picture->Init(1, 1);
  for (auto [x2, outer] : {std::pair{700.0f, true}, std::pair{800.0f, false}}) {
    Ref<TDSETile> t = New<TDSETile>();
    t->x2 = x2;
    t->y2 = 500;
    EXPECT_EQ(t->isOuter(), outer ? 1 : 0);
    platform::DrawRecorder rec;
    t->Per = 0.5f;
    EXPECT_FALSE(t->Draw(*effect, now));
    EXPECT_FLOAT_EQ(platform::GetAlpha(), 1.0f);
    t->Per = 0.86f;
    t->Draw(*effect, now);
    EXPECT_NEAR(platform::GetAlpha(), outer ? 1 - (t->Per - 0.75f) / 0.25f : 1.0f, 0.001f) << x2;
    EXPECT_LT(platform::GetAlpha(), outer ? 0.6f : 1.1f);
    // At 1 it lands on the next call, turning its cell to colour although it is empty.
    t->Per = 1;
    EXPECT_TRUE(t->Draw(*effect, now));
    EXPECT_EQ(effect->Picture->ShowAt(0, 0), 1);
    effect->Picture->ChangeToSepia();
  }
  testsupport::RestoreClock();
}

}  // namespace
