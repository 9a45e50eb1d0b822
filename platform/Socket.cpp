/*
 * Opens TCP connections and moves whole byte strings over them within a time limit. A host name is
 * resolved to a list of addresses, which are tried in turn until one connects; SendAll and
 * ReceiveAll then work on the connected descriptor. The sockets are non-blocking, so waiting
 * happens in WaitFor, and one Deadline per operation keeps retries and partial transfers within a
 * single time budget. A Socket owns its descriptor, with -1 meaning that none is open.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace platform {
namespace {

// Deadlines read the system's monotonic clock, not the replaceable game clock.
int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A time-out turned into a deadline; a negative one never runs out.
class Deadline {
public:
  // -1 can mark "no limit" because the monotonic clock does not give negative times.
  explicit Deadline(int timeoutMs) : end_(timeoutMs < 0 ? -1 : NowMs() + timeoutMs) {}
  // Milliseconds left for poll: -1 without limit, 0 once passed.
  int Left() const {
    if (end_ < 0) return -1;
    int64_t left = end_ - NowMs();
    return left > 0 ? static_cast<int>(left) : 0;
  }
  bool Passed() const { return end_ >= 0 && NowMs() >= end_; }

private:
  int64_t end_;
};

// Waits for the socket to be ready; 1 ready, 0 time-out, -1 failure.
int WaitFor(int fd, short events, const Deadline& deadline) {
  // Left() is read again on each pass, so a signal that interrupts poll does not restart the full
  // time-out. A result of 1 also covers error and hang-up events; the caller's next socket call
  // tells which it was.
  for (;;) {
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, deadline.Left());
    if (r > 0) return 1;
    if (r == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

NetStatus ConnectError(int err) {
  switch (err) {
    case ECONNREFUSED: return NetStatus::Refused;
    case ETIMEDOUT: return NetStatus::Timeout;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT: return NetStatus::Unreachable;
    default: return NetStatus::Failed;
  }
}

}  // namespace

const char* NetStatusName(NetStatus status) {
  switch (status) {
    case NetStatus::Ok: return "ok";
    case NetStatus::Timeout: return "timed out";
    case NetStatus::Refused: return "connection refused";
    case NetStatus::Unreachable: return "address unreachable";
    case NetStatus::NotResolved: return "host not found";
    case NetStatus::CapReached: return "size limit reached";
    case NetStatus::PeerClosed: return "connection closed by peer";
    case NetStatus::NotOpen: return "not connected";
    case NetStatus::Failed: break;
  }
  return "network failure";
}

uint32_t SocketAddress::IPv4() const {
  if (Family() != AF_INET) return 0;
  return ntohl(reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr.s_addr);
}

uint16_t SocketAddress::Port() const {
  if (Family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage_)->sin_port);
  if (Family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_port);
  return 0;
}

std::string SocketAddress::ToText() const {
  char buf[INET6_ADDRSTRLEN] = {};
  const void* src = nullptr;
  if (Family() == AF_INET) src = &reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr;
  if (Family() == AF_INET6) src = &reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_addr;
  if (!src || !::inet_ntop(Family(), src, buf, sizeof buf)) return {};
  return buf;
}

SocketAddress SocketAddress::FromRaw(const sockaddr* address, socklen_t length) {
  SocketAddress a;
  // A null, empty or oversized input leaves the address as default-constructed, and the size test
  // keeps memcpy inside storage_.
  if (address && length > 0 && static_cast<size_t>(length) <= sizeof a.storage_) {
    std::memcpy(&a.storage_, address, static_cast<size_t>(length));
    a.length_ = length;
  }
  return a;
}

NetStatus ResolveHost(StringView host, uint16_t port, std::vector<SocketAddress>& out) {
  out.clear();
  if (host.empty()) return NetStatus::NotResolved;
  for (char16_t c : host)
    if (c <= u' ') return NetStatus::NotResolved;  // no blanks, no NUL cutting the name short
  const std::string name = ToUtf8(host);
  const std::string service = std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a fixed socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (::getaddrinfo(name.c_str(), service.c_str(), &hints, &list) != 0) return NetStatus::NotResolved;
  for (addrinfo* a = list; a; a = a->ai_next)
    if (a->ai_family == AF_INET || a->ai_family == AF_INET6)
      out.push_back(SocketAddress::FromRaw(a->ai_addr, a->ai_addrlen));
  ::freeaddrinfo(list);
  return out.empty() ? NetStatus::NotResolved : NetStatus::Ok;
}

Socket::~Socket() { Close(); }

Socket::Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

Socket& Socket::operator=(Socket&& other) noexcept {
  // Without this test, self-assignment would close the very descriptor it is meant to keep.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void Socket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

NetStatus Socket::Connect(const SocketAddress& address, int timeoutMs) {
  Close();
  if (address.Length() == 0) return NetStatus::Unreachable;
  int fd = ::socket(address.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return ConnectError(errno);
  Deadline deadline(timeoutMs);
  int rc;
  do {
    rc = ::connect(fd, address.Raw(), address.Length());
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (errno != EINPROGRESS) {
      // The status is taken before close, which may overwrite errno.
      NetStatus s = ConnectError(errno);
      ::close(fd);
      return s;
    }
    // A non-blocking connect finishes in the background. The socket turns writable on success and
    // on failure alike, so SO_ERROR has to be read to learn the outcome.
    int w = WaitFor(fd, POLLOUT, deadline);
    int err = 0;
    socklen_t len = sizeof err;
    if (w <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      // When the wait itself fails, getsockopt is never reached and err is still 0, so w is
      // examined before err.
      NetStatus s = w == 0 ? NetStatus::Timeout : w < 0 ? NetStatus::Failed : ConnectError(err);
      ::close(fd);
      return s;
    }
  }
  // Stored only after success, so a failed attempt leaves the socket closed.
  fd_ = fd;
  return NetStatus::Ok;
}

NetStatus Socket::Connect(StringView host, uint16_t port, int timeoutMs) {
  Close();
  std::vector<SocketAddress> addresses;
  if (ResolveHost(host, port, addresses) != NetStatus::Ok) return NetStatus::NotResolved;
  // The addresses share one deadline, which starts after the name lookup. With 1000 ms and a first
  // attempt that fails after 300, the second gets about 700. Without a limit, Left() passes on -1,
  // which the inner Connect again takes as no limit.
  Deadline deadline(timeoutMs);
  NetStatus last = NetStatus::Unreachable;
  for (const auto& a : addresses) {
    if (deadline.Passed()) return NetStatus::Timeout;
    last = Connect(a, deadline.Left());
    if (last == NetStatus::Ok) break;
  }
  return last;
}

NetStatus Socket::SendAll(std::string_view bytes, int timeoutMs) {
  if (fd_ < 0) return NetStatus::NotOpen;
  Deadline deadline(timeoutMs);
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the data, so done marks where the next call resumes. MSG_NOSIGNAL
    // makes a closed peer show up as EPIPE instead of a SIGPIPE that could end the process.
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int w = WaitFor(fd_, POLLOUT, deadline);
      if (w == 0) return NetStatus::Timeout;
      if (w < 0) return NetStatus::Failed;
      continue;
    }
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) return NetStatus::PeerClosed;
    return NetStatus::Failed;
  }
  return NetStatus::Ok;
}

NetStatus Socket::ReceiveAll(std::string& out, size_t cap, int timeoutMs) {
  out.clear();
  if (fd_ < 0) return NetStatus::NotOpen;
  Deadline deadline(timeoutMs);
  char buf[16384];
  for (;;) {
    // One byte past the cap tells a reply of exactly cap bytes from a longer one.
    const size_t room = cap - out.size();
    // out never exceeds cap here, so room cannot wrap, and comparing before adding 1 avoids
    // overflow for a huge cap. With a cap of 20000 and 16384 bytes read, room is 3616 and up to
    // 3617 bytes are requested.
    ssize_t n = ::recv(fd_, buf, room < sizeof buf ? room + 1 : sizeof buf, 0);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      if (out.size() > cap) {
        out.resize(cap);
        return NetStatus::CapReached;
      }
      // A peer that keeps sending may never let recv run dry, so the deadline is tested after each
      // chunk too. What has arrived so far stays in out.
      if (deadline.Passed()) return NetStatus::Timeout;
      continue;
    }
    // The reply ends when the peer closes its sending side; no length is expected in the data.
    if (n == 0) return NetStatus::Ok;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (deadline.Passed()) return NetStatus::Timeout;
      int w = WaitFor(fd_, POLLIN, deadline);
      if (w == 0) return NetStatus::Timeout;
      if (w < 0) return NetStatus::Failed;
      continue;
    }
    if (errno == ECONNRESET) return NetStatus::PeerClosed;
    return NetStatus::Failed;
  }
}

}  // namespace platform
