/*
 * Collects the sign-up's fields in a form and turns them into one request, refusing a new one
 * until a second has passed. SendSub runs the exchange itself and waits for the answer, while
 * PrepareSub only hands back the request bytes for the caller to send. Both share the noted send
 * time, and both swap in an empty form once the old one is used, so no field reaches a second
 * request.
 */
#include "branding/newsletter/NewsletterSender.h"

#include "platform/Clock.h"

QT_REGISTER_CLASS(TNewsletterSender, Object) {
  c.Field("target_script", &TNewsletterSender::target_script);
  c.Field("target_host", &TNewsletterSender::target_host);
  c.Field("target_port", &TNewsletterSender::target_port);
  c.Field("referer", &TNewsletterSender::referer);
  c.Field("http_post", &TNewsletterSender::http_post);
  c.Method("SendToServer", &TNewsletterSender::SendToServer);
}

TNewsletterServer& NewsletterServer() {
  static TNewsletterServer server;
  return server;
}

Ref<TNewsletterSender> NewNewsletterSender(const TNewsletterServer& server) {
  auto sender = New<TNewsletterSender>();
  // The limits must be set before init, which copies them into the form it makes. The port follows
  // separately because init does not take one.
  sender->limits = server.limits;
  sender->init(server.path, server.host, u"");
  sender->target_port = server.port;
  return sender;
}

TNewsletterSender::TNewsletterSender() : http_post(New<tsendhttp>()) {}

void TNewsletterSender::init(StringView script, StringView host, StringView referer_) {
  target_script = String(script);
  target_host = String(host);
  referer = String(referer_);
  http_post = New<tsendhttp>();
  http_post->limits = limits;
}

void TNewsletterSender::saveVar(StringView name, StringView value) { http_post->addinput(name, value); }

String TNewsletterSender::SendToServer() {
  Ref<tsendhttp> form = http_post;
  // A fresh form for the next request, so a corrected sign-up does not repeat the old fields.
  http_post = New<tsendhttp>();
  http_post->limits = limits;
  form->limits = limits;
  const std::vector<String> lines = form->send(target_host, target_port, target_script);
  return lines.empty() ? String() : lines.back();
}

// The time is noted before the exchange, so a failed send starts the wait too. A refused call
// leaves it alone: after a send at 5000, a call at 5999 is refused and one at 6000 goes out.
String TNewsletterSender::SendSub(StringView name, StringView email) {
  const int64_t now = platform::Millisecs();
  if (hasSent && now - lastSendTime < kMinSendGapMs) return u"Too Fast";
  hasSent = true;
  lastSendTime = now;
  saveVar(u"name", name);
  saveVar(u"email", email);
  saveVar(u"boolean", u"true");
  return SendToServer();
}

bool TNewsletterSender::PrepareSub(StringView name, StringView email, std::string& request) {
  const int64_t now = platform::Millisecs();
  if (hasSent && now - lastSendTime < kMinSendGapMs) return false;
  hasSent = true;
  lastSendTime = now;
  saveVar(u"name", name);
  saveVar(u"email", email);
  saveVar(u"boolean", u"true");
  request = http_post->BuildRequest(target_host, target_script);
  http_post = New<tsendhttp>();
  http_post->limits = limits;
  return true;
}
