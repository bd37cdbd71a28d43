#ifndef ZILVEX_SOCKET_H
#define ZILVEX_SOCKET_H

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
  bool Bind(int port);
  bool Listen(int backlog);
  bool Accept(ZilvexSocket& other);
  bool Select(int milliseconds);
  int Send(const char* data, int n);
  int Recv(char* buffer, int n);
  int RecvBlock(char* buffer, int n);
  int RecvBlock(char* buffer, int n, const char* terminator);
  bool Connect(const char* host, int port);
  int NonBlocking(bool on);
  const char* GetErrorString() const { return errorString; }

  // The socket library's last error code.
  static int LastError();

  Handle sock;
  const char* errorString;

private:
  void ShutdownAndClose();
};

#endif
