// The newsletter sign-up with a fake clock, a private data folder and a server on 127.0.0.1: when
// it is due and for whom it opens, what each answer of the pop-up stores in the shared file, what
// each reply of the server does (only a completed 2xx sign-up pays, once), the file shared by two
// games, and the frame loop running on while the server is slow.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "FormServer.h"
#include "branding/newsletter/Newsletter.h"
#include "branding/newsletter/NewsletterSender.h"
#include "engine/core/appcore/MainLoop.h"
#include "engine/core/datafiles/Folders.h"
#include "engine/core/system/AppError.h"
#include "engine/core/system/AppTime.h"
#include "engine/core/system/Mouse.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "support/SavedFolders.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FormServer;

class NewsletterTest : public ::testing::Test {
protected:
  void SetUp() override {
    folders_.Save(dir_.Path());
    platform::ForgetFolderCache();
    oldRoot_ = platform::UserDataRoot();
    oldGameId_ = AppGameId;
    const String root = platform::FromUtf8(dir_.Path().string());
    platform::SetUserDataRoot(root);
    BaseDir = root + u"/DataFolder/";
    UserFolder = root + u"/Quillmere/";
    fs::create_directories(dir_.Path() / "DataFolder/Branding/newsletter");
    fs::create_directories(dir_.Path() / "Quillmere");
    AppGameId = u"Quillmere-Tapestry X";
    platform::SetMillisecsSource([this] { return now_; });
    // The application clock has run a while, as it has by the time anyone plays.
    AppTime();
    Advance(100);
    savedServer_ = NewsletterServer();
    NewsletterHooks().ShowMessage = [this](StringView text) { messages_.emplace_back(text); };
    NewsletterHooks().CheatsOn = [this] { return cheats_; };
    platform::FlushKeys();
  }
  void TearDown() override {
    if (NewsletterState().popup) WaitForAnswer(*NewsletterState().popup);
    NewsletterState() = TNewsletterState();
    NewsletterHooks() = TNewsletterHooks();
    NewsletterServer() = savedServer_;
    platform::SetMillisecsSource(nullptr);
    platform::SetUserDataRoot(oldRoot_);
    AppGameId = oldGameId_;
    platform::FlushKeys();
    folders_.Restore();
  }

  void Advance(int64_t ms) {
    now_ += ms;
    AppTime();
  }
  std::string File() const { return (dir_.Path() / "Tesmoro/Newsletter.dat").string(); }
  float Stored(const char16_t* path) const {
    return LoadKVGFile(platform::FromUtf8(File()))->getFloat(path, 0, false);
  }
  void Store(const std::string& text) {
    fs::create_directories(dir_.Path() / "Tesmoro");
    dir_.Write("Tesmoro/Newsletter.dat", text);
  }
  void AimAt(int port) {
    NewsletterServer().host = u"127.0.0.1";
    NewsletterServer().port = port;
    NewsletterServer().limits.connectTimeoutMs = 2000;
    NewsletterServer().limits.exchangeTimeoutMs = 5000;
  }

  // The pop-up as its screen file makes it, without the pictures.
  Ref<TNewsletter> Popup() {
    Ref<TNewsletter> p = NewsletterState().popup;
    if (!p->FindGameObject(u"Center")) {
      Ref<TGameObject> center = New<TGameObject>();
      center->Name = u"Center";
      p->AddChild(center);
      auto add = [&](Ref<TGameObject> child, const char16_t* name, const Ref<TGameObject>& parent) {
        child->Name = name;
        parent->AddChild(child);
      };
      add(New<TEnterTextObject>(), u"Name", center);
      add(New<TEnterTextObject>(), u"Adress", center);
      add(New<TUILightButton>(), u"ButtonMaybe", center);
      add(New<TUILightButton>(), u"ButtonSign", center);
      add(New<TUILabel>(), u"Status", center);
      Ref<TGameObject> tick = New<TGameObject>();
      add(tick, u"DontShow", center);
      add(New<TUILightButton>(), u"ButtonOn", tick);
      add(New<TUILightButton>(), u"ButtonOff", tick);
      p->OnSetup();
    }
    return p;
  }
  Ref<TNewsletter> Shown() {
    Ref<TNewsletter> p = Popup();
    p->OnPrepare();
    return p;
  }
  static void Type(TNewsletter& p, const std::string& name, const std::string& address) {
    p.EntName->CurrText = platform::FromUtf8(name);
    p.EntAdress->CurrText = platform::FromUtf8(address);
  }
  // Frames until the exchange has answered (bounded).
  static void WaitForAnswer(TNewsletter& p) {
    for (int i = 0; i < 1000 && p.Sending; ++i) {
      p.OnUpdate();
      if (p.Sending) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  testsupport::TempDir dir_;
  testsupport::SavedFolders folders_;
  String oldRoot_, oldGameId_;
  TNewsletterServer savedServer_;
  int64_t now_ = 1000;
  bool cheats_ = false;
  std::vector<String> messages_;
};

TEST_F(NewsletterTest, PlayTimeCountsInWholeSecondsAndIsDueAtThirtyMinutes) {
  Store("NewsLetter {\n\tQuillmere_Tapestry_X {\n\t\tSeconds = 58\n\t\tMinutes = 29\n\t}\n}\n");
  InitNewsletter();
  TNewsletterState& s = NewsletterState();
  ASSERT_EQ(s.on, 1);
  EXPECT_EQ(s.keyPrefix, u"Quillmere_Tapestry_X");
  EXPECT_EQ(s.Minutes, 29);
  EXPECT_FALSE(Update_Newsletter());  // 29:59
  Advance(500);
  EXPECT_FALSE(Update_Newsletter());  // between ticks
  Advance(500);
  EXPECT_FALSE(Update_Newsletter());  // a second exactly: the tick is due only once it has passed
  Advance(1);
  EXPECT_TRUE(Update_Newsletter());  // 30:00
  EXPECT_EQ(s.Seconds, 0);
  EXPECT_EQ(s.Minutes, 30);
  // Counting is not saved on its own: the file keeps what it had.
  EXPECT_EQ(Stored(u"NewsLetter::Quillmere_Tapestry_X::Minutes"), 29);
  // F10 with cheats is due at once, without them it is only a key.
  s.Minutes = 0;
  SDL_Event f10{};
  f10.type = SDL_KEYDOWN;
  f10.key.state = SDL_PRESSED;
  f10.key.keysym.scancode = SDL_SCANCODE_F10;
  platform::HandleEvent(f10);
  EXPECT_FALSE(Update_Newsletter());
  cheats_ = true;
  EXPECT_TRUE(Update_Newsletter());
  // With cheats but F10 let go, only the play time counts.
  f10.type = SDL_KEYUP;
  f10.key.state = SDL_RELEASED;
  platform::HandleEvent(f10);
  EXPECT_FALSE(Update_Newsletter());
}

// The pop-up opens once the half hour is played, for a player who has neither subscribed nor
// ticked the box, with the feature on; each of those alone keeps it shut; it opens only once.
TEST_F(NewsletterTest, ThePopUpOpensWhenDueUnlessSubscribedDeclinedOrOff) {
  struct Case {
    const char* what;
    int subscribed, dontShow, on;
    bool opens;
  };
  const Case cases[] = {{"due", 0, 0, 1, true},
                        {"subscribed", 1, 0, 1, false},
                        {"the box ticked", 0, 1, 1, false},
                        {"the feature off", 0, 0, 0, false}};
  Ref<TAppScreen> play = New<TAppScreen>();
  SetScreen(play);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store("NewsLetter {\n\tQuillmere_Tapestry_X {\n\t\tSeconds = 59\n\t\tMinutes = 29\n\t}\n}\n");
    InitNewsletter();
    const Ref<TNewsletter> p = Popup();
    TNewsletterState& s = NewsletterState();
    ASSERT_EQ(s.on, 1);
    s.Subscribed = c.subscribed;
    s.DontShow = c.dontShow;
    s.on = c.on;
    Advance(1001);
    ShowNewsletterIfDue();
    EXPECT_EQ(play->isPopUp(p) != 0, c.opens);
    EXPECT_EQ(s.HowManyTimes, c.opens ? 1 : 0);
    Advance(1001);
    ShowNewsletterIfDue();
    EXPECT_EQ(s.HowManyTimes, c.opens ? 1 : 0) << "opened twice";
    play->HideAllPopUps();
  }
  SetScreen(nullptr);
}

TEST_F(NewsletterTest, AMissingFileIsWrittenAndADamagedOneSwitchesTheFeatureOff) {
  InitNewsletter();
  EXPECT_EQ(NewsletterState().on, 1);
  EXPECT_EQ(Stored(u"NewsLetter::Quillmere_Tapestry_X::Minutes"), 0);
  EXPECT_NE(dir_.Read("Tesmoro/Newsletter.dat").find("\tSubscribed = 0\n"), std::string::npos);

  // An empty file is as good as none: written afresh, and the feature stays on.
  Store("");
  InitNewsletter();
  EXPECT_EQ(NewsletterState().on, 1);
  EXPECT_NE(dir_.Read("Tesmoro/Newsletter.dat").find("\tSubscribed = 0\n"), std::string::npos);

  const std::string damaged = "NewsLetter {\n\tSubscribed = 1\n\tOther {\n\t\tMinutes = 7\n\t}\n";
  Store(damaged);
  InitNewsletter();
  EXPECT_EQ(NewsletterState().on, 0);
  EXPECT_FALSE(SaveNewsletterData());
  EXPECT_EQ(dir_.Read("Tesmoro/Newsletter.dat"), damaged);

  fs::remove_all(dir_.Path() / "DataFolder/Branding/newsletter");
  platform::ForgetFolderCache();
  InitNewsletter();
  EXPECT_EQ(NewsletterState().on, 0);
  EXPECT_FALSE(NewsletterState().popup);
}

// What the shared file or the server file holds past sense is read as its nearest sense, and a
// file that cannot be used is named on standard error.
TEST_F(NewsletterTest, AbsurdCountsAreReadAsTheirNearestSense) {
  struct Case {
    const char* text;
    int subscribed, seconds, minutes, shown;
  };
  const Case cases[] = {
      {"NewsLetter {\n\tSubscribed = 1e30\n\tQuillmere_Tapestry_X {\n\t\tSeconds = -5\n\t\tMinutes = 1e12\n\t\t"
       "HowManyTimes = 3e9\n\t}\n}\n",
       1, 0, kNewsletterMinutes, kMaxShowings},
      {"NewsLetter {\n\tSubscribed = -2\n\tQuillmere_Tapestry_X {\n\t\tSeconds = 75\n\t\tMinutes = -1\n\t\t"
       "HowManyTimes = -4\n\t}\n}\n",
       1, 59, 0, 0},
      {"NewsLetter {\n\tSubscribed = 0\n\tQuillmere_Tapestry_X {\n\t\tSeconds = 12\n\t\tMinutes = 29\n\t\t"
       "HowManyTimes = 2\n\t}\n}\n",
       0, 12, 29, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Store(c.text);
    InitNewsletter();
    const TNewsletterState& s = NewsletterState();
    EXPECT_EQ(s.on, 1);
    EXPECT_EQ(s.Subscribed, c.subscribed);
    EXPECT_EQ(s.Seconds, c.seconds);
    EXPECT_EQ(s.Minutes, c.minutes);
    EXPECT_EQ(s.HowManyTimes, c.shown);
  }
}

TEST_F(NewsletterTest, AFileThatCannotBeUsedIsNamed) {
  const auto warned = [](const std::string& part) {
    for (const ReportLine& line : RecentReports())
      if (line.kind == ReportKind::Warning && platform::ToUtf8(line.text).find(part) != std::string::npos) return true;
    return false;
  };
  // The shared file that does not read: the sign-up is off, and the file is named.
  Store("NewsLetter {\n\tSubscribed = 0\n");
  ClearRecentReports();
  InitNewsletter();
  EXPECT_EQ(NewsletterState().on, 0);
  EXPECT_TRUE(warned("Tesmoro/Newsletter.dat"));
  fs::remove(File());

  // The server file: what it gives wrong keeps the shipped value, and says so.
  struct Case {
    const char* text;
    const char* said;
    const char16_t* host;
    int port;
    const char16_t* path;
  };
  const Case cases[] = {
      {"", "no \"Server\" block", u"www.tesmoro.example", 80, u"/newsletter/subscribe"},
      {"Server{\n\tHost = \"a b;c\"\n\tPort = 8080\n\tPath = \"/s\"\n}\n", "\"Host\" is no host name",
       u"www.tesmoro.example", 8080, u"/s"},
      {"Server{\n\tHost = \"h.test\"\n\tPort = 99999\n\tPath = \"/s\"\n}\n", "\"Port\" is not 1 to 65535", u"h.test",
       80, u"/s"},
      {"Server{\n\tHost = \"h.test\"\n\tPort = 81\n\tPath = \"s\"\n}\n", "\"Path\" does not start", u"h.test", 81,
       u"/newsletter/subscribe"},
      {"Server{\n\tHost = \"h.test\"\n\tPort = 0\n\tPath = \"/s\"\n}\n", "\"Port\" is not 1 to 65535", u"h.test", 80,
       u"/s"},
      {"Server{\n\tHost = \"h.test\"\n\tPort = 65536\n\tPath = \"/s\"\n}\n", "\"Port\" is not 1 to 65535", u"h.test",
       80, u"/s"},
      {"Server{\n\tHost = \"h_test\"\n\tPort = 81\n\tPath = \"/s\"\n}\n", "\"Host\" is no host name",
       u"www.tesmoro.example", 81, u"/s"},
      {"Server{\n\tHost = \"h@test\"\n\tPort = 81\n\tPath = \"/s\"\n}\n", "\"Host\" is no host name",
       u"www.tesmoro.example", 81, u"/s"},
      {"Server{\n\tHost = \"h:test\"\n\tPort = 81\n\tPath = \"/s\"\n}\n", "\"Host\" is no host name",
       u"www.tesmoro.example", 81, u"/s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    NewsletterServer() = TNewsletterServer();
    dir_.Write("DataFolder/Branding/newsletter/Server.BlockFile", c.text);
    platform::ForgetFolderCache();
    ClearRecentReports();
    LoadNewsletterServer(BaseDir + u"Branding/newsletter/Server.BlockFile");
    EXPECT_TRUE(warned("Server.BlockFile"));
    EXPECT_TRUE(warned(c.said));
    EXPECT_EQ(NewsletterServer().host, c.host);
    EXPECT_EQ(NewsletterServer().port, c.port);
    EXPECT_EQ(NewsletterServer().path, c.path);
  }
  // No server file at all: the shipped server, and the file is named as missing.
  NewsletterServer() = TNewsletterServer();
  fs::remove(dir_.Path() / "DataFolder/Branding/newsletter/Server.BlockFile");
  platform::ForgetFolderCache();
  ClearRecentReports();
  LoadNewsletterServer(BaseDir + u"Branding/newsletter/Server.BlockFile");
  EXPECT_TRUE(warned("Server.BlockFile': it is missing"));
  EXPECT_EQ(NewsletterServer().host, u"www.tesmoro.example");
  EXPECT_EQ(NewsletterServer().port, 80);
  // Every letter and digit to both ends of its range, the dot and the dash, and the ports from 1
  // to 65535 are taken as they are.
  for (const auto& [host, port] : {std::pair{"azAZ09.example-x", 1}, std::pair{"h.test", 65535}}) {
    SCOPED_TRACE(host);
    NewsletterServer() = TNewsletterServer();
    dir_.Write("DataFolder/Branding/newsletter/Server.BlockFile", std::string("Server{\n\tHost = \"") + host +
                                                                       "\"\n\tPort = " + std::to_string(port) +
                                                                       "\n\tPath = \"/s\"\n}\n");
    platform::ForgetFolderCache();
    ClearRecentReports();
    LoadNewsletterServer(BaseDir + u"Branding/newsletter/Server.BlockFile");
    EXPECT_TRUE(RecentReports().empty());
    EXPECT_EQ(NewsletterServer().host, platform::FromUtf8(host));
    EXPECT_EQ(NewsletterServer().port, port);
  }

  // A sign-up form without its Sign button could not be answered: the sign-up is off this run.
  InitNewsletter();
  ASSERT_EQ(NewsletterState().on, 1);
  Ref<TNewsletter> p = NewsletterState().popup;
  Ref<TGameObject> center = New<TGameObject>();
  center->Name = u"Center";
  p->AddChild(center);
  for (const char16_t* name : {u"Name", u"Adress"}) {
    Ref<TEnterTextObject> field = New<TEnterTextObject>();
    field->Name = name;
    center->AddChild(field);
  }
  Ref<TUILightButton> maybe = New<TUILightButton>();
  maybe->Name = u"ButtonMaybe";
  center->AddChild(maybe);
  ClearRecentReports();
  p->OnSetup();
  EXPECT_EQ(NewsletterState().on, 0);
  EXPECT_TRUE(warned("ButtonSign"));
  NewsletterState().Minutes = 40;
  ShowNewsletterIfDue();
  EXPECT_EQ(NewsletterState().Minutes, 40);
}

TEST_F(NewsletterTest, MaybeStartsTheHalfHourAgainAndTheTickComesOnTheFourthShowing) {
  Store("NewsLetter {\n\tQuillmere_Tapestry_X {\n\t\tMinutes = 31\n\t\tSeconds = 4\n\t}\n}\n");
  InitNewsletter();
  for (int showing = 1; showing <= 5; ++showing) {
    SCOPED_TRACE(showing);
    Ref<TNewsletter> p = Shown();
    EXPECT_EQ(NewsletterState().HowManyTimes, showing);
    EXPECT_EQ(p->FindGameObject(u"DontShow")->isEnabled, showing >= 4 ? 1 : 0);
    EXPECT_EQ(p->ButtonDont[1]->isEnabled, 1);  // unticked
    EXPECT_EQ(p->ButtonDont[0]->isEnabled, 0);
    p->GoMaybe();
    EXPECT_EQ(p->dAlpha, 0);
    p->Center->RGB->a = 1;  // as shown, so it fades out over frames
    p->OnUpdate();
    EXPECT_EQ(p->EntName->isTurnedOn, 0) << "typing while it fades out";
    EXPECT_EQ(Stored(u"NewsLetter::Quillmere_Tapestry_X::Minutes"), 0);
    EXPECT_EQ(Stored(u"NewsLetter::Quillmere_Tapestry_X::Seconds"), 0);
    EXPECT_EQ(Stored(u"NewsLetter::Quillmere_Tapestry_X::HowManyTimes"), showing);
  }
  EXPECT_FALSE(fs::exists(dir_.Path() / "Quillmere/DontShowMeNewsLetter.txt"));
}

TEST_F(NewsletterTest, ASignUpTheServerTookSubscribesAndPaysOnce) {
  FormServer server([](int fd, const std::string&) {
    FormServer::SendText(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nThank you!");
  }, 2);
  AimAt(server.Port());
  InitNewsletter();
  int paid = 0;
  ASSERT_TRUE(SetNewsletterReward([&] { ++paid; }));
  Ref<TNewsletter> p = Shown();
  Type(*p, "  Robin  ", "robin@example.org ");
  p->GoSign();
  ASSERT_TRUE(p->Sending);
  WaitForAnswer(*p);
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(p->dAlpha, 0);
  EXPECT_EQ(NewsletterState().Subscribed, 1);
  EXPECT_EQ(Stored(u"NewsLetter::Subscribed"), 1);
  EXPECT_EQ(dir_.Read("Quillmere/DontShowMeNewsLetter.txt"), "Dont show newsletter in this game");
  const std::string request = server.Requests().at(0);
  EXPECT_NE(request.find("name=\"name\"\r\n\r\nRobin\r\n"), std::string::npos);
  EXPECT_NE(request.find("name=\"email\"\r\n\r\nrobin@example.org\r\n"), std::string::npos);
  // Once answered, the pop-up takes no more input: no second sign-up, no second reward.
  Advance(5000);
  p->Interface();
  WaitForAnswer(*p);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(server.Accepted(), 1);
  // And it is not shown again.
  NewsletterState().Minutes = 40;
  ShowNewsletterIfDue();
  EXPECT_EQ(NewsletterState().Minutes, 40);
}

// The reward and the subscribed mark go together, the reward first: a game killed between the
// two writes asks again instead of keeping the mark without the reward.
TEST_F(NewsletterTest, TheRewardIsPaidBeforeTheSharedFileMarksTheSubscription) {
  FormServer server([](int fd, const std::string&) { FormServer::SendText(fd, "HTTP/1.0 200 OK\r\n\r\nThank you!"); });
  AimAt(server.Port());
  InitNewsletter();
  float markedWhenPaid = -1;
  ASSERT_TRUE(SetNewsletterReward([&] { markedWhenPaid = Stored(u"NewsLetter::Subscribed"); }));
  Ref<TNewsletter> p = Shown();
  Type(*p, "Robin", "robin@example.org");
  p->GoSign();
  WaitForAnswer(*p);
  EXPECT_EQ(markedWhenPaid, 0);
  EXPECT_EQ(Stored(u"NewsLetter::Subscribed"), 1);
}

TEST_F(NewsletterTest, EveryFailedSignUpKeepsThePopUpAndChangesNothing) {
  struct Case {
    const char* name;
    std::string reply;  // empty: no server at all
    String message;
  };
  const Ref<TNewsletter> texts = New<TNewsletter>();
  const std::vector<Case> cases = {
      {"invalid address", "HTTP/1.0 200 OK\r\n\r\nInvalid email address.", texts->txtInvalidAdress},
      {"fields missing", "HTTP/1.0 400 Bad Request\r\n\r\nSome fields are missing.", texts->txtSomeFieldsAreMissing},
      {"server error", "HTTP/1.0 500 Internal Server Error\r\n\r\n<html>Oops</html>", texts->txtTryLater},
      {"not http", "Thank you!", texts->txtTryLater},
      {"no server", "", texts->txtTryLater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    Store("NewsLetter {\n\tSubscribed = 0\n\tQuillmere_Tapestry_X {\n\t\tMinutes = 30\n\t}\n}\n");
    const std::string before = dir_.Read("Tesmoro/Newsletter.dat");
    std::unique_ptr<FormServer> server;
    if (!c.reply.empty()) {
      server = std::make_unique<FormServer>([&](int fd, const std::string&) { FormServer::SendText(fd, c.reply); });
      AimAt(server->Port());
    } else {
      AimAt(1);  // nothing listens on port 1
    }
    InitNewsletter();
    int paid = 0;
    SetNewsletterReward([&] { ++paid; });
    Ref<TNewsletter> p = Shown();
    Type(*p, "Robin", "robin");
    p->GoSign();
    WaitForAnswer(*p);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], c.message);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(p->dAlpha, 1);
    EXPECT_EQ(NewsletterState().Subscribed, 0);
    EXPECT_EQ(dir_.Read("Tesmoro/Newsletter.dat"), before);
    EXPECT_FALSE(fs::exists(dir_.Path() / "Quillmere/DontShowMeNewsLetter.txt"));
    // A second press within a second sends nothing.
    p->GoSign();
    EXPECT_FALSE(p->Sending);
  }
}

TEST_F(NewsletterTest, TheFrameLoopRunsOnWhileTheServerIsSlow) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  FormServer server([released](int fd, const std::string&) {
    released.wait_for(std::chrono::seconds(5));
    FormServer::SendText(fd, "HTTP/1.0 200 OK\r\n\r\nok");
  });
  AimAt(server.Port());
  InitNewsletter();
  Ref<TNewsletter> p = Shown();
  Type(*p, "Robin", "robin@example.org");
  p->GoSign();
  // The server has not answered, yet frames go on, showing that the sign-up is on its way.
  for (int frame = 0; frame < 5; ++frame) p->OnUpdate();
  EXPECT_TRUE(p->Sending);
  EXPECT_EQ(p->Status->isEnabled, 1);
  EXPECT_EQ(p->Status->CurrText, u"Sending...");
  EXPECT_EQ(p->EntName->isTurnedOn, 0);  // no typing meanwhile
  // Nor does "Maybe" answer meanwhile.
  NewsletterState().Minutes = 30;
  p->Clicked_UIObject = p->ButtonMaybe;
  p->Interface();
  p->Clicked_UIObject = nullptr;
  EXPECT_EQ(p->dAlpha, 1);
  EXPECT_EQ(NewsletterState().Minutes, 30);
  release.set_value();
  WaitForAnswer(*p);
  EXPECT_FALSE(p->Sending);
  EXPECT_EQ(p->Status->isEnabled, 0);
  EXPECT_EQ(NewsletterState().Subscribed, 1);
}

TEST_F(NewsletterTest, GamesSharingTheFileKeepEachOthersValues) {
  // Game A reads the file, then game B writes it, then A saves what it counted.
  InitNewsletter();
  TNewsletterState a = NewsletterState();
  a.Minutes = 9;
  AppGameId = u"Other Game";
  InitNewsletter();
  NewsletterState().Minutes = 7;
  NewsletterState().Subscribed = 1;
  ASSERT_TRUE(SaveNewsletterData());
  AppGameId = u"Quillmere-Tapestry X";
  NewsletterState() = a;
  ASSERT_TRUE(SaveNewsletterData());
  EXPECT_EQ(Stored(u"NewsLetter::Quillmere_Tapestry_X::Minutes"), 9);
  EXPECT_EQ(Stored(u"NewsLetter::Other_Game::Minutes"), 7);
  // B's sign-up holds in A too, and stops A's pop-up.
  EXPECT_EQ(Stored(u"NewsLetter::Subscribed"), 1);
  InitNewsletter();
  EXPECT_EQ(NewsletterState().Subscribed, 1);
  NewsletterState().Minutes = 45;
  ShowNewsletterIfDue();
  EXPECT_EQ(NewsletterState().Minutes, 45);  // not even counted
}

TEST_F(NewsletterTest, TypedTextIsPrintableAndCapped) {
  for (int c : {int{'a'}, int{' '}, int{'@'}, 0xE9, 0x4E2D, int{'~'}, 0xA0, 0x2027, 0x202A, 0xD7FF, 0xE000, 0xFFFF})
    EXPECT_TRUE(TEnterTextObject::IsTypable(c)) << c;
  for (int c : {0, 7, 9, 10, 13, 27, 0x1F, 0x7F, 0x80, 0x85, 0x9F, 0x2028, 0x2029, 0xD800, 0xDFFF, 0x10000})
    EXPECT_FALSE(TEnterTextObject::IsTypable(c)) << c;
  Ref<TEnterTextObject> field = New<TEnterTextObject>();
  for (int i = 0; i < 200; ++i) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::string("x").copy(text.text.text, 1);
    platform::HandleEvent(text);
    field->OnUpdate();
  }
  EXPECT_EQ(field->CurrText.size(), TEnterTextObject::kMaxLength);
  SDL_Event back{};
  back.type = SDL_KEYDOWN;
  back.key.state = SDL_PRESSED;
  back.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
  platform::HandleEvent(back);
  field->OnUpdate();
  EXPECT_EQ(field->CurrText.size(), TEnterTextObject::kMaxLength - 1);
}

TEST_F(NewsletterTest, TheFocusKeyMovesOnAndWhatFollowsItInTheSameFrameGoesToTheOtherField) {
  const auto key = [](SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    platform::HandleEvent(e);
  };
  const auto text = [](const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::string(t).copy(e.text.text, 1);
    platform::HandleEvent(e);
  };
  // A frame as the game runs it: the pop-up, then its fields.
  const auto frame = [](TNewsletter& p) {
    p.OnUpdate();
    p.EntName->OnUpdate();
    p.EntAdress->OnUpdate();
  };
  InitNewsletter();
  for (SDL_Scancode focus : {SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN}) {
    SCOPED_TRACE(focus);
    platform::FlushKeys();
    Ref<TNewsletter> p = Shown();
    text("b");
    frame(*p);
    // A slow frame: the key and the next letter arrive together.
    key(focus);
    text("r");
    frame(*p);
    text("o");
    frame(*p);
    EXPECT_EQ(platform::ToUtf8(p->EntName->CurrText), "b");
    EXPECT_EQ(platform::ToUtf8(p->EntAdress->CurrText), "ro");
    EXPECT_EQ(platform::PeekChar(), 0);
  }
}

// A click on a field gives it the focus (the typing that follows goes into it); a click beside
// the fields leaves the focus where it was.
TEST_F(NewsletterTest, AClickOnAFieldGivesItTheFocus) {
  InitNewsletter();
  Ref<TNewsletter> p = Shown();
  // Where the screen file puts the fields' text: the pop-up's centre plus their places.
  p->EntName->x = 638;
  p->EntName->y = 432;
  p->EntName->Dim->w = 644;
  p->EntAdress->x = 638;
  p->EntAdress->y = 550;
  p->EntAdress->Dim->w = 644;
  const auto clickAndType = [&](int x, int y, const char* letter) {
    Mouse::x = x;
    Mouse::y = y;
    Mouse::hit[1] = 1;
    p->OnUpdate();
    Mouse::hit[1] = 0;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::string(letter).copy(e.text.text, 1);
    platform::HandleEvent(e);
    p->EntName->OnUpdate();
    p->EntAdress->OnUpdate();
  };
  struct Case {
    const char* where;
    int x, y;
    const char* name;
    const char* address;
  };
  // Each click types the next letter.
  const Case cases[] = {{"the address field", 700, 560, "", "a"},
                        {"the name field's right end", 1290, 440, "b", "a"},
                        {"beside the fields", 1400, 500, "bc", "a"},
                        {"the address field's lower frame", 900, 600, "bc", "ad"},
                        {"the name field's left frame", 625, 445, "bce", "ad"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    clickAndType(c.x, c.y, std::string(1, static_cast<char>('a' + (&c - cases))).c_str());
    EXPECT_EQ(platform::ToUtf8(p->EntName->CurrText), c.name);
    EXPECT_EQ(platform::ToUtf8(p->EntAdress->CurrText), c.address);
  }
  Mouse::ResetState();
}

// The do-not-show box shows its tick on a click and takes it off on the next; the pop-up stays
// until it is answered, and the tick is kept only then.
TEST_F(NewsletterTest, TheDoNotShowBoxShowsItsTickAndIsKeptWhenThePopUpIsAnswered) {
  Store("NewsLetter {\n\tQuillmere_Tapestry_X {\n\t\tHowManyTimes = 3\n\t}\n}\n");
  InitNewsletter();
  Ref<TNewsletter> p = Shown();
  ASSERT_EQ(p->FindGameObject(u"DontShow")->isEnabled, 1);
  const auto click = [&](int button) {
    p->Clicked_UIObject = p->ButtonDont[button];
    p->Interface();
    p->Clicked_UIObject = nullptr;
    p->OnUpdate();
  };
  const auto ticked = [&] { return p->ButtonDont[0]->isEnabled == 1 && p->ButtonDont[1]->isEnabled == 0; };
  EXPECT_FALSE(ticked());
  click(1);
  EXPECT_TRUE(ticked());
  EXPECT_EQ(p->dAlpha, 1) << "the box closed the pop-up";
  EXPECT_FALSE(fs::exists(dir_.Path() / "Quillmere/DontShowMeNewsLetter.txt"));
  click(0);
  EXPECT_FALSE(ticked());
  click(1);
  EXPECT_TRUE(ticked());
  p->GoMaybe();
  EXPECT_EQ(p->dAlpha, 0);
  EXPECT_EQ(dir_.Read("Quillmere/DontShowMeNewsLetter.txt"), "Dont show newsletter in this game");
  // The next start reads it back.
  NewsletterState().DontShow = 0;
  LoadNewsletterData();
  EXPECT_EQ(NewsletterState().DontShow, 1);
}

TEST(TEnterTextObject, AFieldShowsTheLongestTailThatFitsItsWidth) {
  // Ten pixels a character, but a "W" is thirty.
  const auto width = [](StringView text) {
    int w = 0;
    for (char16_t c : text) w += c == u'W' ? 30 : 10;
    return w;
  };
  struct Case {
    const char16_t* text;
    float room;
    size_t from;
  } cases[] = {
      {u"", 50, 0},        {u"abcde", 50, 0},  {u"abcdef", 50, 1},   {u"abcdefghij", 50, 5},
      {u"abcdefghij", 0, 0}, {u"abWcd", 50, 2}, {u"abcdW", 35, 4},   {u"W", 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.text));
    EXPECT_EQ(TEnterTextObject::ShownFrom(c.text, c.room, +width), c.from);
  }
}

TEST(ClassifySignUpReply, OnlyACompleted2xxThatIsNoErrorSubscribes) {
  const std::vector<std::tuple<bool, std::string, SignUpResult>> rows = {
      {true, "HTTP/1.0 200 OK\r\n\r\nDone", SignUpResult::Subscribed},
      {true, "HTTP/1.1 204 No Content\r\n\r\n", SignUpResult::Subscribed},
      {true, "HTTP/1.0 200 OK\r\n\r\nInvalid email address.", SignUpResult::InvalidAddress},
      {true, "HTTP/1.0 200 OK\n\nSome fields are missing.", SignUpResult::FieldsMissing},
      {true, "HTTP/1.0 302 Found\r\n\r\n", SignUpResult::TryLater},
      {true, "HTTP/1.0 2000 Odd\r\n\r\n", SignUpResult::TryLater},
      {true, "HTTP/1.0 299 Odd\r\n\r\n", SignUpResult::Subscribed},
      {true, "HTTP/1.0 200\r\n\r\n", SignUpResult::Subscribed},
      {true, "HTTP/1.0 199 Odd\r\n\r\n", SignUpResult::TryLater},
      {true, "HTTP/1.0 2/0 Odd\r\n\r\n", SignUpResult::TryLater},
      {true, "HTTP/1.0 2:0 Odd\r\n\r\n", SignUpResult::TryLater},
      {true, "HTTP/1.0 20/ Odd\r\n\r\n", SignUpResult::TryLater},
      {true, "HTTP/1.0 20: Odd\r\n\r\n", SignUpResult::TryLater},
      {true, "HTTP/1.0 20\r\n\r\n", SignUpResult::TryLater},
      {true, "HTTP/1.0\r\n\r\n", SignUpResult::TryLater},
      {true, "HTTPS/1.0 200 OK\r\n\r\n", SignUpResult::TryLater},
      {true, "", SignUpResult::TryLater},
      {false, "HTTP/1.0 200 OK\r\n\r\nDone", SignUpResult::TryLater},
  };
  for (const auto& [completed, reply, result] : rows) EXPECT_EQ(ClassifySignUpReply(completed, reply), result) << reply;
}

// Either image of the box ticks it (the unticked one is shown, but a click may land on either);
// answered, the choice holds for every later run.
TEST_F(NewsletterTest, TheDoNotShowTickIsKeptForTheNextRunWhicheverImageIsClicked) {
  for (const int button : {1, 0}) {
    SCOPED_TRACE(button == 1 ? "unticked image" : "ticked image");
    fs::remove(dir_.Path() / "Quillmere/DontShowMeNewsLetter.txt");
    Store("NewsLetter {\n\tQuillmere_Tapestry_X {\n\t\tMinutes = 31\n\t\tHowManyTimes = 3\n\t}\n}\n");
    NewsletterState() = TNewsletterState();
    InitNewsletter();
    Ref<TNewsletter> p = Shown();
    ASSERT_EQ(p->FindGameObject(u"DontShow")->isEnabled, 1);  // the fourth showing
    p->Center->RGB->a = 1;  // faded in
    p->Clicked_UIObject = p->ButtonDont[static_cast<size_t>(button)];
    p->Interface();
    EXPECT_EQ(NewsletterState().DontShow, 1);
    EXPECT_EQ(p->dAlpha, 1);  // the pop-up waits for its answer
    p->Clicked_UIObject = nullptr;
    p->OnUpdate();
    EXPECT_EQ(p->ButtonDont[0]->isEnabled, 1);  // now shown ticked
    EXPECT_EQ(p->ButtonDont[1]->isEnabled, 0);
    p->GoMaybe();
    EXPECT_EQ(p->dAlpha, 0);
    EXPECT_EQ(dir_.Read("Quillmere/DontShowMeNewsLetter.txt"), "Dont show newsletter in this game");
    // The next run reads the choice and never asks again.
    NewsletterState() = TNewsletterState();
    InitNewsletter();
    EXPECT_EQ(NewsletterState().DontShow, 1);
    NewsletterState().Minutes = 40;
    Advance(2000);
    ShowNewsletterIfDue();
    EXPECT_EQ(NewsletterState().Minutes, 40);
  }
}

}  // namespace
