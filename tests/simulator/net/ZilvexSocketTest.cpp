/*
 * Checks the socket wrapper over loopback TCP. Each test builds a Connection, whose constructor
 * binds, listens, connects and accepts in that order, and then drives the client and accepted
 * ends. The cases cover exact and large transfers, receives that stop at a terminator, a closed
 * peer, switching between blocking and non-blocking sends, a port already bound, and which
 * failures print and set an error text. Where one side must keep sending while the other reads, a
 * forked child sends on its inherited copy of the socket.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "simulator/net/NetworkInitializer.h"
#include "simulator/net/ZilvexSocket.h"

namespace {

// A listening socket on a free loopback port, a client and the accepted end.
struct Connection {
  ZilvexSocket listener;
  ZilvexSocket client;
  ZilvexSocket accepted{false};
  int port = 0;

  Connection()
  {
    // The empty loop stops at the first port Bind accepts; if none in 42000..42999 binds, port
    // ends at 43000 and the expectations below fail.
    for (port = 42000; port < 43000 && !listener.Bind(port); ++port) {
    }
    EXPECT_TRUE(listener.Listen(100));
    EXPECT_TRUE(client.Connect("127.0.0.1", port));
    // Select takes milliseconds, as the 250 ms wait in PortInUseFailsSilentlyAndSelectWaits shows.
    EXPECT_TRUE(listener.Select(2000)) << "a pending connection is readable";
    EXPECT_TRUE(listener.Accept(accepted));
    EXPECT_NE(accepted.sock, ZilvexSocket::InvalidHandle);
  }
};

TEST(ZilvexSocket, SendsAndReceivesOverLoopback)
{
  NetworkInitializer network;
  Connection c;
  const char message[] = "hello";
  EXPECT_EQ(c.client.Send(message, 5), 5);
  char buffer[8] = {};
  // The buffer is zeroed and three bytes longer than the message, so after exactly 5 bytes it
  // still reads as the C string "hello".
  EXPECT_EQ(c.accepted.RecvBlock(buffer, 5), 5);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_FALSE(c.accepted.Select(0)) << "nothing more to read";
  EXPECT_EQ(c.accepted.GetErrorString(), nullptr);
}

TEST(ZilvexSocket, LargeSendDeliversEveryByte)
{
  Connection c;
  // A 1 MiB payload (1048576 bytes) with a different last byte, so a short or cut-off receive
  // cannot compare equal.
  std::string big(1 << 20, 'x');
  big.back() = 'y';
  std::string received;
  // Drain on the other side while the sender loops over partial sends.
  pid_t child = fork();
  // Sending in a child keeps both ends moving: in one process, a send this large would block on
  // full socket buffers with no one reading.
  if (child == 0) {
    int sent = c.client.Send(big.data(), static_cast<int>(big.size()));
    _exit(sent == static_cast<int>(big.size()) ? 0 : 1);
  }
  std::string buffer(big.size(), '\0');
  EXPECT_EQ(c.accepted.RecvBlock(buffer.data(), static_cast<int>(buffer.size())),
            static_cast<int>(big.size()));
  EXPECT_EQ(buffer, big);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ZilvexSocket, RecvBlockWithTerminator)
{
  Connection c;
  char buffer[16];
  c.client.Send("a;", 2);
  pid_t child = fork();
  if (child == 0) {
    usleep(50000);
    c.client.Send(";", 1);
    _exit(0);
  }
  // "a;" arrives first and ";" 50 ms later, so the receive must wait until the data ends in ";;";
  // it returns 3 and ends the uninitialised buffer with a NUL, as the string check needs.
  EXPECT_EQ(c.accepted.RecvBlock(buffer, 10, ";;"), 3);
  EXPECT_STREQ(buffer, "a;;");
  waitpid(child, nullptr, 0);

  // ";;" inside the text does not end it: the receive goes on to the limit.
  c.client.Send("a;;b", 4);
  c.client.Send("cdef", 4);
  // The limit of 8 is reached before the data ends in ";;", so all 8 bytes are returned and a NUL
  // follows them.
  EXPECT_EQ(c.accepted.RecvBlock(buffer, 8, ";;"), 8);
  EXPECT_STREQ(buffer, "a;;bcdef");
}

TEST(ZilvexSocket, ClosedPeerReadsAsZeroAndSendsFailWithoutSignal)
{
  Connection c;
  c.client.Close();
  EXPECT_TRUE(c.accepted.Select(1000)) << "a closed connection is readable";
  char byte;
  EXPECT_EQ(c.accepted.RecvBlock(&byte, 1), 0);
  int result = 1;
  // A send right after the peer closes may still succeed, so the test tries up to 10 times; the
  // test process must survive them, so no SIGPIPE ends it.
  for (int i = 0; i < 10 && result > 0; ++i) {
    result = c.accepted.Send("data", 4);
  }
  EXPECT_LE(result, 0);
  EXPECT_EQ(c.accepted.GetErrorString(), nullptr) << "a failed send sets no error text";
}

TEST(ZilvexSocket, SendsFollowTheNonBlockingModeSetLast)
{
  Connection c;  // the client never reads
  const std::string chunk(1 << 16, 'x');
  ASSERT_EQ(c.accepted.NonBlocking(true), 0);
  int result = 1;
  // 64 KiB chunks, up to 4096 of them, until the unread connection is full and a send fails.
  for (int i = 0; i < 4096 && result > 0; ++i)
    result = c.accepted.Send(chunk.data(), static_cast<int>(chunk.size()));
  EXPECT_EQ(result, -1) << "a full socket fails at once";
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  // Blocking again: the send waits for the peer, up to its limit.
  ASSERT_EQ(c.accepted.NonBlocking(false), 0);
  c.accepted.SetSendTimeout(200);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.accepted.Send(chunk.data(), static_cast<int>(chunk.size())), -1);
  // The lower bound of 150 ms, under the 200 ms timeout, leaves room for timer slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST(ZilvexSocket, PortInUseFailsSilentlyAndSelectWaits)
{
  Connection c;
  ZilvexSocket second;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(second.Bind(c.port));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(second.GetErrorString(), nullptr);

  auto start = std::chrono::steady_clock::now();
  // With nothing to read, Select returns false only after its whole wait; 240 ms allows for coarse
  // clocks.
  EXPECT_FALSE(c.accepted.Select(250));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(240));
}

TEST(ZilvexSocket, ShutdownOfAnUnconnectedSocketPrintsNothing)
{
  testing::internal::CaptureStderr();
  {
    ZilvexSocket unconnected;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ZilvexSocket, FailuresSetTheirErrorTexts)
{
  ZilvexSocket none(false);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(none.Listen(1));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(none.GetErrorString(), "error in listen");
  EXPECT_EQ(err.rfind("error in listen", 0), 0u);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(none.Select(0));
  // The captured output is read only to end the capture.
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(none.GetErrorString(), "error in select");
}

}  // namespace
