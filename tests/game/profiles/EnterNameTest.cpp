// The shipped name entry over the real frame steps: the keys it takes and refuses, confirming
// and cancelling, the duplicate message, the pictures, and every character it accepts through
// the players' files and back.
#include "PlayersFixture.h"

#include <algorithm>

namespace profiletest {
namespace {

class EnterNameTest : public PlayersFixture {
protected:
  // Opens the entry for a new name; the actions count their runs.
  void ShowNew() {
    ShowEnterName(u"", [this] { ++oks; }, [this] { ++cancels; });
    Settle();
  }
  void CloseAll() {
    for (const Ref<TAppPopUp>& p : {Ref<TAppPopUp>(info), Ref<TAppPopUp>(entry)})
      if (Open(p)) ClosePopUp(p);
    Settle();
  }
  int oks = 0, cancels = 0;
};

TEST_F(EnterNameTest, TheShippedScreenHasEveryObjectTheEntryBinds) {
  for (const Ref<TGameObject>& bound :
       {Ref<TGameObject>(entry->Button_Ok), Ref<TGameObject>(entry->Panel), Ref<TGameObject>(entry->Button_Cancel),
        Ref<TGameObject>(entry->Text), Ref<TGameObject>(entry->Entry), Ref<TGameObject>(entry->Cursor),
        Ref<TGameObject>(entry->Button_NExt), Ref<TGameObject>(entry->Button_Prev)})
    EXPECT_TRUE(bound);
  for (int i = 0; i < TEnterName::kPictures; ++i) {
    EXPECT_TRUE(entry->Chars[i]) << i;
    EXPECT_TRUE(entry->CharImage[i]) << i;
  }
  EXPECT_FALSE(entry->GetTxt(1).empty());
  ShowNew();
  EXPECT_EQ(entry->Text->CurrText, entry->GetTxt(2));
}

TEST_F(EnterNameTest, TheKeyTable) {
  struct Case {
    const char16_t* typed;
    const char16_t* text;  // what the entry holds afterwards
    const char16_t* existing = nullptr;  // a listed player (none: the first player is named)
    int oks = 0, cancels = 0;
    bool open = true;
    bool duplicate = false;
  };
  const Case cases[] = {
      {u"ann", u"ANN", u"BO"},
      {u"abcdefghijklm", u"ABCDEFGHIJKL", u"BO"},  // a thirteenth character is refused
      {u" a", u"A", u"BO"},                        // a name does not start with a blank
      {u"\ta b", u"A B", u"BO"},
      {u"\"a\"b", u"AB", u"BO"},  // the double quote is never taken
      {u"ab\b", u"A", u"BO"},
      {u"\b\ba", u"A", u"BO"},
      {u"}a,", u"A,", u"BO"},  // "}" alone would not survive the files; after a letter it does
      {u";", u"", u"BO"},
      {u"\u00e9\u00ff\u4e2d", u"\u00c9", u"BO"},  // ÿ upper-cases past 255, like the ideograph
      {u"\r", u"", u"BO"},                        // an empty name cannot be confirmed
      {u"ann\r", u"ANN", u"BO", 1, 0, false},
      {u"ann\x1b", u"ANN", u"BO", 0, 1, false},
      {u"ann\x1b", u"ANN", nullptr, 0, 0, true},  // the first player cannot cancel
      {u"ann\r", u"ANN", u"ANN ", 0, 0, true, true},
      {u"Ann\r", u"ANN", u"ann", 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.typed));
    ProfilesList.clear();
    CurrentProfile = nullptr;
    if (c.existing) CurrentProfile = AddListed(c.existing);
    oks = cancels = 0;
    ShowNew();
    EXPECT_EQ(entry->isCreatingFirst, c.existing ? 0 : 1);
    EXPECT_EQ(entry->Button_Cancel->isActivated, c.existing ? 1 : 0);
    Type(c.typed);
    Settle();
    EXPECT_EQ(entry->TheEntryText, c.text);
    EXPECT_EQ(entry->Entry->CurrText, c.text);
    EXPECT_EQ(oks, c.oks);
    EXPECT_EQ(cancels, c.cancels);
    EXPECT_EQ(Open(entry), c.open);
    EXPECT_EQ(Open(info), c.duplicate);
    if (c.duplicate) {
      EXPECT_EQ(info->Text->CurrText, entry->GetTxt(1));
      EXPECT_FALSE(info->Button_Cancel->isEnabled);
    }
    CloseAll();
  }
}

TEST_F(EnterNameTest, OneCharacterIsTakenAFrame) {
  CurrentProfile = AddListed(u"BO");
  ShowNew();
  for (char16_t c : String(u"abc")) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = static_cast<char>(c);
    platform::HandleEvent(e);
  }
  Frame();
  EXPECT_EQ(entry->TheEntryText, u"A");
  Frame();
  Frame();
  EXPECT_EQ(entry->TheEntryText, u"ABC");
}

TEST_F(EnterNameTest, TheButtonsConfirmCancelAndTurnThePictures) {
  CurrentProfile = AddListed(u"BO");
  ShowNew();
  auto shown = [this] {
    std::vector<int> on;
    for (int i = 0; i < TEnterName::kPictures; ++i)
      if (entry->Chars[i]->isEnabled) on.push_back(i);
    return on;
  };
  EXPECT_EQ(shown(), std::vector<int>{0});
  Click(entry->Button_Prev);
  EXPECT_EQ(entry->CurrChar, 11);
  EXPECT_EQ(shown(), std::vector<int>{11});
  Click(entry->Button_NExt);
  Click(entry->Button_NExt);
  EXPECT_EQ(shown(), std::vector<int>{1});
  Click(entry->Button_Ok);  // nothing typed yet
  EXPECT_TRUE(Open(entry));
  Type(u"x");
  Click(entry->Button_Ok);
  EXPECT_EQ(oks, 1);
  EXPECT_FALSE(Open(entry));

  // The picture is kept for the next entry; Cancel runs its action.
  ShowNew();
  EXPECT_EQ(entry->CurrChar, 1);
  EXPECT_EQ(entry->TheEntryText, u"");
  Click(entry->Button_Cancel);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(Open(entry));

  // The first player's Cancel does nothing.
  ProfilesList.clear();
  CurrentProfile = nullptr;
  ShowNew();
  Click(entry->Button_Cancel);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(Open(entry));
}

TEST_F(EnterNameTest, TheCursorBlinksEveryHalfSecond) {
  CurrentProfile = AddListed(u"BO");
  ShowNew();
  std::vector<int64_t> flips;
  int last = entry->Cursor->isEnabled;
  for (int i = 0; i < 200; ++i) {
    Frame();
    if (entry->Cursor->isEnabled != last) {
      flips.push_back(now_);
      last = entry->Cursor->isEnabled;
    }
  }
  ASSERT_GE(flips.size(), 5u);
  for (size_t i = 1; i < flips.size(); ++i) EXPECT_NEAR(flips[i] - flips[i - 1], 500, 17);
}

// Every 16-bit character typed first and after a letter: what the entry takes is a name whose
// player comes back after a restart, under the same name.
TEST_F(EnterNameTest, EveryAcceptedCharacterSurvivesSaveAndLoad) {
  CurrentProfile = AddListed(u"BO");
  ShowNew();
  std::vector<String> names;
  int refusedAbove255 = 0;
  for (int code = 1; code <= 0xFFFF; ++code) {
    if (code == 8 || code == 13 || code == 27 || (code >= 0xD800 && code <= 0xDFFF)) continue;
    for (const char16_t* before : {u"", u"A"}) {
      entry->TheEntryText = before;
      SDL_Event e{};
      e.type = SDL_TEXTINPUT;
      const std::string utf8 = platform::ToUtf8(String(1, static_cast<char16_t>(code)));
      std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
      platform::HandleEvent(e);
      entry->UpdateEnter();
      if (entry->TheEntryText == before) {
        if (code > 255) ++refusedAbove255;
        continue;
      }
      EXPECT_EQ(entry->TheEntryText.size(), String(before).size() + 1) << code;
      // Small and capital letters give one name; the entry refuses a second player of it.
      if (std::find(names.begin(), names.end(), entry->TheEntryText) == names.end())
        names.push_back(entry->TheEntryText);
    }
  }
  EXPECT_EQ(refusedAbove255, 2 * (0xFFFF - 255 - 0x800));
  ASSERT_GT(names.size(), 300u);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"}"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"A}"), 1);

  ProfilesList.clear();
  for (size_t i = 0; i < names.size(); ++i) {
    Ref<TProfile> profile = New<TProfile>();
    profile->Name = names[i];
    profile->Gold = static_cast<int>(i) + 1;
    ProfilesList.push_back(profile);
  }
  CurrentProfile = ProfilesList.back();
  ProfilesLoaded = 1;
  ASSERT_TRUE(SaveProfiles());
  ResetProfiles();
  // Every name is loaded: the list may be as long as the tunable allows.
  const int maxProfiles = ProfileManagerSettings::MaxProfiles;
  ProfileManagerSettings::MaxProfiles = static_cast<int>(ProfilesList.size() + names.size());
  LoadProfiles();
  ProfileManagerSettings::MaxProfiles = maxProfiles;
  ASSERT_EQ(ProfilesList.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(ProfilesList[i]->Name, names[i]) << i;
    EXPECT_EQ(ProfilesList[i]->Gold, static_cast<int>(i) + 1) << platform::ToUtf8(names[i]);
  }
  EXPECT_EQ(CurrentProfile, ProfilesList.back());
}

}  // namespace
}  // namespace profiletest
