#pragma once
// The newsletter sign-up's sender: posts the form to the script on the maker's web server and
// answers with the reply's last line, refusing a second request within one second.
#include <cstdint>
#include <string>

#include "branding/newsletter/SendHttp.h"

// Where the sign-up is posted and how long an exchange may take. The defaults are the maker's
// server; tests aim at a server of their own.
struct TNewsletterServer {
  String host = u"www.tesmoro.example";
  int port = 80;
  String path = u"/newsletter/subscribe";
  THttpLimits limits;
};
// The settings the sign-up uses; changeable before the first sign-up.
TNewsletterServer& NewsletterServer();

// The sender of one game's sign-ups.
class TNewsletterSender : public Object {
  QT_CLASS(TNewsletterSender);
  String target_script;
  String target_host;
  int target_port = 80;
  String referer;            // stored only
  int64_t lastSendTime = 0;  // millisecond clock at the last send that went through
  bool hasSent = false;      // the clock starts at 0, so "never" cannot be a time
  Ref<tsendhttp> http_post;
  THttpLimits limits;        // given to each new form

  // Minimum time between two sends that go through.
  static constexpr int64_t kMinSendGapMs = 1000;

  TNewsletterSender();
  virtual void init(StringView script, StringView host, StringView referer);
  virtual void saveVar(StringView name, StringView value);
  // The reply's last line; "" when nothing came back. The sent form is used up.
  virtual String SendToServer();
  // "Too Fast" within a second of the last send, without sending.
  virtual String SendSub(StringView name, StringView email);
  // SendSub's half on the caller's side, for an exchange run elsewhere: false ("Too Fast") within
  // a second of the last send; else the time noted and the sign-up's request bytes, the form used up.
  virtual bool PrepareSub(StringView name, StringView email, std::string& request);
};

// A sender aimed at the server's script, with its port and limits.
Ref<TNewsletterSender> NewNewsletterSender(const TNewsletterServer& server);
