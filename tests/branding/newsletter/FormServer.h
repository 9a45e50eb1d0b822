#pragma once
// A TCP server on 127.0.0.1 (port picked by the system) that accepts a few connections in its
// own thread, reads each request whole and hands it to the test's behaviour. Every wait is
// bounded, so a broken client cannot hang a test.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

class FormServer {
public:
  // The behaviour answers on the connection; the server closes it afterwards.
  using Behaviour = std::function<void(int fd, const std::string& request)>;

  explicit FormServer(Behaviour behaviour, int maxConnections = 1) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ok_ = ::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) == 0 && ::listen(listen_, 8) == 0 &&
          ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, behaviour, maxConnections] {
      for (int n = 0; n < maxConnections;) {
        if (stop_) return;
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20) != 1) continue;
        int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        ++n;
        ++accepted_;
        const std::string request = ReadRequest(c);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          requests_.push_back(request);
        }
        if (behaviour) behaviour(c, request);
        ::close(c);
      }
    });
  }
  ~FormServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  FormServer(const FormServer&) = delete;
  FormServer& operator=(const FormServer&) = delete;

  bool Ok() const { return ok_; }
  int Port() const { return port_; }
  int Accepted() const { return accepted_; }
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  // A connection is waiting to be accepted (use with maxConnections 0).
  bool HasPendingConnection() const {
    pollfd p{listen_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  }

  static void SendText(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

  // Waits until the client closes its side (at most ten seconds).
  static bool WaitForClientClose(int fd) {
    char buf[4096];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10000) != 1) return false;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return true;
    }
  }

private:
  // Headers, then as many body bytes as Content-Length says (or what comes in five seconds).
  static std::string ReadRequest(int fd) {
    std::string got;
    char buf[4096];
    size_t want = std::string::npos;
    while (want == std::string::npos || got.size() < want) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) != 1) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      const size_t end = got.find("\r\n\r\n");
      const size_t cl = got.find("Content-Length: ");
      // A request without a Content-Length (a GET) is whole at its blank line.
      if (want == std::string::npos && end != std::string::npos)
        want = end + 4 + (cl != std::string::npos && cl < end ? std::stoul(got.substr(cl + 16)) : 0);
    }
    return got;
  }

  int listen_ = -1;
  int port_ = 0;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace testsupport
