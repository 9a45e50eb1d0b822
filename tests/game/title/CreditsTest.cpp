// The credits: the lines of the text file and their styles and heights, the scroll that starts
// again from the bottom, and a click closing the pop-up.
#include "tests/game/title/FrontFixture.h"

namespace {

using fronttest::FrontFixture;

class CreditsTest : public FrontFixture {};

TEST_F(CreditsTest, EachLineTakesItsStyleAndHeightFromItsFirstCharacter) {
  dir_.Write("Local/en/txt/CreditsTexts.txt", "$Quillmere\n#Pictures\nPip Weaver\n\n$\n");
  MakeFront();
  const Ref<TCreditsObject> credits = CreditsPopUp()->CreditsObject;
  ASSERT_TRUE(credits);
  struct Line {
    int style;
    const char16_t* text;
    float height;
  };
  const Line expected[] = {{0, u"Quillmere", 64}, {1, u"Pictures", 52}, {2, u"Pip Weaver", 40}, {0, u"", 28},
                           {0, u"", 64}};
  ASSERT_EQ(credits->Texts.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(credits->Texts[i]->ClassIndex, expected[i].style);
    EXPECT_EQ(credits->Texts[i]->Text, expected[i].text);
    EXPECT_FLOAT_EQ(credits->Texts[i]->Height, expected[i].height);
  }
  EXPECT_EQ(credits->Height, 64 + 52 + 40 + 28 + 64);
}

TEST_F(CreditsTest, TheTextRisesFromTheBottomStartsAgainAndAClickCloses) {
  MakeFront();
  GivePlayer();
  Click(TitleScreen()->ButtonOptions);
  Click(OptionsPopUp()->Button_Credits);
  ASSERT_EQ(Top(), CreditsPopUp());
  const Ref<TCreditsObject> credits = CreditsPopUp()->CreditsObject;
  ASSERT_TRUE(credits);
  ASSERT_GT(credits->Height, 500);  // the shipped credits
  EXPECT_LT(credits->Dim->y, 1080);
  EXPECT_GT(credits->Dim->y, 1000);

  // About a virtual pixel a frame; once the last line has left the top it starts again.
  const float start = credits->Dim->y;
  float last = start;
  int frames = 0;
  while (credits->Dim->y <= last && frames++ < 5000) {
    last = credits->Dim->y;
    Frames(1);
  }
  EXPECT_LT(last, static_cast<float>(-credits->Height) + 2);
  EXPECT_GE(last, static_cast<float>(-credits->Height) - 2);
  EXPECT_GT(credits->Dim->y, 1070);
  EXPECT_NEAR((start - last) / static_cast<float>(frames - 1), 1.0f, 0.05f);

  // The bottom line says how to leave, on a band the lines scroll away beneath.
  const Ref<TUILabel> hint = Cast<TUILabel>(CreditsPopUp()->FindGameObject(u"Hint"));
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->CurrText, u"Click anywhere to close");
  const Ref<TGameObject> band = CreditsPopUp()->FindGameObject(u"HintBar");
  ASSERT_TRUE(band);
  EXPECT_LT(band->y, hint->y - 40);
  EXPECT_GT(hint->y, 1000);

  ClickAt(960, 540);
  EXPECT_FALSE(Open(CreditsPopUp()));
  EXPECT_EQ(Top(), OptionsPopUp());
}

}  // namespace
