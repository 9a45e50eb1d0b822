// Text widgets: where their text comes from, how the label and the text box are placed about their
// position at any rotation, a label following a name path, and what they write back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/datafiles/BlockFile.h"
#include "engine/core/system/GlobalAccess.h"
#include "engine/core/utils/TaggedTexts.h"
#include "engine/presentation/text/TextClass.h"
#include "engine/presentation/ui/UIText.h"
#include "platform/DrawRecorder.h"
#include "tests/engine/presentation/text/TextFixture.h"
#include "tests/engine/presentation/ui/UIFixture.h"

using platform::DrawOp;
using uitest::UIFixture;

namespace {

class UITextTest : public UIFixture {
protected:
  void SetUp() override {
    UIFixture::SetUp();
    TUITextBox::StaticClass();
    TUILabel::StaticClass();
    ClassManager::ResetState();
    WriteFile(platform::ToUtf8(LocalFolder) + "txt/TaggedTexts.txt", "{Hello} Tagged hello\n");
    LoadTaggedTexts();
    WriteFile(platform::ToUtf8(LocalFolder) + "txt/S.txt", "first line\nsecond line\n");
    screen = MakeScreen("S");
  }
  void TearDown() override {
    ClassManager::ResetState();
    RegisteredInts().clear();
    UIFixture::TearDown();
  }

  // The text each widget kind shows for the object entries.
  std::pair<String, String> Shown(const std::string& entries) {
    LoadScreen(screen, "Object{\n\tType = 5\n\tBase = \"Box\", 1\n" + entries + "}\nObject{\n\tType = 6\n\tBase = \"Lab\", 2\n" +
                           entries + "}\n");
    Ref<TUITextBox> box = Cast<TUITextBox>(screen->FindObject(u"Box"));
    Ref<TUILabel> label = Cast<TUILabel>(screen->FindObject(u"Lab"));
    EXPECT_TRUE(box && label) << entries;
    return {box ? box->CurrText : u"?", label ? label->CurrText : u"?"};
  }

  Ref<TAppScreen> screen;
};

TEST_F(UITextTest, TheScreenLineComesBeforeTheTagAndTheTagBeforeTheText) {
  struct Case {
    const char* entries;
    String text;
  };
  for (const Case& c : {Case{"\tTextLine = 2\n\tTag = \"hello\"\n\tText = \"own\"\n", u"second line"},
                        Case{"\tTextLine = 3\n\tText = \"own\"\n", u""},  // past the file's end
                        Case{"\tTag = \"hello\"\n\tText = \"own\"\n", u"Tagged hello"},
                        Case{"\tTag = \"nothing\"\n\tText = \"own\"\n", u""},
                        Case{"\tText = \"own\"\n", u"own"}}) {
    screen = MakeScreen("S");
    const auto [box, label] = Shown(c.entries);
    EXPECT_EQ(box, c.text) << c.entries;
    EXPECT_EQ(label, c.text) << c.entries;
  }
}

TEST_F(UITextTest, ALineOffAScreenKeepsTheConstructedTextAndTheTagIsUpperCased) {
  Ref<TUILabel> label = New<TUILabel>();
  label->LoadOwn(ParseBlockText(u"TextLine = 1\nTag = \"hello\"\n", u"Object"));
  EXPECT_EQ(label->CurrText, u"Label");
  EXPECT_EQ(label->Tag, u"HELLO");
  Ref<TUITextBox> box = New<TUITextBox>();
  EXPECT_EQ(box->CurrText, u"Text");
  EXPECT_EQ(box->Dim->w, 128);
}

TEST_F(UITextTest, AnUnknownStyleGivesTheDefaultStyle) {
  ClassManager::LoadTextClassBlocks({ParseBlockText(u"Name = \"Big\"\n", u"TextClass")});
  Ref<TUILabel> label = New<TUILabel>();
  label->LoadOwn(ParseBlockText(u"Class = \"Nope\"\n", u"Object"));
  ASSERT_TRUE(label->Class);
  EXPECT_EQ(label->Class.Get(), ClassManager::DefaultTextClass.Get());
  label->LoadOwn(ParseBlockText(u"Class = \"Big\"\n", u"Object"));
  EXPECT_EQ(label->GetStyleName(), u"Big");
  Ref<TUITextBox> box = New<TUITextBox>();
  box->LoadOwn(ParseBlockText(u"Class = \"Big\"\n", u"Object"));
  EXPECT_EQ(box->GetStyleName(), u"Big");
  // The class strings name the widget kind, whatever the style.
  EXPECT_EQ(label->GetClassString(), u"Label");
  EXPECT_EQ(box->GetClassString(), u"TextBox");
}

// Where a label draws its text for each alignment at rotations 0 and 90.
TEST_F(UITextTest, LabelOffsetsAreTurnedByTheDrawingRotation) {
  Ref<TUILabel> label = New<TUILabel>();
  label->SetText(u"Wide text");
  label->x = 100;
  label->y = 50;
  for (float rot : {0.0f, 90.0f}) {
    for (int align = 0; align < 4; ++align) {
      for (int valign = 0; valign < 4; ++valign) {
        label->Align = align;
        label->VAlign = valign;
        label->Rotation = rot;
        platform::DrawRecorder rec;
        label->Draw();
        ASSERT_EQ(rec.Calls().size(), 1u);
        const platform::DrawCall& call = rec.Calls()[0];
        ASSERT_EQ(call.op, DrawOp::Text);
        ASSERT_GT(label->Width, 0);
        ASSERT_GT(label->Height, 0);
        const float dx = align == 1 ? -label->Width / 2 : align == 2 ? -label->Width : 0;
        const float dy = valign == 1 ? -label->Height / 2 : valign == 2 ? -label->Height : 0;
        // At 90 degrees the text's x axis points down the screen.
        const float ex = rot == 0 ? 100 + dx : 100 - dy;
        const float ey = rot == 0 ? 50 + dy : 50 + dx;
        EXPECT_NEAR(call.args[0], ex, 0.01) << rot << " " << align << " " << valign;
        EXPECT_NEAR(call.args[1], ey, 0.01) << rot << " " << align << " " << valign;
      }
    }
  }
}

TEST_F(UITextTest, ACentredLabelIsCentredAtAnyRotation) {
  Ref<TUILabel> label = New<TUILabel>();
  label->SetText(u"Centre");
  label->Align = label->VAlign = 1;
  label->x = 300;
  label->y = 200;
  for (float rot : {0.0f, 30.0f, 135.0f, 270.0f}) {
    label->Rotation = rot;
    platform::DrawRecorder rec;
    label->Draw();
    ASSERT_EQ(rec.Calls().size(), 1u);
    // The text's own centre, turned with it, lands on the position.
    const float a = rot * 3.14159265f / 180;
    const float hx = label->Width / 2, hy = label->Height / 2;
    const float cx = rec.Calls()[0].args[0] + hx * std::cos(a) - hy * std::sin(a);
    const float cy = rec.Calls()[0].args[1] + hx * std::sin(a) + hy * std::cos(a);
    EXPECT_NEAR(cx, 300, 0.01) << rot;
    EXPECT_NEAR(cy, 200, 0.01) << rot;
  }
}

TEST_F(UITextTest, WholePixelLabelsAndEmptyOrInvisibleTextsDrawNothingOff) {
  Ref<TUILabel> label = New<TUILabel>();
  label->SetText(u"Abc");
  label->Align = 1;
  label->x = 10.7f;
  label->y = 20.6f;
  label->isInt = 1;
  {
    platform::DrawRecorder rec;
    label->Draw();
    ASSERT_EQ(rec.Calls().size(), 1u);
    EXPECT_EQ(rec.Calls()[0].args[0], std::trunc(rec.Calls()[0].args[0]));
    EXPECT_EQ(rec.Calls()[0].args[1], 20);
  }
  label->Alpha = 0;
  {
    platform::DrawRecorder rec;
    label->Draw();
    EXPECT_TRUE(rec.Calls().empty());
  }
  label->Alpha = 1;
  label->SetText(u"");
  platform::DrawRecorder rec;
  label->Draw();
  EXPECT_TRUE(rec.Calls().empty());
}

// The first word of a text box for each vertical alignment, against the middle one.
TEST_F(UITextTest, TextBoxVerticalAlignmentMovesAlongTheRotatedDownDirection) {
  Ref<TUITextBox> box = New<TUITextBox>();
  box->SetWidth(400);
  box->SetText(u"one two three");
  box->x = 500;
  box->y = 300;
  const float half = box->GetHeight() / 2;
  ASSERT_GT(half, 0);
  auto firstWord = [&](int valign, float rot) {
    box->VAlign = valign;
    box->Rotation = rot;
    platform::DrawRecorder rec;
    box->Draw();
    std::vector<float> at;
    for (const platform::DrawCall& c : rec.Calls())
      if (c.op == DrawOp::Text) return std::vector<float>{c.args[0], c.args[1]};
    return at;
  };
  for (float rot : {0.0f, 90.0f}) {
    const std::vector<float> mid = firstWord(1, rot);
    ASSERT_EQ(mid.size(), 2u);
    const std::vector<float> top = firstWord(0, rot), bottom = firstWord(2, rot);
    ASSERT_EQ(top.size(), 2u);
    ASSERT_EQ(bottom.size(), 2u);
    const float ux = rot == 0 ? 0.0f : -1.0f, uy = rot == 0 ? 1.0f : 0.0f;  // downward in the turned frame
    EXPECT_NEAR(top[0] - mid[0], ux * half, 0.05) << rot;
    EXPECT_NEAR(top[1] - mid[1], uy * half, 0.05) << rot;
    EXPECT_NEAR(bottom[0] - mid[0], -ux * half, 0.05) << rot;
    EXPECT_NEAR(bottom[1] - mid[1], -uy * half, 0.05) << rot;
    EXPECT_TRUE(firstWord(5, rot).empty()) << "an unknown alignment draws nothing";
  }
}

TEST_F(UITextTest, ALabelBoundToANamePathFollowsTheValueEveryUpdate) {
  int counter = 7;
  RegisterGlobalInt(&counter, u"Counter");
  LoadScreen(screen, "Object{\n\tType = 6\n\tBase = \"Lab\", 1\n\tText = \"x\"\n\tPointerName = \"Counter\"\n}\n");
  screen->Start();
  Ref<TUILabel> label = Cast<TUILabel>(screen->FindObject(u"Lab"));
  ASSERT_TRUE(label);
  ASSERT_TRUE(label->AppPointer);
  Frame(screen);
  EXPECT_EQ(label->CurrText, u"7");
  counter = 8;
  Frame(screen);
  EXPECT_EQ(label->CurrText, u"8");
}

TEST_F(UITextTest, WritingStoresOneTextSourceThenStyleAndAlignment) {
  Ref<TUILabel> label = New<TUILabel>();
  label->Align = 2;
  label->VAlign = 1;
  label->SetText(u"own");
  Ref<TBlockFile> out = CreateBlock(u"Object");
  label->SaveOwn(out);
  EXPECT_EQ(BlockGetString(out, u"Text"), u"own");
  EXPECT_FALSE(out->isBlock(u"Tag"));
  EXPECT_FALSE(out->isBlock(u"PointerName"));
  EXPECT_EQ(BlockGetInt(out, u"Align", 0), 2);
  EXPECT_EQ(BlockGetInt(out, u"Align", 1), 1);
  EXPECT_TRUE(out->isBlock(u"IsInt"));
  label->Tag = u"HELLO";
  label->PointerName = u"Counter";
  out = CreateBlock(u"Object");
  label->SaveOwn(out);
  EXPECT_EQ(BlockGetString(out, u"Tag"), u"HELLO");
  EXPECT_FALSE(out->isBlock(u"Text"));
  EXPECT_EQ(BlockGetString(out, u"PointerName"), u"Counter");
  label->TextLine = 4;
  out = CreateBlock(u"Object");
  label->SaveOwn(out);
  EXPECT_EQ(BlockGetInt(out, u"TextLine"), 4);
  EXPECT_FALSE(out->isBlock(u"Tag"));

  Ref<TUITextBox> box = New<TUITextBox>();
  box->VSpace = 1.5f;
  out = CreateBlock(u"Object");
  box->SaveOwn(out);
  Ref<TUITextBox> back = New<TUITextBox>();
  back->LoadOwn(out);
  EXPECT_EQ(back->VSpace, 1.5f);
  EXPECT_EQ(back->CurrText, u"Text");
  EXPECT_EQ(back->Align, 1);
}

}  // namespace

namespace {

// A word wider than the text box (a name or a path typed into a file by hand) is cut into pieces
// that each fit a line, after the last slash that fits where there is one, measured in the box's
// own style whatever style is current; no character is lost, a colour tag colours every piece,
// and a box without a width has no line to cut for.
TEST_F(UITextTest, ATextBoxCutsAWordWiderThanItselfIntoPiecesThatFit) {
  Ref<TAppTextFormat> red = New<TAppTextFormat>();
  red->Tag = u"\\r";
  red->rgb = CreateRGB(255, 0, 0);
  Formats().push_back(red);
  ClassManager::SetTextClass(TextClassOrDefault(u""));
  const float letter = static_cast<float>(ClassTextWidth(u"W"));
  ASSERT_GT(letter, 0);
  const float width = letter * 10.5f;  // ten W a line
  // DejaVu Sans Mono: 10 units a character at 16, 5 at 8 and 20 at 32.
  const auto mono = [](int size) {
    return CreateTextClass(GetAppFont(platform::FromUtf8(texttest::kMono), size), nullptr, nullptr, nullptr);
  };
  const Ref<TTextClass> mono16 = mono(16), mono8 = mono(8), mono32 = mono(32);
  struct Case {
    const char* name;
    String text;
    float width;
    std::vector<String> pieces;  // the words of the lines, in order
    Ref<TTextClass> own = {};      // Null: the plain style a box starts with
    Ref<TTextClass> current = {};  // the style current when the text is set; Null: the box's own
  };
  const Case cases[] = {
      {"a word that fits", u"WWW WWWWWWWWWW", width, {u"WWW", u"WWWWWWWWWW"}},
      {"one letter more", String(11, u'W'), width, {String(10, u'W'), u"W"}},
      {"a hundred thousand letters", String(100000, u'W'), width, {}},
      {"a path", u"WW/WWWW/WWWWW/W", width, {u"WW/WWWW/", u"WWWWW/W"}},
      {"no width", String(40, u'W'), 0, {String(40, u'W')}},
      // A path's first folder, from its leading slash: as wide as the box it ends at its slash; one
      // letter wider it is cut by width, not after the leading slash alone.
      {"a first folder as wide as the box", u"/WWWWWWWW/WW", 100, {u"/WWWWWWWW/", u"WW"}, mono16},
      {"a first folder one letter wider", u"/WWWWWWWWW/WW", 100, {u"/WWWWWWWWW", u"/WW"}, mono16},
      // A piece that began with a backslash would be read as a colour tag, its first two letters
      // lost: the cut comes before the letter ahead of it.
      {"a backslash where the cut falls", u"WWWWWWWWWW\\WW", 100, {u"WWWWWWWWW", u"W\\WW"}, mono16},
      {"a larger style current", u"abc " + String(25, u'W'), 105,
       {u"abc", String(10, u'W'), String(10, u'W'), String(5, u'W')}, mono16, mono32},
      {"a smaller style current", u"abc " + String(25, u'W'), 105,
       {u"abc", String(10, u'W'), String(10, u'W'), String(5, u'W')}, mono16, mono8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The plain style measures in the font set last; each case starts from the built-in one.
    platform::SetFont(nullptr);
    Ref<TUITextBox> box = New<TUITextBox>();
    if (c.own) box->Class = c.own;
    box->Dim->w = c.width;
    ClassManager::SetTextClass(c.current ? c.current : box->Class);
    box->SetText(c.text);
    EXPECT_EQ(box->CurrText, c.text);
    std::vector<String> pieces;
    String joined;
    for (const Ref<TWordLine>& line : box->TextBox->lines) {
      if (c.width > 0) {
        EXPECT_LE(line->width, c.width);
      }
      for (const Ref<TWord>& word : line->words) {
        pieces.push_back(word->t);
        joined += word->t;
      }
    }
    if (!c.pieces.empty()) {
      EXPECT_EQ(pieces, c.pieces);
    }
    String letters = c.text;
    std::erase(letters, u' ');
    EXPECT_TRUE(joined == letters) << "characters lost or added";
  }
  // One letter a line: a backslash stays with the letter before it, that piece alone wider than
  // the box, rather than begin a piece.
  Ref<TUITextBox> narrow = New<TUITextBox>();
  narrow->Class = mono16;
  narrow->Dim->w = 15;
  narrow->SetText(u"W\\W\\");
  ASSERT_EQ(narrow->TextBox->lines.size(), 2u);
  EXPECT_EQ(narrow->TextBox->lines[0]->words[0]->t, u"W\\");
  EXPECT_EQ(narrow->TextBox->lines[1]->words[0]->t, u"W\\");
  // Tagged: every piece in the tag's colour.
  platform::SetFont(nullptr);
  Ref<TUITextBox> box = New<TUITextBox>();
  box->Dim->w = width;
  box->SetText(u"\\r" + String(25, u'W'));
  ASSERT_EQ(box->TextBox->lines.size(), 3u);
  for (const Ref<TWordLine>& line : box->TextBox->lines) {
    ASSERT_EQ(line->words.size(), 1u);
    EXPECT_EQ(line->words[0]->Tag, red);
  }
  Formats().clear();
}

}  // namespace
