#ifndef ZILVEX_SIMULATOR_NET_ZILVEXSOCKET_H
#define ZILVEX_SIMULATOR_NET_ZILVEXSOCKET_H

#include <chrono>

// A TCP (IPv4) socket with fixed error texts.  The texts of the last failed
// operation stay readable through GetErrorString: the manager link uses them
// to tell a failed poll or read from a peer that merely has nothing to say.
class ZilvexSocket {
public:
  using Handle = int;
  static constexpr Handle InvalidHandle = -1;

  explicit ZilvexSocket(bool create = true);
  ~ZilvexSocket();

  ZilvexSocket(const ZilvexSocket&) = delete;
  ZilvexSocket& operator=(const ZilvexSocket&) = delete;

  void Close();
  // Binds to any local address (address null) or to the given dotted IPv4
  // address.  SO_REUSEADDR is set first, so that a port whose earlier
  // connections linger in TIME_WAIT can be taken again at once.
  bool Bind(int port, const char* address = nullptr);
  // The port the socket is bound to (the kernel's choice after a bind to
  // port 0), or -1.
  int LocalPort() const;
  bool Listen(int backlog);
  bool Accept(ZilvexSocket& other);
  bool Select(int milliseconds);
  int Send(const char* data, int n);
  int Recv(char* buffer, int n);
  int RecvBlock(char* buffer, int n);
  // With a deadline (milliseconds, -1 for none) the receive also ends when
  // it has passed; what arrived by then is kept.
  int RecvBlock(char* buffer, int n, const char* terminator, int deadline = -1);
  // Bounds the sending of a message: the sends after StartMessage must all
  // be done within this many milliseconds of it (without StartMessage, each
  // send on its own), however much of it the peer takes meanwhile.  A send
  // that runs out of time fails (EAGAIN), and the sending direction is shut
  // so that later sends fail at once (a stream cut in the middle of a field
  // cannot be resumed).
  bool SetSendTimeout(int milliseconds);
  // Starts the time of the message whose sends follow.
  void StartMessage();
  // While Select or a send waits, `stop` is asked several times a second.
  // Once it says yes, Select returns false at once (nothing to read: a
  // stopping run waits no longer for a manager), and a send gets at most a
  // short grace for the peer to catch up, then fails (EINTR) and shuts the
  // sending direction as above.
  void SetStop(bool (*stop)());
  bool Connect(const char* host, int port);
  // Switches the non-blocking mode; Send remembers it, rather than asking
  // the system for every field it sends.
  int NonBlocking(bool on);
  const char* GetErrorString() const { return errorString; }

  // The socket library's last error code.
  static int LastError();

  Handle sock;
  const char* errorString;

private:
  using Clock = std::chrono::steady_clock;

  // Waits until the socket can take more bytes: false, with errno EAGAIN at
  // the deadline or EINTR after a stop, when it must not wait longer.
  bool WaitUntilWritable(Clock::time_point deadline, bool limited);
  void ShutdownAndClose();
  // Keeps the text of a failed operation and reports it with the code on
  // the error stream.
  void Fail(const char* text, int code);

  bool blocking = true;  // as NonBlocking last set it
  int sendLimitMs = -1;  // -1: sends wait as long as it takes
  bool messageStarted = false;
  Clock::time_point messageDeadline;
  bool (*stopAsked)() = nullptr;
  bool stopSeen = false;
  Clock::time_point stopDeadline;
};

#endif  // ZILVEX_SIMULATOR_NET_ZILVEXSOCKET_H
