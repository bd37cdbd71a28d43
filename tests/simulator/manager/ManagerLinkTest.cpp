// The manager link in-process: socket additions, the wait for the manager
// and the handling of its commands, on the simulator's test model.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "simulator/StopSignals.h"
#include "simulator/net/ZilvexSocket.h"
#include "tests/simulator/EngineTestSupport.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ResultFilesCheck.h"
#include "tests/support/TestText.h"

// Stands in for the C library's listen in this test program: when a
// socket is armed here, the next listen call lets it listen first.  It plays
// the other simulator of a race in which both bound one port with
// SO_REUSEADDR before either listened: the first to listen gets the port.
std::atomic<int> listensFirst{-1};

extern "C" int listen(int fd, int backlog) noexcept
{
  using ListenFunction = int (*)(int, int);
  static const ListenFunction next = reinterpret_cast<ListenFunction>(dlsym(RTLD_NEXT, "listen"));
  const int other = listensFirst.exchange(-1);
  if (other >= 0 && other != fd) {
    next(other, 1);
  }
  return next(fd, backlog);
}

namespace {

using Clock = std::chrono::steady_clock;

std::string Reply(unsigned char code, unsigned char command)
{
  const uint32_t pid = static_cast<uint32_t>(getpid());
  std::string r = {0, 0, 0, 10, static_cast<char>(code), static_cast<char>(command)};
  for (int shift = 24; shift >= 0; shift -= 8)
    r += static_cast<char>((pid >> shift) & 0xFF);
  return r;
}

// Reads what arrives on `fd` until `n` bytes came, the peer closed or
// `ms` milliseconds passed.  `closed` tells whether the peer closed.
std::string ReadUpTo(int fd, size_t n, int ms, bool* closed = nullptr)
{
  std::string got;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  if (closed)
    *closed = false;
  while (got.size() < n) {
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0)
      break;
    char buf[4096];
    const ssize_t r = recv(fd, buf, std::min(sizeof(buf), n - got.size()), 0);
    if (r <= 0) {
      if (closed)
        *closed = true;
      break;
    }
    got.append(buf, static_cast<size_t>(r));
  }
  return got;
}

// A connected loopback pair: `client` is the manager's end, `server` the
// simulator's (heap-made, so a simulator can own and delete it).
struct LoopbackPair {
  ZilvexSocket listener;
  ZilvexSocket client;
  ZilvexSocket* server = new ZilvexSocket(false);
  bool serverOwned = true;

  LoopbackPair()
  {
    EXPECT_TRUE(listener.Bind(0, "127.0.0.1"));
    EXPECT_TRUE(listener.Listen(1));
    EXPECT_TRUE(client.Connect("127.0.0.1", listener.LocalPort()));
    EXPECT_TRUE(listener.Select(2000));
    listener.Accept(*server);
    EXPECT_NE(server->sock, ZilvexSocket::InvalidHandle);
  }
  ~LoopbackPair()
  {
    if (serverOwned)
      delete server;
  }
  // Hands the simulator's end to `sim`, which deletes it.
  ZilvexSocket* GiveTo(SimulatorClass& sim)
  {
    serverOwned = false;
    sim.simMgrSocket = server;
    return server;
  }
  void Send(const std::string& bytes)
  {
    ASSERT_EQ(client.Send(bytes.data(), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
  }
};

// ---------------------------------------------------------------- sockets

TEST(LinkSocket, BindsToTheGivenAddressAndReportsTheKernelsPort)
{
  ZilvexSocket loopback;
  ASSERT_TRUE(loopback.Bind(0, "127.0.0.1"));
  EXPECT_GT(loopback.LocalPort(), 0);
  sockaddr_in local{};
  socklen_t length = sizeof(local);
  ASSERT_EQ(getsockname(loopback.sock, reinterpret_cast<sockaddr*>(&local), &length), 0);
  EXPECT_EQ(ntohl(local.sin_addr.s_addr), INADDR_LOOPBACK);

  ZilvexSocket bad;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(bad.Bind(0, "not-an-address"));
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("error in bind.  errno=", 0), 0u);
  EXPECT_EQ(ZilvexSocket(false).LocalPort(), -1);
}

TEST(LinkSocket, PortLeftInTimeWaitCanBeBoundAgain)
{
  int port = 0;
  {
    LoopbackPair pair;
    port = pair.listener.LocalPort();
    // The accepting side closes first and keeps the port in TIME_WAIT.
    pair.server->Close();
    ReadUpTo(pair.client.sock, 1, 2000);
  }
  ZilvexSocket again;
  EXPECT_TRUE(again.Bind(port, "127.0.0.1"));
}

TEST(LinkSocket, TerminatedReceiveStopsAtItsDeadlineWithWhatArrived)
{
  LoopbackPair pair;
  pair.Send("abc");
  char buffer[16];
  const auto start = Clock::now();
  EXPECT_EQ(pair.server->RecvBlock(buffer, 15, ";;", 200), 3);
  EXPECT_STREQ(buffer, "abc");
  const auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(150));
  EXPECT_LT(took, std::chrono::seconds(5));
  // With the terminator the deadline does not matter.
  pair.Send("x;;");
  EXPECT_EQ(pair.server->RecvBlock(buffer, 15, ";;", 5000), 3);
  EXPECT_STREQ(buffer, "x;;");
}

TEST(LinkSocket, SendTimesOutOnAPeerThatStopsReadingAndLaterSendsFailAtOnce)
{
  LoopbackPair pair;
  ASSERT_TRUE(pair.server->SetSendTimeout(200));
  const std::string chunk(1 << 20, 'x');
  int result = 0;
  const auto start = Clock::now();
  for (int i = 0;
       i < 64 && (result = pair.server->Send(chunk.data(), static_cast<int>(chunk.size()))) > 0;
       ++i) {
  }
  EXPECT_EQ(result, -1) << "the peer never reads";
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  // A second wait would now last 10 s.
  ASSERT_TRUE(pair.server->SetSendTimeout(10000));
  const auto after = Clock::now();
  EXPECT_LE(pair.server->Send("y", 1), 0);
  EXPECT_LT(Clock::now() - after, std::chrono::seconds(5)) << "no second wait";
}

TEST(LinkSocket, LimitCoversTheWholeMessageThoughThePeerTakesSomeOfIt)
{
  LoopbackPair pair;
  // A peer that keeps taking a little: every send moves on, the message as
  // a whole cannot be done within the limit.
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    std::vector<char> buffer(64 << 10);
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (!done && Clock::now() < end) {
      (void)recv(pair.client.sock, buffer.data(), buffer.size(), MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  ASSERT_TRUE(pair.server->SetSendTimeout(300));
  const std::string chunk(16 << 10, 'x');
  const auto start = Clock::now();
  pair.server->StartMessage();
  int result = 0;
  for (int i = 0; i < 4096 && (result = pair.server->Send(chunk.data(), 16 << 10)) > 0; ++i) {
  }
  const int code = errno;
  const auto took = Clock::now() - start;
  done = true;
  trickle.join();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(code, EAGAIN) << "the limit ran out";
  EXPECT_GE(took, std::chrono::milliseconds(250));
  // A limit per send would go on while the peer takes the 64 MiB, some 10 s.
  EXPECT_LT(took, std::chrono::seconds(6)) << "one limit for the message, not one per send";
}

std::atomic<bool> stopForTest{false};

TEST(LinkSocket, StopEndsABlockedSendAfterAShortGrace)
{
  LoopbackPair pair;
  pair.server->SetStop([] { return stopForTest.load(); });
  stopForTest = false;
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stopForTest = true;
  });
  const std::string chunk(1 << 20, 'x');
  const auto start = Clock::now();
  int result = 0;
  for (int i = 0; i < 256 && (result = pair.server->Send(chunk.data(), 1 << 20)) > 0; ++i) {
  }
  const int code = errno;
  const auto took = Clock::now() - start;
  stopper.join();
  EXPECT_EQ(result, -1) << "no limit: only the stop ends the wait";
  EXPECT_EQ(code, EINTR);
  EXPECT_LT(took, std::chrono::seconds(10));
  // A second wait would last the grace again (300 ms): the quickest of a
  // few sends shows there is none, however busy the machine.
  auto quickest = Clock::duration::max();
  for (int i = 0; i < 3; ++i) {
    const auto before = Clock::now();
    EXPECT_LE(pair.server->Send("y", 1), 0);
    quickest = std::min(quickest, Clock::now() - before);
  }
  EXPECT_LT(quickest, std::chrono::milliseconds(150)) << "no second wait";
}

// ZilvexSocket's grace, once a stop is asked, for a peer that is slow.
constexpr int kStopGraceMs = 300;

TEST(LinkSocket, StopLeavesAPeerThatIsBrieflySlowTheWholeMessage)
{
  LoopbackPair pair;
  // Small buffers: the message soon waits for the peer, and what is left of
  // it when the peer reads goes through in moments.
  const int small = 32 << 10;
  ASSERT_EQ(setsockopt(pair.server->sock, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
  ASSERT_EQ(setsockopt(pair.client.sock, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
  pair.server->SetStop([] { return true; });  // asked before the send
  std::string message(1 << 19, '\0');
  for (size_t i = 0; i < message.size(); ++i)
    message[i] = static_cast<char>(i % 251);
  std::string received;
  std::atomic<bool> waited{false};
  std::atomic<bool> sendEnded{false};
  std::thread peer([&] {
    // Until the sender's buffer is full and its send waits for this peer.
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (!waited && !sendEnded && Clock::now() < end) {
      pollfd room{pair.server->sock, POLLOUT, 0};
      int queued = 0;
      waited =
          poll(&room, 1, 0) == 0 && ioctl(pair.client.sock, FIONREAD, &queued) == 0 && queued > 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Slow for a quarter of the grace, then it takes everything.
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopGraceMs / 4));
    received = ReadUpTo(pair.client.sock, message.size(), 20000);
  });
  const int result = pair.server->Send(message.data(), static_cast<int>(message.size()));
  const int code = errno;
  sendEnded = true;
  peer.join();
  EXPECT_EQ(result, static_cast<int>(message.size())) << "errno " << code;
  EXPECT_TRUE(waited) << "the send never waited for the peer";
  EXPECT_EQ(received.size(), message.size());
  EXPECT_TRUE(received == message) << "every byte, in order";
}

std::atomic<int> stopAsks{0};

TEST(LinkSocket, StopEndsAWaitToReadButNotWhatIsThere)
{
  // The wait for a manager's connection: a stop asked while it goes on ends
  // it, not its time-out of a minute.
  ZilvexSocket listener;
  ASSERT_TRUE(listener.Bind(0, "127.0.0.1"));
  ASSERT_TRUE(listener.Listen(1));
  stopAsks = 0;
  listener.SetStop([] { return ++stopAsks >= 3; });
  const auto start = Clock::now();
  EXPECT_FALSE(listener.Select(60000));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  EXPECT_GE(stopAsks, 3);
  EXPECT_EQ(listener.GetErrorString(), nullptr) << "a stop is no failure";
  // A connection that is there is still seen once the stop is asked.
  ZilvexSocket client;
  ASSERT_TRUE(client.Connect("127.0.0.1", listener.LocalPort()));
  EXPECT_TRUE(listener.Select(0));
  EXPECT_TRUE(listener.Select(2000));
}

// ------------------------------------------------------ waiting for it

TEST(WaitForManager, NobodyConnectsRunEndsWithoutBatches)
{
  const std::string dir = MakeTempDir("engine_link_");
  const std::string ascii = dir + "/out.txt";
  auto sim = MakeSimulator({"-w", "-p", "0", "-a", ascii, "-b", dir + "/out.bin"});
  sim->acceptTimeout = 100;
  testing::internal::CaptureStdout();
  const auto start = Clock::now();
  ZilvexSocket* manager = sim->WaitForSimMgrConnection(250);
  const auto took = Clock::now() - start;
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(manager, nullptr);
  EXPECT_GE(took, std::chrono::milliseconds(290)) << "250 ms of budget: three waits of 100 ms";
  ASSERT_NE(sim->port, 0);
  EXPECT_EQ(out, "REGISTER:  Port: [" + std::to_string(sim->port) + "]\n");

  // What Run does with the null result.
  sim->runStatus = SimulatorClass::Stopped;
  sim->waitForManager = false;
  testing::internal::CaptureStdout();
  sim->Run();
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Actions fired: 0\n"), std::string::npos) << out;
  sim.reset();
  const std::string text = ReadFile(ascii);
  EXPECT_EQ(text.substr(text.rfind('#')), "#META_DATA,BATCHES=0\n");
  EXPECT_EQ(ReadFile(dir + "/out.bin").size(), 256u);
  std::filesystem::remove_all(dir);
}

// A loopback port P whose successor is free too, held by `holder`
// (listening unless `listen` is false).
int PortWithFreeSuccessor(ZilvexSocket& holder, bool listen = true)
{
  for (int attempt = 0; attempt < 50; ++attempt) {
    ZilvexSocket candidate;
    if (!candidate.Bind(0, "127.0.0.1"))
      continue;
    const int p = candidate.LocalPort();
    if (p >= 65535)
      continue;
    ZilvexSocket next;
    if (!next.Bind(p + 1, "127.0.0.1"))
      continue;
    next.Close();
    candidate.Close();
    if (holder.Bind(p, "127.0.0.1") && (!listen || holder.Listen(1)))
      return p;
    holder.Close();
    holder.sock = socket(AF_INET, SOCK_STREAM, 0);
  }
  return -1;
}

TEST(WaitForManager, BusyPortIsSkippedAndTheSearchWrapsToAKernelPort)
{
  ZilvexSocket holder;
  const int busy = PortWithFreeSuccessor(holder);
  ASSERT_GT(busy, 0);
  auto sim = MakeSimulator({"-N", "1", "-p", std::to_string(busy)});
  sim->acceptTimeout = 10;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(sim->WaitForSimMgrConnection(1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "REGISTER:  Port: [" + std::to_string(busy + 1) + "]\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a port in use fails silently";
  EXPECT_EQ(sim->port, busy + 1);
  sim.reset();  // one simulator at a time

  // 65535 taken (by us, or by someone else when we cannot): the search
  // goes on at 0, where the kernel chooses.
  ZilvexSocket top;
  if (top.Bind(65535, "127.0.0.1"))
    top.Listen(1);
  auto wrapped = MakeSimulator({"-N", "1", "-p", "65535"});
  wrapped->acceptTimeout = 10;
  testing::internal::CaptureStdout();
  EXPECT_EQ(wrapped->WaitForSimMgrConnection(1), nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(wrapped->port, 0);
  EXPECT_NE(wrapped->port, 65535);
  EXPECT_EQ(out, "REGISTER:  Port: [" + std::to_string(wrapped->port) + "]\n");
}

TEST(WaitForManager, PortLostToASimulatorThatListenedFirstIsLeftForTheNext)
{
  // Bound with SO_REUSEADDR but not listening: the simulator's bind of the
  // same port succeeds; then this socket listens first.
  ZilvexSocket other;
  const int contested = PortWithFreeSuccessor(other, false);
  ASSERT_GT(contested, 0);
  auto sim = MakeSimulator({"-N", "1", "-p", std::to_string(contested)});
  sim->acceptTimeout = 10;
  listensFirst = other.sock;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ZilvexSocket* manager = sim->WaitForSimMgrConnection(1);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(listensFirst, -1) << "the simulator never listened";
  EXPECT_EQ(manager, nullptr);
  EXPECT_EQ(out, "REGISTER:  Port: [" + std::to_string(contested + 1) + "]\n");
  EXPECT_EQ(err, "") << "a port in use fails silently";
  EXPECT_EQ(sim->port, contested + 1);
  // The announced port takes connections.
  ZilvexSocket client;
  EXPECT_TRUE(client.Connect("127.0.0.1", sim->port));
}

TEST(WaitForManager, ListensOnLoopbackUnlessAnotherAddressIsGiven)
{
  struct Case {
    std::vector<std::string> extra;
    uint32_t address;
  };
  // Another loopback address stands for any other: the tests open nothing
  // beyond this host.
  const std::vector<Case> cases = {{{}, INADDR_LOOPBACK},
                                   {{"-i", "127.0.0.2"}, INADDR_LOOPBACK + 1}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-N", "1", "-p", "0"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto sim = MakeSimulator(args);
    sim->acceptTimeout = 10;
    testing::internal::CaptureStdout();
    EXPECT_EQ(sim->WaitForSimMgrConnection(1), nullptr);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(sim->listenSocket, nullptr);
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    ASSERT_EQ(getsockname(sim->listenSocket->sock, reinterpret_cast<sockaddr*>(&local), &length),
              0);
    EXPECT_EQ(ntohl(local.sin_addr.s_addr), c.address);
  }
}

TEST(WaitForManager, AddressThatIsNotLocalStopsTheSearchAtOnce)
{
  auto sim = MakeSimulator({"-N", "1", "-p", "40000", "-i", "192.0.2.1"});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(sim->WaitForSimMgrConnection(1), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing announced";
  EXPECT_TRUE(std::regex_match(
      err, std::regex("error in bind\\.  errno=[0-9]+ \\(Port=40000\\)\n"
                      "!! No port to wait on for the simulation manager on 192\\.0\\.2\\.1\n")))
      << err;
}

// A manager knocks while no descriptor is left for its connection: every
// accept fails, is reported, and the wait goes on to its end.  Runs in the
// death test's child; 0 when the wait ended with nobody connected.  The
// manager is a process of its own, not a thread: with no descriptor left,
// a sanitizer cannot check a virtual call (a thread's start, say) and
// reports it as a fault.
int WaitWithoutDescriptors(SimulatorClass& sim, int port)
{
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  const pid_t knock = fork();
  if (knock == 0) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    for (int i = 0; i < 2000; ++i) {
      if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        _exit(0);
      usleep(5000);
    }
    _exit(1);
  }
  // Room for the listening socket alone, until the wait is over (the exit
  // that follows needs descriptors under a sanitizer too).
  const int lowestFree = dup(0);
  close(lowestFree);
  rlimit before{};
  getrlimit(RLIMIT_NOFILE, &before);
  rlimit limit{static_cast<rlim_t>(lowestFree + 1), before.rlim_max};
  setrlimit(RLIMIT_NOFILE, &limit);
  // Ten accept time-outs: once the manager knocks, the failed accepts use
  // them up at once; until then, a busy machine has time to start it.
  ZilvexSocket* manager = sim.WaitForSimMgrConnection(10 * sim.acceptTimeout);
  setrlimit(RLIMIT_NOFILE, &before);
  waitpid(knock, nullptr, 0);
  std::cerr << "port " << sim.port << (manager == nullptr ? " none" : " connected") << std::endl;
  return manager == nullptr && sim.port == port ? 0 : 1;
}

TEST(WaitForManagerDeathTest, FailedAcceptIsReportedAndNeverCountsAsConnected)
{
  int port = -1;
  {
    ZilvexSocket probe;
    ASSERT_TRUE(probe.Bind(0, "127.0.0.1"));
    port = probe.LocalPort();
  }
  auto sim = MakeSimulator({"-N", "1", "-p", std::to_string(port)});
  sim->acceptTimeout = 500;
  EXPECT_EXIT(
      std::exit(WaitWithoutDescriptors(*sim, port)), ::testing::ExitedWithCode(0),
      "!! Failed to accept the simulation manager's connection\\.  errno=24\n(.|\n)*port [0-9]+ none");
}

// ------------------------------------------------------------ commands

class Commands : public ::testing::Test {
protected:
  void Make(std::vector<std::string> args)
  {
    args.insert(args.begin(), {"-N", "1"});
    sim = MakeSimulator(args);
  }
  void TearDown() override
  {
    sim.reset();
    StopSignals::Clear();
    if (!dir.empty())
      std::filesystem::remove_all(dir);
  }
  // Sends `bytes`, lets the simulator handle one command and returns what
  // came back: up to `want` bytes within `ms` milliseconds.
  std::string Command(const std::string& bytes, size_t want, int ms)
  {
    pair.Send(bytes);
    sim->ListenToSimMgr(sim->simMgrSocket);
    return ReadUpTo(pair.client.sock, want, ms, &closed);
  }

  LoopbackPair pair;
  std::unique_ptr<SimulatorClass> sim;
  std::string dir;
  bool closed = false;
};

TEST_F(Commands, AliveQuitAndUnknownBytes)
{
  Make({});
  pair.GiveTo(*sim);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Hex(Command("\x01", 10, 2000)), Hex(Reply(0xFF, 1)));
  EXPECT_EQ(sim->runStatus, SimulatorClass::Running);
  EXPECT_EQ(Command(std::string(1, '\x07'), 1, 200), "") << "nothing is sent";
  EXPECT_EQ(Command(std::string(1, '\0'), 1, 200), "");
  EXPECT_EQ(sim->runStatus, SimulatorClass::Running);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "!! Invalid Response Received by Client \n!! Simulation\n"
            "!! Invalid Response Received by Client \n!! Simulation\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // Nothing pending: the poll does not wait and nothing changes.
  sim->ListenToSimMgr(sim->simMgrSocket);
  EXPECT_EQ(sim->runStatus, SimulatorClass::Running);

  testing::internal::CaptureStdout();
  EXPECT_EQ(Hex(Command("\x02", 10, 2000)), Hex(Reply(0xFE, 2)));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "SOCKET::Quit\n");
  EXPECT_EQ(sim->runStatus, SimulatorClass::Stopped);
  EXPECT_NE(sim->simMgrSocket, nullptr) << "quit keeps the connection";
}

TEST_F(Commands, ManagerThatClosesItsEndChangesNothing)
{
  Make({});
  pair.GiveTo(*sim);
  pair.client.Close();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  sim->ListenToSimMgr(sim->simMgrSocket);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(sim->runStatus, SimulatorClass::Running);
  EXPECT_NE(sim->simMgrSocket, nullptr);
}

// The loops that wait on the manager (kept for callers of their own) end
// once a stop is asked, though the run goes on: the poll no longer waits,
// and they must not spin.
TEST_F(Commands, ManagerLoopsEndOnAStop)
{
  Make({"-p", "0"});
  pair.GiveTo(*sim);
  StopSignals::Install();
  raise(SIGTERM);
  ASSERT_EQ(StopSignals::Received(), SIGTERM);
  testing::internal::CaptureStdout();
  for (const bool threadLoop : {false, true}) {
    SCOPED_TRACE(threadLoop ? "SocketThreadFunc" : "ListenToSimMgrLoop");
    std::atomic<bool> returned{false};
    std::thread loop([&] {
      if (threadLoop)
        sim->SocketThreadFunc();
      else
        sim->ListenToSimMgrLoop(sim->simMgrSocket);
      returned = true;
    });
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (!returned && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(returned) << "the loop went on after the stop";
    if (!returned)
      sim->runStatus = SimulatorClass::Stopped;  // frees the loop to end the test
    loop.join();
    EXPECT_EQ(sim->runStatus, SimulatorClass::Running) << "the stop is the run's to act on";
  }
  testing::internal::GetCapturedStdout();
  StopSignals::Clear();
}

// The text of a detach with `base` as its file: `dir`, slashes and `base`,
// `size` bytes before the ";5;;".  Cut at 512 bytes, a longer one would
// still name the file `dir`/`base`.
std::string PaddedDetachText(const std::string& dir, const std::string& base, size_t size)
{
  return dir + std::string(size - dir.size() - base.size(), '/') + base + ";5;;";
}

TEST_F(Commands, DetachTextsChooseFileAndBatchLimit)
{
  using namespace std::string_literals;
  dir = MakeTempDir("engine_link_");
  struct Case {
    std::string text;  // after command 3; NAME stands for the file's path
    bool binOption;  // -b given on the command line
    bool created;  // NAME created by the command
    int maxBatches;
    bool refused = false;  // one "!!" line refuses the text
  };
  const std::vector<Case> cases = {
      {"NAME;5000;;", false, true, 5000},
      {";;", false, false, 1},  // no name: nothing changes
      {"", false, false, 1},
      {"NAME;;", false, true, 0},
      {"NAME;0;;", false, true, 0},
      {"NAME;12x;;", false, true, 12},
      // Fields by position: an empty file field is no file, and the -N
      // limit stays.
      {";NAME;;;7;;", false, false, 1},
      {";50;;", false, false, 1},
      {"NAME;2147483647;;", false, true, INT_MAX},
      // Not a count of batches: the file is made, the run keeps its limit.
      {"NAME;abc;;", false, true, 1},
      {"NAME;-1;;", false, true, 1},
      {"NAME;2147483648;;", false, true, 1},
      {"NAME;99999999999999999999;;", false, true, 1},
      {"NAME;-99999999999;;", false, true, 1},
      {"NAME;5000;;", true, false, 1},  // -b given: the text is ignored
      // No file written: the limit stays.
      {"NAME/x.bin;5000;;", false, false, 1},
      {"NAME\x01;5;;", false, false, 1, true},  // refused for its control character
      // The text is read by its length: a byte 0 anywhere refuses it.
      {"NAME\0.bin;5;;"s, false, false, 1, true},
      {"\0NAME;5;;"s, false, false, 1, true},
      {"NAME;5\0;;"s, false, false, 1, true},
      {"NAME;\0"s
       "5;;",
       false, false, 1, true},
      {"\0;5;;"s, false, false, 1, true},
      // It ends at its first ";;", whatever follows in the same receive,
      // without waiting for more.
      {"NAME;300;;more", false, true, 300},
      {"NAME;300;;\0;7;;"s, false, true, 300},
      // 512 bytes with the ";;" fit; one more is refused whole, not cut.
      {"FITS", false, true, 5},
      {"LONG", false, false, 1, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string label = Hex(c.text) + (c.binOption ? " with -b" : "");
    const std::string base = "r" + std::to_string(n++) + ".bin";
    const std::string name = dir + "/" + base;
    const std::string option = dir + "/option.bin";
    std::string text = c.text;
    if (text == "FITS" || text == "LONG")
      text = PaddedDetachText(dir, base, text == "FITS" ? 508 : 509);
    if (size_t at = text.find("NAME"); at != std::string::npos)
      text.replace(at, 4, name);

    LoopbackPair link;
    sim.reset();
    Make(c.binOption ? std::vector<std::string>{"-b", option} : std::vector<std::string>{});
    link.GiveTo(*sim);
    const std::string payload = "\x03" + text;
    link.Send(payload);
    // No text at all: the manager ends its sending side, nothing is received.
    if (c.text.empty())
      shutdown(link.client.sock, SHUT_WR);
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    sim->ListenToSimMgr(sim->simMgrSocket);
    const auto took = Clock::now() - start;
    const std::string err = testing::internal::GetCapturedStderr();
    bool peerClosed = false;
    const std::string reply = ReadUpTo(link.client.sock, 64, 2000, &peerClosed);
    EXPECT_EQ(Hex(reply), Hex(Reply(0xFF, 3))) << label;
    EXPECT_TRUE(peerClosed) << label << ": the connection is closed after the reply";
    // Every text here ends, or its sender closes: none is held to the
    // text's deadline of 10 s.
    EXPECT_LT(took, std::chrono::seconds(8)) << label;
    EXPECT_EQ(sim->simMgrSocket, nullptr) << label;
    EXPECT_EQ(sim->runStatus, SimulatorClass::Running) << label;
    EXPECT_EQ(sim->maxBatches, c.maxBatches) << label;
    EXPECT_EQ(std::filesystem::exists(name), c.created) << label;
    if (c.refused) {
      EXPECT_EQ(err.rfind("!! The detach command's ", 0), 0u) << label << ": " << err;
      EXPECT_EQ(Lines(err).size(), 1u) << label << ": " << err;
      EXPECT_NE(err.find(": it is refused and no binary result file is written\n"),
                std::string::npos)
          << label << ": " << err;
    }
    if (c.created) {
      ASSERT_NE(sim->binFileName, nullptr);
      EXPECT_EQ(std::string(sim->binFileName), text.substr(0, text.find(';'))) << label;
      EXPECT_EQ(ReadFile(name).rfind("ZILVEX_SIM_BIN_FILE,256,", 0), 0u) << label;
    } else if (c.binOption) {
      EXPECT_EQ(std::string(sim->binFileName), option) << label;
    } else {
      EXPECT_EQ(sim->binFileName, nullptr) << label;
    }
  }
}

// Stop signals reach this process's handlers as they reach a run's.
void AskToStop()
{
  StopSignals::Install();
  raise(SIGTERM);
}

// The run's manager link notices stop signals in its waits.
void WatchForStops(ZilvexSocket* socket)
{
  socket->SetStop([] { return StopSignals::Received() != 0; });
}

TEST_F(Commands, DetachTextCutShortIsRefusedWholeAndKeepsTheLimit)
{
  dir = MakeTempDir("engine_link_");
  enum class Cut { Close, Reset, Stop };
  struct CutCase {
    Cut cut;
    std::string reason;  // in the "!!" line
  };
  const std::vector<CutCase> cuts = {
      {Cut::Close, "the link was closed"},
      {Cut::Reset, "the link failed"},
      {Cut::Stop, "a stop signal came"},
  };
  // After command 3; NAME stands for a file's path.  Each ends short of its
  // ";;", the last one by a single ';'.
  const std::vector<std::string> texts = {"", "NAME", "NAME;", "NAME;5", "NAME;5;"};
  const std::string option = dir + "/option.bin";
  int n = 0;
  for (const bool binOption : {false, true}) {
    for (const CutCase& c : cuts) {
      for (const std::string& t : texts) {
        std::string text = t;
        if (size_t at = text.find("NAME"); at != std::string::npos)
          text.replace(at, 4, dir + "/r" + std::to_string(n++) + ".bin");
        const std::string label =
            "\"" + text + "\" cut by " + c.reason + (binOption ? " with -b" : "");

        LoopbackPair link;
        sim.reset();
        Make(binOption ? std::vector<std::string>{"-b", option} : std::vector<std::string>{});
        link.GiveTo(*sim);
        WatchForStops(link.server);
        link.Send("\x03" + text);
        // The cut comes while the simulator waits for the rest: once it has
        // read all that was sent, however long it takes to begin.
        std::thread cutter([&] {
          const auto end = Clock::now() + std::chrono::seconds(30);
          int unread = 1;
          while ((ioctl(link.server->sock, FIONREAD, &unread) != 0 || unread > 0)
                 && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (c.cut == Cut::Close) {
            shutdown(link.client.sock, SHUT_WR);
          } else if (c.cut == Cut::Reset) {
            const linger reset{1, 0};
            setsockopt(link.client.sock, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            close(link.client.sock);
            link.client.sock = ZilvexSocket::InvalidHandle;
          } else {
            AskToStop();
          }
        });
        testing::internal::CaptureStderr();
        const auto start = Clock::now();
        sim->ListenToSimMgr(sim->simMgrSocket);
        const auto took = Clock::now() - start;
        cutter.join();
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.cut == Cut::Reset) {
          EXPECT_EQ(sim->runStatus, SimulatorClass::Stopped)
              << label << ": the reply cannot be sent, as on any failed link";
        } else {
          bool peerClosed = false;
          const std::string reply = ReadUpTo(link.client.sock, 64, 2000, &peerClosed);
          EXPECT_EQ(Hex(reply), Hex(Reply(0xFF, 3))) << label;
          EXPECT_TRUE(peerClosed) << label << ": the connection is closed after the reply";
          EXPECT_EQ(sim->runStatus, SimulatorClass::Running) << label;
        }
        EXPECT_LT(took, std::chrono::seconds(8)) << label << ": not held to the 10 s limit";
        EXPECT_EQ(sim->simMgrSocket, nullptr) << label;
        EXPECT_EQ(sim->maxBatches, 1) << label << ": the -N limit stays";
        EXPECT_EQ(sim->binFileName == nullptr ? "" : std::string(sim->binFileName),
                  binOption ? option : "")
            << label;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
          EXPECT_EQ(entry.path().string(), option) << label << ": no file of any name is made";
        // With -b the text is not looked at: no line.
        EXPECT_EQ(err, binOption ? ""
                                 : "!! The detach command's text \"" + text
                                       + "\" ended before its \";;\" (" + c.reason
                                       + "): it is refused and no binary result file is written\n")
            << label;
        sim.reset();
        std::filesystem::remove(option);
        StopSignals::Clear();
      }
    }
  }
}

TEST_F(Commands, StopEndsADetachTextThatStillTricklesIn)
{
  dir = MakeTempDir("engine_link_");
  Make({});
  pair.GiveTo(*sim);
  WatchForStops(pair.server);
  const std::string name = dir + "/slow.bin";
  pair.Send("\x03" + name);
  // A byte every 20 ms: the wait for the next one never lasts long enough
  // to notice the stop on its own.
  std::atomic<bool> handled{false};
  std::thread peer([&] {
    const auto end = Clock::now() + std::chrono::seconds(20);
    for (int i = 0; !handled && Clock::now() < end; ++i) {
      if (i == 10)
        AskToStop();
      (void)send(pair.client.sock, "x", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  testing::internal::CaptureStderr();
  const auto start = Clock::now();
  sim->ListenToSimMgr(sim->simMgrSocket);
  const auto took = Clock::now() - start;
  handled = true;
  peer.join();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_LT(took, std::chrono::seconds(5)) << "the stop ends the read, not the 10 s limit";
  const std::string begins = "!! The detach command's text \"" + name;
  const std::string ends =
      "\" ended before its \";;\" (a stop signal came): it is refused and no binary result file is written\n";
  EXPECT_EQ(err.rfind(begins, 0), 0u) << err;
  EXPECT_TRUE(err.size() >= ends.size()
              && err.compare(err.size() - ends.size(), ends.size(), ends) == 0)
      << err;
  EXPECT_EQ(Lines(err).size(), 1u) << err;
  EXPECT_EQ(sim->binFile, nullptr);
  EXPECT_EQ(sim->maxBatches, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(Commands, DetachTextBeyondTheLimitIsRefusedWholeAndReadToItsEnd)
{
  dir = MakeTempDir("engine_link_");
  Make({});
  pair.GiveTo(*sim);
  // 600 bytes, the ";;" split between two sends: the text is read to its
  // end and refused, and nothing of it becomes a file or a limit.
  const std::string text = PaddedDetachText(dir, "cut.bin", 600);
  pair.Send("\x03" + text.substr(0, text.size() - 1));
  std::thread last([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pair.Send(";");
  });
  testing::internal::CaptureStderr();
  sim->ListenToSimMgrLoop(sim->simMgrSocket);
  last.join();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      err,
      "!! The detach command's text does not end within 512 bytes: it is refused and no binary result file is written\n");
  bool peerClosed = false;
  EXPECT_EQ(Hex(ReadUpTo(pair.client.sock, 64, 2000, &peerClosed)), Hex(Reply(0xFF, 3)));
  EXPECT_TRUE(peerClosed);
  EXPECT_EQ(sim->simMgrSocket, nullptr);
  EXPECT_EQ(sim->binFileName, nullptr);
  EXPECT_EQ(sim->binFile, nullptr);
  EXPECT_EQ(sim->maxBatches, 1) << "a detach that writes nothing keeps the limit";
  EXPECT_FALSE(std::filesystem::exists(dir + "/cut.bin"));
}

// A detach in a run that has passed 2^31 batches: its file counts the
// batches from the detach on, the ASCII file all of them, and the limit it
// gives, a total of the run's batches, is reached at once.
TEST_F(Commands, DetachAfterTwoToTheThirtyFirstBatches)
{
  dir = MakeTempDir("engine_link_");
  // Stops a run that would miss the limit.
  SimulatorClass* running = nullptr;
  int advanced = 0;
  sim = MakeSimulator({"-N", "0", "-n", "1", "-a", dir + "/out.txt"},
                      [&running, &advanced](TestModel& m) {
                        DefaultTestModel(m);
                        auto effect = m.leaves[0]->effectFn;
                        m.leaves[0]->effectFn = [&running, &advanced, effect] {
                          if (++advanced == 1000)
                            running->runStatus = SimulatorClass::Stopped;
                          effect();
                        };
                      });
  running = sim.get();
  pair.GiveTo(*sim);
  const long long past = (1LL << 31) + 1;
  sim->numBatches = past;
  sim->deliveredBatches = past;
  pair.Send("\x03" + dir + "/detach.bin;5;;");
  testing::internal::CaptureStdout();
  sim->Run();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(sim->numBatches, past + 2) << "the detach came with the first report";
  sim.reset();

  const std::vector<std::string> ascii = Lines(ReadFile(dir + "/out.txt"));
  ASSERT_FALSE(ascii.empty());
  EXPECT_EQ(ascii.back(), "#META_DATA,BATCHES=2147483651");
  const std::string detached = ReadFile(dir + "/detach.bin");
  EXPECT_EQ(BinaryResults(detached).headerBatches, 2);
  EXPECT_TRUE(BinaryHoldsWhatItCounts(detached, 3));
}

TEST_F(Commands, DetachNameIsEchoedWithControlAndNonAsciiBytesEscaped)
{
  dir = MakeTempDir("engine_link_");
  Make({});
  pair.GiveTo(*sim);
  // Escape sequences that would clear and retitle a terminal, a backslash,
  // DEL, a UTF-8 letter and a tab: refused for its control characters.
  const std::string name = dir + "/\x1b]0\x07\x1b[2J\\\x7f\xc3\xa9\t.bin";
  testing::internal::CaptureStderr();
  EXPECT_EQ(Hex(Command("\x03" + name + ";;", 10, 2000)), Hex(Reply(0xFF, 3)));
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "!! The detach command's file \"" + dir
          + "/\\x1b]0\\x07\\x1b[2J\\x5c\\x7f\\xc3\\xa9\\x09.bin\" has a control character in its name: it is refused and no binary result file is written\n");
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_EQ(sim->binFile, nullptr);
}

}  // namespace
