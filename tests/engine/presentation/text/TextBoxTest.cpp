// Text boxes with a real font: wrapping, widths and heights as they are drawn, placement with
// alignment, snapping, rotation and colour tags; and the older wrapping functions.
#include <gtest/gtest.h>

#include "platform/DrawRecorder.h"
#include "tests/engine/presentation/text/TextFixture.h"

using platform::DrawOp;
using texttest::TextFixture;

namespace {

struct WrapRow {
  const char* name;
  bool mono;  // DejaVu Sans Mono 16 (10 a character) rather than DejaVu Sans 16 ("Hello" 40, blank 5)
  const char16_t* text;
  float width;
  float vspace;
  std::vector<String> lines;
  std::vector<float> lineWidths;
  float height;
};

void PrintTo(const WrapRow& row, std::ostream* os) { *os << row.name; }

class WrapTable : public TextFixture, public ::testing::WithParamInterface<WrapRow> {};

TEST_P(WrapTable, LinesWidthsAndHeightMatchTheFont) {
  const WrapRow& row = GetParam();
  Ref<TTextBox> box = CreateTextBox(row.text, row.mono ? mono16 : sans16, row.width, row.vspace);
  EXPECT_EQ(LineTexts(*box), row.lines);
  std::vector<float> widths;
  for (const Ref<TWordLine>& line : box->lines) widths.push_back(line->width);
  EXPECT_EQ(widths, row.lineWidths);
  EXPECT_EQ(box->height, row.height);
}

INSTANTIATE_TEST_SUITE_P(
    RealFont, WrapTable,
    ::testing::Values(
        // 40 + 5 + 40 = 85 fits 100; the third word would make 130.
        WrapRow{"ThreeWordsIn100", false, u"Hello Hello Hello", 100, 1, {u"Hello Hello", u"Hello"}, {85, 40}, 38},
        WrapRow{"ExactFitStays", false, u"Hello Hello Hello", 85, 1, {u"Hello Hello", u"Hello"}, {85, 40}, 38},
        WrapRow{"OneUnitShort", false, u"Hello Hello Hello", 84, 1, {u"Hello", u"Hello", u"Hello"}, {40, 40, 40}, 57},
        WrapRow{"AllOnOneLine", false, u"Hello Hello Hello", 130, 1, {u"Hello Hello Hello"}, {130}, 19},
        // A word wider than the box stands alone and runs past it.
        WrapRow{"WideWordAlone", false, u"Hello", 30, 1, {u"Hello"}, {40}, 19},
        WrapRow{"LineSpacing", false, u"Hello Hello", 50, 1.5f, {u"Hello", u"Hello"}, {40, 40}, 56},
        // Two blanks make an empty word, which still takes a blank on each side.
        WrapRow{"DoubleBlank", true, u"ab  cd", 200, 1, {u"ab  cd"}, {60}, 19},
        WrapRow{"MonoFits", true, u"aaaa bbbb cccc", 90, 1, {u"aaaa bbbb", u"cccc"}, {90, 40}, 38},
        WrapRow{"MonoShort", true, u"aaaa bbbb cccc", 89, 1, {u"aaaa", u"bbbb", u"cccc"}, {40, 40, 40}, 57},
        // A line feed does not cut words; the word is measured as its widest line.
        WrapRow{"LineFeedsStayInWords", true, u"ab\ncd ef", 200, 1, {u"ab\ncd ef"}, {50}, 19},
        WrapRow{"Empty", false, u"", 100, 1, {}, {}, 0}),
    [](const ::testing::TestParamInfo<WrapRow>& info) { return std::string(info.param.name); });

// Kept, they stay as high as the box's own style makes them, whatever style is current.
TEST_F(TextFixture, AnEmptyTextKeepsThePreviousLines) {
  Ref<TTextBox> box = CreateTextBox(u"Hello Hello", sans16, 50);
  box->text = u"";
  ClassManager::SetTextClass(sans20);
  box->MakeWords();
  EXPECT_EQ(LineTexts(*box), (std::vector<String>{u"Hello", u"Hello"}));
  EXPECT_EQ(box->standardHeight, 19);
  EXPECT_EQ(box->height, 38);
}

TEST_F(TextFixture, ColourTagsColourTheirWordOnlyAndAreNotMeasured) {
  Ref<TAppTextFormat> red = New<TAppTextFormat>();
  red->Tag = u"\\r";
  red->rgb = CreateRGB(255, 0, 0);
  Formats().push_back(red);
  Ref<TTextBox> box = CreateTextBox(u"all \\rdone. \\qnone ok", mono16, 1000);
  ASSERT_EQ(box->lines.size(), 1u);
  const std::vector<Ref<TWord>>& words = box->lines[0]->words;
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[1]->t, u"done.");
  EXPECT_EQ(words[1]->Tag, red);
  EXPECT_EQ(words[1]->isSpecialCharAtEnd, 1);
  EXPECT_EQ(words[1]->width, 50);
  EXPECT_EQ(words[2]->t, u"none");  // no such format: drawn in the style's colour
  EXPECT_FALSE(words[2]->Tag);
  EXPECT_EQ(box->lines[0]->width, 30 + 10 + 50 + 10 + 40 + 10 + 20);

  platform::DrawRecorder recorder;
  box->Draw(500, 100, 0);
  std::vector<std::pair<String, int>> drawn;  // text and red channel
  for (const platform::DrawCall& c : recorder.Calls())
    if (c.op == DrawOp::Text) drawn.push_back({c.text, c.state.red});
  EXPECT_EQ(drawn, (std::vector<std::pair<String, int>>{
                       {u"all", 255}, {u"done", 255}, {u".", 255}, {u"none", 255}, {u"ok", 255}}));
  std::vector<int> greens;
  for (const platform::DrawCall& c : recorder.Calls())
    if (c.op == DrawOp::Text) greens.push_back(c.state.green);
  EXPECT_EQ(greens, (std::vector<int>{255, 0, 255, 255, 255}));  // only "done" in red
}

// A 100 wide box of three 40 wide words, two lines of 19: the corner is 50 left and 19 up.
TEST_F(TextFixture, ABoxIsPlacedCentredOnItsPointAndLinesAreAligned) {
  Ref<TTextBox> box = CreateTextBox(u"Hello Hello Hello", sans16, 100);
  struct Case {
    int kind;
    std::vector<std::pair<float, float>> words;
  };
  const std::vector<Case> cases = {
      {0, {{150, 81}, {195, 81}, {150, 100}}},
      {1, {{157.5f, 81}, {202.5f, 81}, {180, 100}}},
      {2, {{165, 81}, {210, 81}, {210, 100}}},
      {3, {}},
      {7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    box->TheLastX = box->TheLastY = -1;
    platform::DrawRecorder recorder;
    box->Draw(200, 100, c.kind);
    EXPECT_EQ(box->BaseX, 150);
    EXPECT_EQ(box->baseY, 81);
    EXPECT_EQ(box->TheLastX, 200);
    std::vector<std::pair<float, float>> at;
    for (const platform::DrawCall& call : recorder.Calls()) at.push_back({call.args[0], call.args[1]});
    EXPECT_EQ(at, c.words);
  }
}

TEST_F(TextFixture, AWordWiderThanTheBoxStartsLeftOfTheCornerWhenCentred) {
  Ref<TTextBox> box = CreateTextBox(u"Hello", sans16, 10);  // 40 wide in a 10 box: 15 to the left
  platform::DrawRecorder recorder;
  box->Draw(100, 100, 1);
  ASSERT_EQ(recorder.Calls().size(), 1u);
  EXPECT_EQ(recorder.Calls()[0].args[0], box->BaseX - 15);
}

// Another box laid out since, its style current: the words still in the box's own font, a mono
// blank (10) apart rather than a sans one (5).
TEST_F(TextFixture, ABoxIsDrawnInItsOwnStyleWhateverStyleIsCurrent) {
  Ref<TTextBox> box = CreateTextBox(u"ab cd", mono16, 200);
  CreateTextBox(u"Hello", sans16, 200);
  platform::DrawRecorder recorder;
  box->Draw(100, 100, 0);
  ASSERT_EQ(recorder.Calls().size(), 2u);
  for (const platform::DrawCall& call : recorder.Calls()) EXPECT_EQ(call.state.font, mono16->Font->Font);
  EXPECT_EQ(recorder.Calls()[1].args[0] - recorder.Calls()[0].args[0], 30);
}

TEST_F(TextFixture, ABoxDrawnAgainWhereItWasIsDrawnOnWholeUnits) {
  Ref<TTextBox> box = CreateTextBox(u"Hello", sans16, 41);  // corner offset (-20.5, -9.5)
  box->Draw(10.25f, 20.25f, 0);
  EXPECT_FLOAT_EQ(box->BaseX, -10.25f);
  EXPECT_FLOAT_EQ(box->baseY, 10.75f);
  box->Draw(10.25f, 20.25f, 0);  // the same place: snapped
  EXPECT_EQ(box->BaseX, -10);
  EXPECT_EQ(box->baseY, 10);
  box->Draw(11.25f, 20.25f, 0);  // moved: fractional again
  EXPECT_FLOAT_EQ(box->BaseX, -9.25f);
  box->Draw(12.25f, 20.25f, 0, 1);  // unless asked for
  EXPECT_EQ(box->BaseX, -8);
  EXPECT_EQ(box->_dx, 12.25f);
}

TEST_F(TextFixture, RotationAndScaleTurnTheBoxAboutItsPoint) {
  Ref<TTextBox> box = CreateTextBox(u"Hello Hello", sans16, 40);  // two lines, 40 x 38
  platform::SetRotation(90);
  platform::SetScale(2, 2);
  platform::DrawRecorder recorder;
  box->Draw(0, 0, 0, 1);
  // The corner (-40, -38) turned a quarter clockwise is (38, -40); the second line lies 38 below
  // in the box's frame, which is to the left on screen.
  EXPECT_EQ(box->BaseX, 38);
  EXPECT_EQ(box->baseY, -40);
  ASSERT_EQ(recorder.Calls().size(), 2u);
  EXPECT_EQ(std::make_pair(recorder.Calls()[0].args[0], recorder.Calls()[0].args[1]), std::make_pair(38.0f, -40.0f));
  EXPECT_EQ(std::make_pair(recorder.Calls()[1].args[0], recorder.Calls()[1].args[1]), std::make_pair(0.0f, -40.0f));
  EXPECT_EQ(recorder.Calls()[1].state.rotation, 90);
}

TEST_F(TextFixture, TheOutlineIsFourOneUnitRectangles) {
  Ref<TTextBox> box = CreateTextBox(u"Hello", sans16, 60);
  box->Draw(100, 100, 0);
  platform::SetRotation(30);
  platform::DrawRecorder recorder;
  box->DrawBox();
  ASSERT_EQ(recorder.Calls().size(), 4u);
  EXPECT_EQ(recorder.Calls()[2].args, (std::vector<float>{130, 90.5f, 1, 19}));
  EXPECT_EQ(recorder.Calls()[3].args, (std::vector<float>{70, 109.5f, 60, 1}));
  EXPECT_EQ(recorder.Calls()[0].state.rotation, 0);
  box->Free();
  EXPECT_TRUE(box->lines.empty());
  EXPECT_FALSE(box->Class);
}

TEST_F(TextFixture, TheFirstStyleWhoseBoxIsLowEnoughIsTaken) {
  std::vector<Ref<TTextClass>> styles = {
      sans20, sans16, CreateTextClass(GetAppFont(platform::FromUtf8(texttest::kSans), 12), nullptr, nullptr, nullptr)};
  // In 100 units: size 20 needs three lines of 23, size 16 two of 19, size 12 one line of 14.
  EXPECT_EQ(CreateTextBoxFit(u"Hello Hello Hello", styles, 100, 40)->Class, sans16);
  EXPECT_EQ(CreateTextBoxFit(u"Hello Hello Hello", styles, 100, 14)->Class, styles[2]);
  EXPECT_EQ(CreateTextBoxFit(u"Hello Hello Hello", styles, 100, 5)->Class, styles[2]);
  EXPECT_FALSE(CreateTextBoxFit(u"Hello", {}, 100, 5));
}

TEST_F(TextFixture, OlderWrappingDrawsAlignedLinesAndMeasuresThem) {
  ClassManager::SetTextClass(nullptr);
  const Ref<TAppFont> font = sans16->Font;
  struct Case {
    int kind;
    std::vector<std::pair<String, float>> drawn;  // text and x
  };
  // "Hello Hello" (85) fits 90; three words do not.
  const std::vector<Case> cases = {
      {0, {{u"Hello Hello", 10}, {u"Hello", 10}}},
      {1, {{u"Hello Hello", 13}, {u"Hello", 35}}},
      {2, {{u"Hello Hello", 15}, {u"Hello", 60}}},
      {3, {{u"Hello", 10}, {u"Hello", 60}, {u"Hello", 10}}},  // the last line aligned left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    platform::DrawRecorder recorder;
    EXPECT_EQ(DrawWrappedText(u"Hello Hello Hello", 10, 5, 90, c.kind, 0, font, 2), 42);
    std::vector<std::pair<String, float>> drawn;
    for (const platform::DrawCall& call : recorder.Calls()) drawn.push_back({call.text, call.args[0]});
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(recorder.Calls().back().args[1], 26);
    EXPECT_EQ(recorder.Calls().back().state.scaleX, 1);
  }
  EXPECT_EQ(MeasureWrappedText(u"Hello Hello Hello", 0, 0, 90, u"", 0, font, 2), 42);
  EXPECT_EQ(MeasureWrappedText(u"Hello Hello Hello", 0, 0, 200, u"", 0, font, 0), 19);
  EXPECT_EQ(MeasureWrappedText(u"Hello", 0, 0, 10, u"", 0, font, 0), 19);

  platform::DrawRecorder recorder;
  DrawWrappedLines(u"Hello Hello Hello", 10, 5, 90, u" center ", 0, font, 2);
  DrawWrappedLinesScaled(u"Hello Hello Hello", 10, 5, 90, 0.5f, u"", 0, font, 2);
  DrawWrappedLines(u"Hello Hello Hello", 10, 5, 90, u"Right", 0, font, 2);
  ASSERT_EQ(recorder.Calls().size(), 4u);
  EXPECT_EQ(recorder.Calls()[0].args, (std::vector<float>{12, 15, 97, 15}));
  EXPECT_EQ(recorder.Calls()[1].args, (std::vector<float>{35, 25, 75, 25}));
  EXPECT_EQ(recorder.Calls()[3].args, (std::vector<float>{10, 25, 30, 25}));
}

}  // namespace
