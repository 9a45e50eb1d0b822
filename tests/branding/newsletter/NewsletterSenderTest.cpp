#include "branding/newsletter/NewsletterSender.h"

#include <gtest/gtest.h>

#include "FormServer.h"
#include "platform/Clock.h"

using testsupport::FormServer;

namespace {

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class NewsletterSenderTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::SetMillisecsSource([this] { return now_; });
  }
  // The clock source captured this fixture, so it has to be dropped before the fixture is
  // destroyed.
  void TearDown() override { platform::SetMillisecsSource(nullptr); }

  Ref<TNewsletterSender> SenderFor(const FormServer& server) {
    TNewsletterServer aim;
    aim.host = u"127.0.0.1";
    aim.port = server.Port();
    aim.limits.exchangeTimeoutMs = 4000;
    auto sender = NewNewsletterSender(aim);
    EXPECT_EQ(sender->target_script, u"/newsletter/subscribe");
    return sender;
  }

  int64_t now_ = 0;  // the clock starts at 0, as the real one does
};

}  // namespace

TEST_F(NewsletterSenderTest, DefaultsAimAtTheMakersScript) {
  const TNewsletterServer defaults;
  EXPECT_EQ(defaults.port, 80);
  EXPECT_EQ(defaults.path, u"/newsletter/subscribe");
  EXPECT_EQ(defaults.limits.connectTimeoutMs, 5000);
  EXPECT_EQ(defaults.limits.exchangeTimeoutMs, 10000);
  EXPECT_EQ(defaults.limits.replyCap, 65536u);
  EXPECT_EQ(New<TNewsletterSender>()->target_port, 80);
}

TEST_F(NewsletterSenderTest, SignUpPostsTheFieldsAndAnswersTheLastLine) {
  FormServer server([](int fd, const std::string&) {
    FormServer::SendText(fd, "HTTP/1.1 200 OK\r\n\r\nInvalid email address.");
  });
  auto sender = SenderFor(server);
  EXPECT_EQ(sender->SendSub(u"ab", u"c"), u"Invalid email address.");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // A match at position 0 makes this a prefix test.
  EXPECT_EQ(requests[0].rfind("POST http://127.0.0.1/newsletter/subscribe HTTP/1.0\r\n", 0), 0u);
  // The length covers the whole form body, so other field values than "ab" and "c" change the
  // number.
  EXPECT_NE(requests[0].find("Content-Length: 342\r\n"), std::string::npos);
  EXPECT_NE(requests[0].find("name=\"boolean\"\r\n\r\ntrue\r\n"), std::string::npos);
}

TEST_F(NewsletterSenderTest, TooFastOpensNoSecondConnection) {
  // The reply ends in a line break, so its last line is empty and a sign-up that went through
  // answers u"".
  FormServer server([](int fd, const std::string&) { FormServer::SendText(fd, "Thanks\r\n"); }, 2);
  auto sender = SenderFor(server);
  // A first sign-up at clock 0 goes through: "never sent" is not a time.
  EXPECT_EQ(sender->SendSub(u"ab", u"c"), u"");
  EXPECT_EQ(server.Accepted(), 1);
  now_ = 500;
  EXPECT_EQ(sender->SendSub(u"ab", u"c"), u"Too Fast");
  now_ = 999;
  EXPECT_EQ(sender->SendSub(u"ab", u"c"), u"Too Fast");
  EXPECT_EQ(server.Accepted(), 1);
  // The wait runs from the last sign-up sent, not from the refused tries: 1000 - 0 is enough,
  // though only 1 ms has passed since the refusal at 999.
  now_ = 1000;
  EXPECT_EQ(sender->SendSub(u"ab", u"corrected"), u"");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The second request carries its own fields only.
  EXPECT_EQ(Occurrences(requests[1], "name=\"email\""), 1u);
  EXPECT_NE(requests[1].find("\r\n\r\ncorrected\r\n"), std::string::npos);
}

TEST_F(NewsletterSenderTest, NoServerAnswersEmpty) {
  int port;
  {
    // The server lives only in this block, which leaves a port number that nothing listens on.
    FormServer gone(nullptr, 0);
    port = gone.Port();
  }
  auto sender = New<TNewsletterSender>();
  sender->init(u"/newsletter/subscribe", u"127.0.0.1", u"http://referer");
  sender->target_port = port;
  sender->saveVar(u"name", u"x");
  EXPECT_EQ(sender->SendToServer(), u"");
  EXPECT_EQ(sender->referer, u"http://referer");
  // The fields are dropped even when the send fails, so a later send does not repeat them.
  EXPECT_EQ(sender->http_post->inputs.Count(), 0);
}
