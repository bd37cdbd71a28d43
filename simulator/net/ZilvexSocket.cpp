#include "simulator/net/ZilvexSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>

int ZilvexSocket::LastError()
{
  return errno;
}

ZilvexSocket::ZilvexSocket(bool create) : sock(InvalidHandle), errorString(nullptr)
{
  if (create) {
    sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  }
}

ZilvexSocket::~ZilvexSocket()
{
  ShutdownAndClose();
}

void ZilvexSocket::Fail(const char* text, int code)
{
  errorString = text;
  std::cerr << text << code << "\n";
}

void ZilvexSocket::ShutdownAndClose()
{
  if (sock == InvalidHandle) {
    return;
  }
  if (::shutdown(sock, SHUT_RDWR) != 0 && errno != ENOTCONN) {
    int code = errno;
    Fail("error in shutdown.  errno=", code);
  }
  ::close(sock);
}

void ZilvexSocket::Close()
{
  ShutdownAndClose();
  sock = InvalidHandle;
}

bool ZilvexSocket::Bind(int port, const char* address)
{
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(static_cast<unsigned short>(port & 0xFFFF));
  int code = 0;
  if (address != nullptr && ::inet_pton(AF_INET, address, &local.sin_addr) != 1) {
    code = EINVAL;
  } else {
    const int on = 1;
    // Best effort: without it the bind may merely fail more often.
    (void)::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0) {
      return true;
    }
    code = errno;
    if (code == EADDRINUSE) {
      return false;
    }
  }
  errorString = "error in bind.  errno=";
  std::cerr << errorString << code << " (Port=" << port << ")\n";
  errno = code;  // still readable through LastError after the report
  return false;
}

int ZilvexSocket::LocalPort() const
{
  sockaddr_in local{};
  socklen_t length = sizeof(local);
  if (sock == InvalidHandle
      || ::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return -1;
  }
  return ntohs(local.sin_port);
}

bool ZilvexSocket::Listen(int backlog)
{
  if (::listen(sock, backlog) == 0) {
    return true;
  }
  int code = errno;
  if (code == EADDRINUSE) {
    // Another socket bound the same address and port (both with
    // SO_REUSEADDR) and listens there first: a port in use, which the
    // caller answers by trying another, as for a failed bind.
    return false;
  }
  Fail("error in listen", code);
  errno = code;  // still readable through LastError after the report
  return false;
}

bool ZilvexSocket::Accept(ZilvexSocket& other)
{
  other.sock = ::accept4(sock, nullptr, nullptr, SOCK_CLOEXEC);
  other.blocking = true;  // accept4 without SOCK_NONBLOCK
  if (other.sock < 0) {
    other.sock = InvalidHandle;
  }
  return true;
}

namespace {

// How often a wait asks whether to stop, and how long a send still waits
// for a peer that is merely slow once a stop has been asked for.
constexpr int StopPollMs = 100;
constexpr int StopGraceMs = 300;

}  // namespace

bool ZilvexSocket::Select(int milliseconds)
{
  if (sock == InvalidHandle) {
    // poll would skip a negative descriptor silently; a socket that does
    // not exist is a failed select.
    Fail("error in select", EBADF);
    return false;
  }
  pollfd entry{};
  entry.fd = sock;
  entry.events = POLLIN;
  const bool bounded = milliseconds >= 0;
  const Clock::time_point end =
      Clock::now() + std::chrono::milliseconds(bounded ? milliseconds : 0);
  int result;
  for (;;) {
    int wait = milliseconds;
    if (stopAsked != nullptr) {
      wait = StopPollMs;
      if (bounded) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        wait = left <= 0 ? 0 : (left < StopPollMs ? static_cast<int>(left) : StopPollMs);
      }
    }
    result = ::poll(&entry, 1, wait);
    if (result > 0 || (result < 0 && errno != EINTR)) {
      break;
    }
    if (stopAsked != nullptr && stopAsked()) {
      result = 0;
      break;
    }
    if (result == 0 && (stopAsked == nullptr || (bounded && Clock::now() >= end))) {
      break;
    }
  }
  if (result < 0) {
    int code = errno;
    Fail("error in select", code);
    return false;
  }
  if (result > 0 && (entry.revents & POLLNVAL) != 0) {
    // Polling something that is not an open socket is a failed select.
    Fail("error in select", EBADF);
    return false;
  }
  // A closed or reset connection counts as readable: the next receive
  // tells what happened.
  return result > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

int ZilvexSocket::Send(const char* data, int n)
{
  const bool limited = sendLimitMs >= 0;
  const Clock::time_point deadline =
      messageStarted ? messageDeadline : Clock::now() + std::chrono::milliseconds(sendLimitMs);
  // A stream send may accept fewer bytes than offered; every byte must go
  // out.  MSG_NOSIGNAL: a peer that has gone away must not kill the
  // process with SIGPIPE, the failed send is reported instead.  The waits
  // are polls of our own (MSG_DONTWAIT), so that a deadline bounds the
  // whole message and a stop is noticed while the peer takes nothing.
  int sent = 0;
  while (sent < n) {
    ssize_t result =
        ::send(sock, data + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && blocking) {
      if (WaitUntilWritable(deadline, limited)) {
        continue;
      }
      // Out of time, or stopped: the peer has stopped reading.  Later sends
      // must not wait again for it.
      const int code = errno;
      ::shutdown(sock, SHUT_WR);
      errno = code;
      return -1;
    }
    if (result <= 0) {
      return static_cast<int>(result);
    }
    sent += static_cast<int>(result);
  }
  return sent;
}

bool ZilvexSocket::WaitUntilWritable(Clock::time_point deadline, bool limited)
{
  for (;;) {
    if (stopAsked != nullptr && !stopSeen && stopAsked()) {
      stopSeen = true;
      stopDeadline = Clock::now() + std::chrono::milliseconds(StopGraceMs);
    }
    Clock::time_point end = deadline;
    bool bounded = limited;
    int code = EAGAIN;
    if (stopSeen && (!bounded || stopDeadline < end)) {
      end = stopDeadline;
      bounded = true;
      code = EINTR;
    }
    int wait = -1;
    if (bounded) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) {
        errno = code;
        return false;
      }
      wait = static_cast<int>(left);
    }
    if (stopAsked != nullptr && !stopSeen && (wait < 0 || wait > StopPollMs)) {
      wait = StopPollMs;
    }
    pollfd entry{};
    entry.fd = sock;
    entry.events = POLLOUT;
    const int ready = ::poll(&entry, 1, wait);
    if (ready > 0) {
      return true;  // room, or an error the next send reports
    }
    if (ready < 0 && errno != EINTR) {
      return false;
    }
  }
}

bool ZilvexSocket::SetSendTimeout(int milliseconds)
{
  sendLimitMs = milliseconds >= 0 ? milliseconds : -1;
  return true;
}

void ZilvexSocket::StartMessage()
{
  messageStarted = sendLimitMs >= 0;
  messageDeadline = Clock::now() + std::chrono::milliseconds(sendLimitMs);
}

void ZilvexSocket::SetStop(bool (*stop)())
{
  stopAsked = stop;
}

int ZilvexSocket::Recv(char* buffer, int n)
{
  ssize_t result;
  do {
    result = ::recv(sock, buffer, static_cast<size_t>(n), 0);
  } while (result < 0 && errno == EINTR);
  return static_cast<int>(result);
}

int ZilvexSocket::RecvBlock(char* buffer, int n)
{
  int received = 0;
  while (received < n) {
    int result = Recv(buffer + received, n - received);
    if (result <= 0) {
      break;
    }
    received += result;
  }
  return received;
}

int ZilvexSocket::RecvBlock(char* buffer, int n, const char* terminator, int deadline)
{
  const int termLength = static_cast<int>(std::strlen(terminator));
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline);
  int received = 0;
  buffer[0] = '\0';
  while (received < n) {
    if (deadline >= 0) {
      pollfd entry{};
      entry.fd = sock;
      entry.events = POLLIN;
      int ready;
      do {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        ready = ::poll(&entry, 1, left > 0 ? static_cast<int>(left) : 0);
      } while (ready < 0 && errno == EINTR);
      if (ready <= 0) {
        break;  // the deadline has passed (or the poll failed)
      }
    }
    int result = Recv(buffer + received, n - received);
    if (result <= 0) {
      break;
    }
    received += result;
    buffer[received] = '\0';
    if (received >= termLength
        && std::memcmp(buffer + received - termLength, terminator, static_cast<size_t>(termLength))
               == 0) {
      break;
    }
  }
  return received;
}

bool ZilvexSocket::Connect(const char* host, int port)
{
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
    return false;
  }
  sockaddr_in address{};
  std::memcpy(&address, found->ai_addr, sizeof(address));
  ::freeaddrinfo(found);
  address.sin_port = htons(static_cast<unsigned short>(port & 0xFFFF));
  int result;
  do {
    result = ::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  } while (result < 0 && errno == EINTR);
  if (result == 0) {
    return true;
  }
  int code = errno;
  Fail("error in connect: errno=", code);
  return false;
}

int ZilvexSocket::NonBlocking(bool on)
{
  int flags = ::fcntl(sock, F_GETFL, 0);
  if (flags < 0) {
    return flags;
  }
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  const int result = ::fcntl(sock, F_SETFL, flags);
  if (result == 0) {
    blocking = !on;
  }
  return result;
}
