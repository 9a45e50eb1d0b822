#pragma once
// TCP sockets: name resolution (IPv4 and IPv6), connecting with a time-out, sending without
// SIGPIPE and receiving with a time-out and a size cap, so a peer that never answers or sends
// without end cannot stall or flood the program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <vector>

#include "platform/String.h"

namespace platform {

// What a socket operation ended with.
enum class NetStatus {
  Ok,           // done (a receive: the peer closed the connection after sending everything)
  Timeout,      // the time allowed ran out
  Refused,      // nothing listens at the address
  Unreachable,  // no route to the address, or its family is not available here
  NotResolved,  // the host name gives no address
  CapReached,   // more bytes came than the cap allows; the first cap bytes are kept
  PeerClosed,   // the peer reset the connection, or closed it before all was sent
  NotOpen,      // the socket is not connected
  Failed        // any other failure of the system
};
const char* NetStatusName(NetStatus status);

// One address a host name resolved to, with its port.
class SocketAddress {
public:
  int Family() const { return storage_.ss_family; }
  // The IPv4 address as a 32-bit number, the first octet in the top byte; 0 for IPv6.
  uint32_t IPv4() const;
  uint16_t Port() const;
  // The numeric form, "127.0.0.1" or "::1".
  std::string ToText() const;

  const sockaddr* Raw() const { return reinterpret_cast<const sockaddr*>(&storage_); }
  socklen_t Length() const { return length_; }
  static SocketAddress FromRaw(const sockaddr* address, socklen_t length);

private:
  sockaddr_storage storage_{};
  socklen_t length_ = 0;
};

// Every address of a host name (or numeric address) for a TCP port, in the resolver's order.
// May wait for the system's resolver. Ok, or NotResolved with an empty list.
NetStatus ResolveHost(StringView host, uint16_t port, std::vector<SocketAddress>& out);

// One TCP connection; closed when the object goes. Time-outs are in milliseconds; a negative
// time-out waits without limit.
class Socket {
public:
  Socket() = default;
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  NetStatus Connect(const SocketAddress& address, int timeoutMs);
  // Resolves the host and tries its addresses in turn until one connects; the time-out covers
  // all of them. The status is the last address's when none connects.
  NetStatus Connect(StringView host, uint16_t port, int timeoutMs);
  // Sends every byte; a peer that went away gives PeerClosed, never a signal.
  NetStatus SendAll(std::string_view bytes, int timeoutMs);
  // Reads until the peer closes (Ok), more than cap bytes have come (CapReached, out holds cap
  // bytes) or the time-out, counted from the call, passes (Timeout, out holds what came).
  NetStatus ReceiveAll(std::string& out, size_t cap, int timeoutMs);
  void Close();

private:
  int fd_ = -1;
};

}  // namespace platform
