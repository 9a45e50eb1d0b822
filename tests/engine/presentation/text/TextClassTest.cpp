// Text styles: drawing with shadow, outline and fill, colour formats, the registry by exact name,
// "Classes.txt" and "Formats.BlockFile".
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/DrawRecorder.h"
#include "tests/engine/presentation/text/TextFixture.h"

using platform::DrawOp;
using texttest::TextFixture;

namespace {

// One recorded text draw in flat form: the position comes from the call's first two arguments, the
// colour and alpha from the draw state at the moment of the call.
struct TextCall {
  String text;
  float x, y;
  int r, g, b;
  float alpha;
};

// Other draw operations are left out and the order is kept, so an index into the result counts
// text draws only.
std::vector<TextCall> TextCalls(const platform::DrawRecorder& recorder) {
  std::vector<TextCall> out;
  for (const platform::DrawCall& c : recorder.Calls())
    if (c.op == DrawOp::Text)
      out.push_back({c.text, c.args[0], c.args[1], c.state.red, c.state.green, c.state.blue, c.state.alpha});
  return out;
}

TEST_F(TextFixture, ShadowOutlineAndFillAreDrawnInOrderWithTheCallersAlpha) {
  // The arguments are font, fill colour, outline colour and shadow. With no fill colour the fill
  // takes the caller's 10, 20, 30. The shadow's third number is its opacity.
  Ref<TTextClass> style = CreateTextClass(sans16->Font, nullptr, CreateRGB(255, 255, 255, 0.5f), CreateDim(2, 2, 0.5f));
  ClassManager::SetTextClass(style);
  platform::SetColor(10, 20, 30);
  platform::SetAlpha(0.8f);
  // Light blend is set so that the switch to alpha blend shows. Drawing puts the caller's alpha
  // back afterwards, but the blend stays at alpha blend.
  platform::SetBlend(platform::kLightBlend);
  platform::DrawRecorder recorder;
  DrawClassText(u"Hi", 100, 50);
  const std::vector<TextCall> calls = TextCalls(recorder);
  // One shadow, four outline copies and one fill make six. The shadow lies at 100 + 2, 50 + 2 with
  // alpha 0.8 * 0.5 = 0.4; the outline copies sit one unit off diagonally, also at 0.4; the fill
  // comes last, on top, at the full 0.8.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(std::vector<float>({calls[0].x, calls[0].y}), std::vector<float>({102, 52}));
  EXPECT_EQ(std::vector<int>({calls[0].r, calls[0].g, calls[0].b}), std::vector<int>({0, 0, 0}));
  EXPECT_FLOAT_EQ(calls[0].alpha, 0.4f);
  EXPECT_EQ(recorder.Calls()[0].state.blend, platform::kAlphaBlend);
  const std::vector<std::pair<float, float>> corners = {{99, 49}, {101, 49}, {99, 51}, {101, 51}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::make_pair(calls[i + 1].x, calls[i + 1].y), corners[i]);
    EXPECT_EQ(calls[i + 1].r, 255);
    EXPECT_FLOAT_EQ(calls[i + 1].alpha, 0.4f);
  }
  EXPECT_EQ(std::vector<float>({calls[5].x, calls[5].y}), std::vector<float>({100, 50}));
  EXPECT_EQ(std::vector<int>({calls[5].r, calls[5].g, calls[5].b}), std::vector<int>({10, 20, 30}));
  EXPECT_FLOAT_EQ(calls[5].alpha, 0.8f);
  EXPECT_EQ(recorder.Calls()[5].state.font, sans16->Font->Font);
  EXPECT_FLOAT_EQ(platform::GetAlpha(), 0.8f);
  EXPECT_EQ(platform::GetBlend(), platform::kAlphaBlend);
}

TEST_F(TextFixture, AFillColourMultipliesTheAlphaAndAFormatRecoloursTheFill) {
  Ref<TTextClass> style = CreateTextClass(nullptr, CreateRGB(200, 100, 0, 0.5f), nullptr, nullptr);
  Ref<TAppTextFormat> red = New<TAppTextFormat>();
  red->Tag = u"\\r";
  red->rgb = CreateRGB(255, 0, 0);
  platform::SetAlpha(0.6f);
  platform::DrawRecorder recorder;
  // The caller's 0.6 times the fill's 0.5 gives 0.3. The format in the second call replaces red,
  // green and blue, while the alpha stays 0.3.
  style->DrawTextXY(u"a", 0, 0, nullptr);
  style->DrawTextXY(u"b", 0, 0, red);
  const std::vector<TextCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].r, 200);
  EXPECT_FLOAT_EQ(calls[0].alpha, 0.3f);
  EXPECT_EQ(std::vector<int>({calls[1].r, calls[1].g, calls[1].b}), std::vector<int>({255, 0, 0}));
  EXPECT_FLOAT_EQ(calls[1].alpha, 0.3f);
  int r, g, b;
  platform::GetColor(r, g, b);
  EXPECT_EQ(r, 255);  // the caller's colour is back
  EXPECT_FLOAT_EQ(platform::GetAlpha(), 0.6f);
}

TEST_F(TextFixture, ATaggedWordEndingInACommaKeepsTheCommaInTheStylesColour) {
  Ref<TTextClass> style = CreateTextClass(sans16->Font, CreateRGB(0, 0, 255), nullptr, nullptr);
  Ref<TAppTextFormat> red = New<TAppTextFormat>();
  red->Tag = u"\\r";
  red->rgb = CreateRGB(255, 0, 0);
  ClassManager::SetTextClass(style);
  // ClassTextWidth measures in the current style's font, so the style has to be set before this.
  // The comma is expected at 10 plus this width, directly after the recoloured part.
  const int redWidth = ClassTextWidth(u"Red");
  platform::DrawRecorder recorder;
  DrawClassTextSpecial(u"Red,", 10, 5, red);
  const std::vector<TextCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, u"Red");
  EXPECT_EQ(calls[0].r, 255);
  EXPECT_EQ(calls[1].text, u",");
  EXPECT_EQ(calls[1].x, 10 + redWidth);
  EXPECT_EQ(std::vector<int>({calls[1].r, calls[1].g, calls[1].b}), std::vector<int>({0, 0, 255}));
}

TEST_F(TextFixture, PlainTextWithoutAStyleAndMeasuringInTheStylesFont) {
  platform::DrawRecorder recorder;
  // With no style current the text is a single plain call, without shadow or outline.
  DrawClassText(u"plain", 1, 2);
  ASSERT_EQ(recorder.Calls().size(), 1u);
  EXPECT_EQ(recorder.Calls()[0].text, u"plain");
  ClassManager::SetTextClass(sans16);
  EXPECT_EQ(ClassTextWidth(u"Hello"), 40);
  EXPECT_EQ(ClassTextWidth(u" "), 5);
  EXPECT_EQ(ClassTextHeight(u"Hello"), 19);
  // A line feed counts in the height: two lines of 19 make 38.
  EXPECT_EQ(ClassTextHeight(u"two\nlines"), 38);
  EXPECT_EQ(platform::GetFont(), sans16->Font->Font);  // measuring leaves the style's font current
  ClassManager::SetTextClass(mono16);
  EXPECT_EQ(ClassTextWidth(u"Hello"), 50);
  ClassManager::SetTextClass(nullptr);
  // Clearing the style does not restore an earlier font. Measuring in mono16 made it current, so
  // Hello is still five characters of 10, not the 40 it takes in sans16.
  EXPECT_EQ(ClassTextWidth(u"Hello"), 50);  // still the mono font, now plain
}

// Names that differ only in case are two separate styles here, whereas font file names and field
// names are matched without regard to case.
TEST_F(TextFixture, StylesAreFoundOnlyByTheirExactName) {
  Ref<TTextClass> upper = CreatePlainTextClass();
  upper->Name = u"Title";
  Ref<TTextClass> lower = CreatePlainTextClass();
  lower->Name = u"title";
  ClassManager::AddClass(upper);
  ClassManager::AddClass(lower);
  EXPECT_EQ(ClassManager::GetClass(u"Title"), upper);
  EXPECT_EQ(ClassManager::GetTextClass(u"title"), lower);
  EXPECT_FALSE(ClassManager::GetClass(u"TITLE"));
  EXPECT_EQ(upper->GetType(), u"TextClass");
  // The base class has an empty type name and returns null from Copy; TTextClass supplies its own
  // versions of both.
  Ref<TClass> plain = New<TClass>();
  EXPECT_TRUE(plain->GetType().empty());
  EXPECT_FALSE(plain->Copy());
}

TEST_F(TextFixture, ClassesFileLoadsFontsColoursOutlinesAndShadowsAndSkipsNamelessStyles) {
  // The font is copied under its mixed-case name while the styles file asks for dejavusans.ttf, so
  // loading also depends on the file lookup ignoring case.
  std::filesystem::copy_file(texttest::kSans, dir_.Path() / "DejaVuSans.ttf");
  // Of the four blocks, only Title and Plain become styles. The second has no name and is reported
  // by its position, counted from 1, and the Other block is passed over without a report. Colours
  // are accepted with or without quotes.
  Write("Classes.txt",
        "TextClass {\nname = \"Title\"\nFont = \"dejavusans.ttf\"\nsize = 20\nColor = \"255,0,0,0.5,1,0\"\n"
        "Outline = 0,0,0,1,1,0\nShadow = \"2,3,0.5\"\n}\n"
        "TextClass {\nFont = \"DejaVuSans.ttf\"\nsize = 12\n}\n"
        "TextClass {\nname = \"Plain\"\n}\n"
        "Other {\nname = \"NotAStyle\"\n}\n");
  ClassManager::LoadClasses();
  ASSERT_EQ(ClassManager::Classes().size(), 2u);
  EXPECT_TRUE(ClassManager::DefaultTextClass);
  Ref<TTextClass> title = ClassManager::GetTextClass(u"Title");
  ASSERT_TRUE(title);
  ASSERT_TRUE(title->Font);
  EXPECT_EQ(title->Font->Size, 20);
  EXPECT_TRUE(title->Font->Font);
  // Font entries are shared: the same file name, in whatever case, and the same size give the same
  // object, so comparing pointers is enough.
  EXPECT_EQ(title->Font, GetAppFont(u"DEJAVUSANS.TTF", 20));
  EXPECT_EQ(title->Color->r, 255);
  EXPECT_EQ(title->Color->a, 0.5f);
  EXPECT_EQ(title->Outline->a, 1);
  EXPECT_EQ(title->Shadow->y, 3);
  EXPECT_EQ(title->Shadow->w, 0.5f);
  Ref<TTextClass> plain = ClassManager::GetTextClass(u"Plain");
  EXPECT_FALSE(plain->Font);
  EXPECT_FALSE(plain->Color);
  ASSERT_EQ(RecentReports().size(), 1u);
  EXPECT_EQ(RecentReports()[0].text, u"Text class 2 has no name and was skipped!");

  // Loading does not clear the registry or replace styles of the same name, so 2 + 2 = 4 entries
  // remain.
  ClassManager::LoadClasses();  // a second load appends
  EXPECT_EQ(ClassManager::Classes().size(), 4u);

  // A copy shares the font but gets a colour object of its own, so recolouring it leaves the
  // original alone. The name is left empty.
  Ref<TTextClass> copy = Cast<TTextClass>(title->Copy());
  EXPECT_TRUE(copy->Name.empty());
  EXPECT_EQ(copy->Font, title->Font);
  EXPECT_NE(copy->Color, title->Color);
  EXPECT_EQ(copy->Color->r, 255);
}

TEST_F(TextFixture, SavedClassesReadBack) {
  // Fancy.ttf is not created in this test. What counts is that the saved name and size lead back
  // to the same shared font entry.
  Ref<TTextClass> style = CreateTextClass(GetAppFont(u"Fancy.ttf", 14), CreateRGB(1, 2, 3, 0.25f), nullptr,
                                          CreateDim(1, 1, 0.75f));
  style->Name = u"Saved";
  ClassManager::AddClass(style);
  ClassManager::SaveClasses();
  // The registry is emptied between saving and loading. As loading appends, the style found
  // afterwards could otherwise be the one added by hand.
  ClassManager::ResetState();
  ClassManager::LoadClasses();
  Ref<TTextClass> back = ClassManager::GetTextClass(u"Saved");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Font, style->Font);  // "Size" written, "size" read: names ignore case
  EXPECT_EQ(back->Color->ToString(), style->Color->ToString());
  // A part the style lacks stays null through the round trip and does not come back as a default
  // colour.
  EXPECT_FALSE(back->Outline);
  EXPECT_EQ(back->Shadow->w, 0.75f);
}

TEST_F(TextFixture, AMissingClassesFileIsReportedAndLeavesNoDefaultStyle) {
  // Nothing was written to the data folder, so this load fails. It gives one error report and,
  // unlike a successful load, sets no default style.
  ClassManager::LoadClasses();
  ASSERT_EQ(RecentReports().size(), 1u);
  EXPECT_EQ(RecentReports()[0].text, u"Can't read '" + AppDataFolder + u"Classes.txt' - File not found! ");
  EXPECT_EQ(RecentReports()[0].kind, ReportKind::Error);
  EXPECT_FALSE(ClassManager::DefaultTextClass);
  EXPECT_TRUE(ClassManager::Classes().empty());
}

TEST_F(TextFixture, FormatsComeFromTheirFileAndAMissingFileKeepsThem) {
  // Tags stand in the file without the backslash, and loading puts it in front: r is found as \r.
  // Tags are case-sensitive, so \R finds nothing.
  Write("Formats.BlockFile", "Format {\nTag = \"r\"\nRGB = \"255,0,0,1,1,0\"\n}\nFormat {\nTag = \"gr\"\nRGB = 0,255,0\n}\n");
  LoadFormats();
  ASSERT_EQ(Formats().size(), 2u);
  ASSERT_TRUE(GetFormat(u"\\r"));
  EXPECT_EQ(GetFormat(u"\\r")->ToString(), u"TAG: \\r (255, 0, 0)");
  EXPECT_EQ(GetFormat(u"\\gr")->rgb->g, 255);  // stored, though a word's tag is one character
  EXPECT_FALSE(GetFormat(u"\\R"));
  std::filesystem::remove(dir_.Path() / "Formats.BlockFile");
  // The platform remembers folder contents, so the removed file could still seem present unless
  // that memory is dropped before the next load.
  platform::ForgetFolderCache();
  // Unlike the styles file, a missing formats file is no error: the two loaded formats stay and
  // nothing is reported.
  LoadFormats();
  EXPECT_EQ(Formats().size(), 2u);
  EXPECT_TRUE(RecentReports().empty());
}

}  // namespace
