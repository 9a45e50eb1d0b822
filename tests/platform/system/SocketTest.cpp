/*
 * Exercises name resolution and the client Socket against real connections on the loopback
 * interface. Each socket test starts a LoopbackServer with the behaviour it needs, connects to the
 * port the kernel chose, and checks the NetStatus and the bytes received. The server's behaviour
 * runs in a second thread that its destructor joins, so whatever the behaviour captures by
 * reference must be declared before the server. A client that stays open keeps a draining server
 * waiting, which is why some tests close theirs explicitly.
 */
#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

// A one-connection TCP server on 127.0.0.1 that runs a behaviour in its own thread. Every wait
// is bounded, so a broken client cannot hang the test.
class LoopbackServer {
public:
  // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back.
  // Listening starts before the constructor returns, so a client may connect at once, even before
  // the thread runs. With a null behaviour there is no thread and connections are never accepted.
  explicit LoopbackServer(std::function<void(int)> serve, int backlog = 4) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listen_, backlog) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      ADD_FAILURE() << "loopback server could not listen";
    port_ = ntohs(a.sin_port);
    if (!serve) return;
    thread_ = std::thread([this, serve] {
      // Bounds the wait for a client, so that the join in the destructor returns even when none
      // connects.
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 5000) != 1) return;
      int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      serve(c);
      ::close(c);
    });
  }
  ~LoopbackServer() {
    // The thread still uses the listening socket, so it has to end before that is closed.
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
  }
  uint16_t Port() const { return port_; }

private:
  int listen_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

// True also when the peer has closed or the connection failed, so the recv that follows must tell
// these from data.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 5000) == 1;
}

// Reads until the client closes its side (or five quiet seconds pass).
void DrainUntilClosed(int fd) {
  char buf[4096];
  while (Readable(fd) && ::recv(fd, buf, sizeof buf, 0) > 0) {
  }
}

}  // namespace

TEST(Resolve, NumericAndLocalNames) {
  std::vector<SocketAddress> list;
  ASSERT_EQ(ResolveHost(u"127.0.0.1", 80, list), NetStatus::Ok);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].IPv4(), 0x7F000001u);
  EXPECT_EQ(list[0].Port(), 80);
  EXPECT_EQ(list[0].ToText(), "127.0.0.1");

  ASSERT_EQ(ResolveHost(u"::1", 8080, list), NetStatus::Ok);
  EXPECT_EQ(list[0].Family(), AF_INET6);
  EXPECT_EQ(list[0].IPv4(), 0u);
  EXPECT_EQ(list[0].ToText(), "::1");
  EXPECT_EQ(list[0].Port(), 8080);

  ASSERT_EQ(ResolveHost(u"localhost", 1, list), NetStatus::Ok);
  EXPECT_FALSE(list.empty());

  // The last name needs its explicit length, or the view would end at the zero byte and hold just
  // "a".
  for (StringView bad : {StringView(u""), StringView(u"two words"), StringView(u"a\nb"), StringView(u"a\0b", 3)}) {
    EXPECT_EQ(ResolveHost(bad, 80, list), NetStatus::NotResolved);
    // The list still held the localhost addresses before the first bad name, so this shows that a
    // failure clears it.
    EXPECT_TRUE(list.empty());
  }
}

TEST(Socket, EchoesThroughLoopbackByName) {
  const std::string message = "POST /newsletter/subscribe HTTP/1.0\r\n\r\n";
  // TCP may deliver the message in pieces, so the server collects until it has the full length.
  // Its close after the echo is what ends ReceiveAll on the client's side.
  LoopbackServer server([&](int fd) {
    std::string got;
    char buf[256];
    while (got.size() < message.size() && Readable(fd)) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    ::send(fd, got.data(), got.size(), MSG_NOSIGNAL);
  });
  Socket s;
  // The server listens on IPv4 alone, so where localhost also gives ::1, Connect must still arrive
  // at 127.0.0.1.
  ASSERT_EQ(s.Connect(u"localhost", server.Port(), 2000), NetStatus::Ok);
  EXPECT_EQ(s.SendAll(message, 2000), NetStatus::Ok);
  std::string reply;
  EXPECT_EQ(s.ReceiveAll(reply, 1 << 20, 2000), NetStatus::Ok);
  EXPECT_EQ(reply, message);
}

TEST(Socket, ReplyOfExactlyTheCapIsComplete) {
  LoopbackServer server([](int fd) { ::send(fd, "0123456789", 10, MSG_NOSIGNAL); });
  Socket s;
  ASSERT_EQ(s.Connect(u"127.0.0.1", server.Port(), 2000), NetStatus::Ok);
  std::string reply;
  // Ten bytes under a cap of ten count as complete because the peer's close follows them; one more
  // byte would be over the cap.
  EXPECT_EQ(s.ReceiveAll(reply, 10, 2000), NetStatus::Ok);
  EXPECT_EQ(reply, "0123456789");
}

TEST(Socket, ConnectToAClosedPortIsRefused) {
  uint16_t port;
  { port = LoopbackServer(nullptr).Port(); }  // the port is free again once the listener closes
  Socket s;
  EXPECT_EQ(s.Connect(u"127.0.0.1", port, 2000), NetStatus::Refused);
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.SendAll("x", 100), NetStatus::NotOpen);
  std::string out;
  EXPECT_EQ(s.ReceiveAll(out, 10, 100), NetStatus::NotOpen);
}

TEST(Socket, ConnectTimesOutWhenTheListenerQueueIsFull) {
  LoopbackServer server(nullptr, 0);
  // The kernel queues one connection for a backlog of 0 and drops later handshakes.
  std::vector<Socket> fillers(2);
  // The results are ignored, since a filler may itself time out once the queue is full. The
  // fillers stay alive to the end of the test and so keep their places.
  for (auto& f : fillers) (void)f.Connect(u"127.0.0.1", server.Port(), 200);
  Socket s;
  EXPECT_EQ(s.Connect(u"127.0.0.1", server.Port(), 200), NetStatus::Timeout);
  EXPECT_FALSE(s.IsOpen());
}

TEST(Socket, PeerThatNeverAnswersTimesOut) {
  LoopbackServer server(DrainUntilClosed);
  Socket s;
  ASSERT_EQ(s.Connect(u"127.0.0.1", server.Port(), 2000), NetStatus::Ok);
  ASSERT_EQ(s.SendAll("hello?", 2000), NetStatus::Ok);
  // The old text must be gone afterwards, even though nothing arrived.
  std::string reply = "old";
  EXPECT_EQ(s.ReceiveAll(reply, 1024, 200), NetStatus::Timeout);
  EXPECT_EQ(reply, "");
  s.Close();
}

TEST(Socket, PeerThatSendsWithoutEndHitsTheCap) {
  LoopbackServer server([](int fd) {
    // Offers up to 1024 chunks of 65536 bytes, 64 MiB in all. The client's cap of 100000 falls
    // inside the second chunk, so the last piece has to be cut.
    std::string chunk(65536, 'z');
    for (int i = 0; i < 1024; ++i)
      if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
  });
  Socket s;
  ASSERT_EQ(s.Connect(u"127.0.0.1", server.Port(), 2000), NetStatus::Ok);
  std::string reply;
  EXPECT_EQ(s.ReceiveAll(reply, 100000, 5000), NetStatus::CapReached);
  EXPECT_EQ(reply.size(), 100000u);
  EXPECT_EQ(reply.find_first_not_of('z'), std::string::npos);
  // The server may be blocked sending into full buffers; closing makes its send fail, so its
  // thread ends and can be joined.
  s.Close();
}

TEST(Socket, SendingToAClosedPeerReportsInsteadOfDying) {
  LoopbackServer server([](int) {});  // accepts and closes at once
  Socket s;
  ASSERT_EQ(s.Connect(u"127.0.0.1", server.Port(), 2000), NetStatus::Ok);
  std::string reply;
  ASSERT_EQ(s.ReceiveAll(reply, 16, 2000), NetStatus::Ok);  // the peer's close arrived
  const std::string block(65536, 'x');
  NetStatus status = NetStatus::Ok;
  // The first sends can succeed, as the kernel merely buffers them until the peer's reset arrives,
  // so the loop goes on until a status other than Ok.
  for (int i = 0; i < 100 && status == NetStatus::Ok; ++i) status = s.SendAll(block, 2000);
  EXPECT_EQ(status, NetStatus::PeerClosed);
}

TEST(Socket, MovesOwnership) {
  LoopbackServer server(DrainUntilClosed);
  Socket a;
  ASSERT_EQ(a.Connect(u"127.0.0.1", server.Port(), 2000), NetStatus::Ok);
  Socket b = std::move(a);
  EXPECT_FALSE(a.IsOpen());
  EXPECT_TRUE(b.IsOpen());
  EXPECT_EQ(b.SendAll("x", 1000), NetStatus::Ok);
}
