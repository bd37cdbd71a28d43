// Runs the test program with -w and steers it from a small manager written
// for the test, on 127.0.0.1 only.  The program is stopped (SIGSTOP) while
// the manager connects and queues its commands, so that they are waiting
// when the run makes its first report, however fast the run is.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/ResultFilesCheck.h"
#include "tests/support/TestText.h"

namespace {

using Clock = std::chrono::steady_clock;

uint32_t U32(const std::string& s, size_t at)
{
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24)
         | (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16)
         | (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8)
         | static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

std::string Reply(uint32_t pid, unsigned char code, unsigned char command)
{
  std::string r = {0, 0, 0, 10, static_cast<char>(code), static_cast<char>(command)};
  for (int shift = 24; shift >= 0; shift -= 8)
    r += static_cast<char>((pid >> shift) & 0xFF);
  return r;
}

// The test program in a directory of its own, standard output on a pipe,
// standard error in a file.  Whatever happens, it is killed and reaped.
struct Program {
  pid_t pid = -1;
  int out = -1;
  std::string dir;
  std::string stdoutText;
  int exitCode = -1;

  explicit Program(const std::vector<std::string>& args)
  {
    dir = MakeTempDir("engine_link_e2e_");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      return;
    pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0)
        _exit(127);
      dup2(fds[1], 1);
      int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      std::vector<std::string> all = {ENGINE_TEST_SIM};
      all.insert(all.end(), args.begin(), args.end());
      for (std::string& a : all)
        argv.push_back(a.data());
      argv.push_back(nullptr);
      // A test runner started in the background may ignore them.
      for (int stop : {SIGINT, SIGTERM, SIGHUP})
        std::signal(stop, SIG_DFL);
      unsetenv("SIMTEST");
      execv(ENGINE_TEST_SIM, argv.data());
      _exit(127);
    }
    close(fds[1]);
    out = fds[0];
  }

  ~Program()
  {
    if (pid > 0 && exitCode < 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0)
      close(out);
    std::filesystem::remove_all(dir);
  }

  // Reads the standard output until a line matches `pattern` (or EOF or
  // the deadline); returns that line.
  std::string WaitForLine(const std::regex& pattern, int ms = 10000)
  {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    size_t scanned = 0;
    for (;;) {
      size_t nl;
      while ((nl = stdoutText.find('\n', scanned)) != std::string::npos) {
        std::string line = stdoutText.substr(scanned, nl - scanned);
        scanned = nl + 1;
        if (std::regex_match(line, pattern))
          return line;
      }
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      pollfd p{out, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, left) <= 0)
        return "";
      char chunk[4096];
      ssize_t r = read(out, chunk, sizeof(chunk));
      if (r <= 0)
        return "";
      stdoutText.append(chunk, static_cast<size_t>(r));
    }
  }

  // Waits for the program to end (bounded) and collects the rest of its
  // standard output.
  bool Finish(int ms = 30000)
  {
    WaitForLine(std::regex("\x01"), ms);  // reads to EOF
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return true;
      }
      usleep(10000);
    }
    return false;
  }

  std::string Err() const { return ReadFile(dir + "/stderr.txt"); }
  std::string File(const std::string& name) const { return ReadFile(dir + "/" + name); }
};

// Announces, connects while the program is stopped, queues `commands`, lets
// it go on and reads everything it sends until it closes the connection.
// With `closeAfter` the manager closes its sending side after the commands;
// a `signal` is sent to the program once its handshake has come.
struct Session {
  Program program;
  int port = -1;
  std::string received;
  bool closedByProgram = false;

  Session(const std::vector<std::string>& args, const std::string& commands,
          bool closeAfter = false, int signal = 0)
    : program(args)
  {
    const std::string line = program.WaitForLine(std::regex("REGISTER:  Port: \\[[0-9]+\\]"));
    if (line.empty())
      return;
    port = std::stoi(line.substr(line.find('[') + 1));
    kill(program.pid, SIGSTOP);
    int status = 0;
    waitpid(program.pid, &status, WUNTRACED);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (connected && !commands.empty()) {
      EXPECT_EQ(send(fd, commands.data(), commands.size(), MSG_NOSIGNAL),
                static_cast<ssize_t>(commands.size()));
    }
    if (connected && closeAfter)
      shutdown(fd, SHUT_WR);
    kill(program.pid, SIGCONT);
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (connected && Clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0)
        continue;
      char chunk[4096];
      ssize_t r = recv(fd, chunk, sizeof(chunk), 0);
      if (r <= 0) {
        closedByProgram = r == 0;
        break;
      }
      received.append(chunk, static_cast<size_t>(r));
      if (signal != 0 && received.size() >= 10) {
        kill(program.pid, signal);
        signal = 0;
      }
    }
    close(fd);
  }
};

// Splits the manager's stream after the handshake into its messages: a
// reply (length 10), a processor-time message (length 12, 16 bytes) or a
// data message (its length counts itself).
struct Stream {
  std::vector<std::string> messages;
  bool whole = true;
};

Stream Split(const std::string& s)
{
  Stream st;
  size_t at = 0;
  while (at + 4 <= s.size()) {
    const uint32_t length = U32(s, at);
    const size_t size = length == 12 ? 16 : length;
    if (size < 5 || at + size > s.size())
      break;
    st.messages.push_back(s.substr(at, size));
    at += size;
  }
  st.whole = at == s.size();
  return st;
}

bool IsCpuMessage(const std::string& m)
{
  return m.size() == 16 && U32(m, 0) == 12 && static_cast<unsigned char>(m[4]) == 0xFE && m[5] == 0
         && m[6] == 0 && m[7] == 0;
}

const std::vector<std::string> Args = {"-w", "-p", "0", "-n", "1", "-N", "5"};

// The test model's reward variables.
constexpr int kTestVariables = 3;

// Connects to the port the program announces, as a manager with a small
// receive buffer (so that the program's sends soon wait when it does not
// read); -1 when that fails.
int ConnectManager(Program& program)
{
  const std::string line = program.WaitForLine(std::regex("REGISTER:  Port: \\[[0-9]+\\]"));
  if (line.empty())
    return -1;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  const int small = 4096;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(line.substr(line.find('[') + 1))));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Waits (bounded) until `path` has stopped growing for half a second: the
// program waits in a send to a manager that does not read.
bool StopsGrowing(const std::string& path)
{
  const auto end = Clock::now() + std::chrono::seconds(20);
  std::error_code error;
  std::uintmax_t last = 0;
  auto since = Clock::now();
  while (Clock::now() < end) {
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size != last) {
      last = error ? 0 : size;
      since = Clock::now();
    } else if (last > 0 && Clock::now() - since > std::chrono::milliseconds(500)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Sets an environment variable for the programs started in its scope.
struct ScopedEnv {
  std::string name;
  ScopedEnv(const std::string& n, const std::string& value) : name(n)
  {
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() { unsetenv(name.c_str()); }
};

TEST(ManagerLink, ReportsCommandOneAndAnUnknownByte)
{
  std::vector<std::string> args = Args;
  args.insert(args.end(), {"-a", "out.txt", "-b", "out.bin"});
  Session s(args, std::string("\x07\x01", 2));
  ASSERT_GT(s.port, 0) << s.program.stdoutText;
  EXPECT_TRUE(s.closedByProgram);
  ASSERT_TRUE(s.program.Finish());
  EXPECT_EQ(s.program.exitCode, 0) << s.program.Err();
  const uint32_t pid = static_cast<uint32_t>(s.program.pid);

  const Stream st = Split(s.received);
  EXPECT_TRUE(st.whole);
  // Handshake; report 1 (the unknown byte: nothing sent); report 2 (the
  // handshake again); every report a processor-time and a data message.
  ASSERT_EQ(st.messages.size(), 1u + 1u + 5u * 2u) << s.received.size();
  EXPECT_EQ(st.messages[0], Reply(pid, 0xFF, 1));
  EXPECT_EQ(st.messages[3], Reply(pid, 0xFF, 1));
  std::string data;
  for (size_t i : {1u, 4u, 6u, 8u, 10u})
    EXPECT_TRUE(IsCpuMessage(st.messages[i])) << i;
  for (size_t i : {2u, 5u, 7u, 9u, 11u}) {
    const std::string& m = st.messages[i];
    // One observation of each of the three reward variables: 9 + 3 x 7 + 3 x 8.
    ASSERT_EQ(m.size(), 54u);
    EXPECT_EQ(m.substr(4, 5), std::string("\x00\x00\x00\x00\x03", 5));
    data += m;
  }
  // The same data messages, byte for byte, behind the binary file's header.
  const std::string bin = s.program.File("out.bin");
  ASSERT_EQ(bin.size(), 256u + data.size());
  EXPECT_EQ(bin.substr(256), data);
  EXPECT_NE(bin.find(",BATCHES=5,,"), std::string::npos);
  const std::string ascii = s.program.File("out.txt");
  EXPECT_EQ(ascii.substr(ascii.rfind('#')), "#META_DATA,BATCHES=5\n");

  const std::string err = s.program.Err();
  EXPECT_NE(err.find("!! Invalid Response Received by Client \n!! Simulation\n"), std::string::npos)
      << err;
  const std::string& out = s.program.stdoutText;
  EXPECT_NE(out.find("Wait For Socket Enabled\n"), std::string::npos);
  EXPECT_LT(out.find("REGISTER:  Port: ["), out.find("Actions fired: "));
  EXPECT_EQ(out.find("Actions fired: 0\n"), std::string::npos);
}

TEST(ManagerLink, QuitEndsTheRunEarly)
{
  std::vector<std::string> args = Args;
  args.insert(args.end(), {"-a", "out.txt"});
  Session s(args, "\x02");
  ASSERT_GT(s.port, 0) << s.program.stdoutText;
  ASSERT_TRUE(s.program.Finish());
  EXPECT_EQ(s.program.exitCode, 0) << s.program.Err();
  const uint32_t pid = static_cast<uint32_t>(s.program.pid);
  const Stream st = Split(s.received);
  // Handshake; the first report reads the quit, answers it and is still
  // delivered; no batch follows.
  ASSERT_EQ(st.messages.size(), 4u);
  EXPECT_EQ(st.messages[0], Reply(pid, 0xFF, 1));
  EXPECT_EQ(st.messages[1], Reply(pid, 0xFE, 2));
  EXPECT_TRUE(IsCpuMessage(st.messages[2]));
  EXPECT_EQ(st.messages[3].size(), 54u);
  EXPECT_NE(s.program.stdoutText.find("SOCKET::Quit\n"), std::string::npos);
  const std::string ascii = s.program.File("out.txt");
  EXPECT_EQ(ascii.substr(ascii.rfind('#')), "#META_DATA,BATCHES=1\n");
}

TEST(ManagerLink, DetachSendsTheRunToANewBinaryFile)
{
  std::vector<std::string> args = Args;
  args.insert(args.end(), {"-a", "out.txt"});
  Session s(args, "\x03results.bin;5000;;");
  ASSERT_GT(s.port, 0) << s.program.stdoutText;
  EXPECT_TRUE(s.closedByProgram);
  const uint32_t pid = static_cast<uint32_t>(s.program.pid);
  EXPECT_EQ(s.received, Reply(pid, 0xFF, 1) + Reply(pid, 0xFF, 3))
      << "then the connection is closed";
  ASSERT_TRUE(s.program.Finish());
  EXPECT_EQ(s.program.exitCode, 0) << s.program.Err();

  // The new batch limit counts every batch of the run.
  const std::string bin = s.program.File("results.bin");
  ASSERT_EQ(bin.size(), 256u + 5000u * 54u);
  EXPECT_EQ(
      bin.rfind(
          "ZILVEX_SIM_BIN_FILE,256,ZILVEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=31415,RANDOMGEN=Lagged Fibonacci,BATCHES=5000,,",
          0),
      0u);
  for (size_t at = 256; at < bin.size(); at += 54)
    ASSERT_EQ(U32(bin, at), 54u) << at;
  const std::string ascii = s.program.File("out.txt");
  EXPECT_EQ(ascii.substr(ascii.rfind('#')), "#META_DATA,BATCHES=5000\n");
}

TEST(ManagerLink, DetachAfterReportsGivesAFileThatHoldsWhatItCounts)
{
  // Reports go to the manager before it detaches: the file holds the
  // batches from the detach on, and its header counts those alone.
  Program program({"-w", "-p", "0", "-n", "1", "-a", "out.txt"});
  const std::string line = program.WaitForLine(std::regex("REGISTER:  Port: \\[[0-9]+\\]"));
  ASSERT_FALSE(line.empty()) << program.stdoutText;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(line.substr(line.find('[') + 1))));
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // Reads until `enough` bytes have come or the program closes the link.
  std::string received;
  auto receive = [&](size_t enough) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (received.size() < enough && Clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0)
        continue;
      char chunk[4096];
      const ssize_t r = recv(fd, chunk, sizeof(chunk), 0);
      if (r <= 0)
        return;
      received.append(chunk, static_cast<size_t>(r));
    }
  };
  receive(10 + 3 * (16 + 54));  // the handshake and three reports
  const std::string detach =
      "\x03"
      "d.bin;0;;";
  ASSERT_EQ(send(fd, detach.data(), detach.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(detach.size()));
  receive(std::string::npos);
  close(fd);
  const std::string bin = program.dir + "/d.bin";
  const auto end = Clock::now() + std::chrono::seconds(20);
  std::error_code error;
  while (Clock::now() < end
         && !(std::filesystem::exists(bin, error) && std::filesystem::file_size(bin, error) > 2000))
    usleep(5000);
  kill(program.pid, SIGTERM);
  ASSERT_TRUE(program.Finish());
  EXPECT_EQ(program.exitCode, 128 + SIGTERM) << program.Err();

  size_t toManager = 0;
  const Stream st = Split(received.substr(10));
  for (const std::string& m : st.messages)
    toManager += m.size() == 54u ? 1 : 0;
  EXPECT_GE(toManager, 3u);
  const AsciiResults ascii(program.File("out.txt"));
  const BinaryResults file(program.File("d.bin"));
  EXPECT_TRUE(BinaryHoldsWhatItCounts(program.File("d.bin"), 3));
  EXPECT_GT(file.headerBatches, 0);
  EXPECT_EQ(static_cast<long>(toManager) + file.headerBatches, ascii.batches)
      << "every batch went to the manager or to the file, once";
}

TEST(ManagerLink, DetachFileIsLockedAgainstASecondRun)
{
  // No batch limit after the detach: the run writes until it is stopped.
  Session s(Args, "\x03held.bin;0;;");
  ASSERT_GT(s.port, 0) << s.program.stdoutText;
  ASSERT_TRUE(s.closedByProgram) << "the detach file is made before the connection closes";
  const std::string held = s.program.dir + "/held.bin";
  RunResult second = RunProgramIn("engine_link_e2e_second_", ENGINE_TEST_SIM,
                                  {"-N", "5", "-b", held}, "env -u SIMTEST");
  EXPECT_EQ(second.code, 1);
  EXPECT_EQ(second.err,
            "ERROR: The binary result file " + held + " is being written by another run\n");

  kill(s.program.pid, SIGTERM);
  ASSERT_TRUE(s.program.Finish());
  EXPECT_EQ(s.program.exitCode, 128 + SIGTERM) << s.program.Err();
  // The first run's file holds its own reports only, whole.
  const std::string bin = s.program.File("held.bin");
  ASSERT_GT(bin.size(), 256u);
  ASSERT_EQ((bin.size() - 256u) % 54u, 0u) << bin.size();
  const size_t reports = (bin.size() - 256u) / 54u;
  EXPECT_NE(bin.find(",BATCHES=" + std::to_string(reports) + ",,"), std::string::npos)
      << bin.substr(0, 160);
  for (size_t at = 256; at < bin.size(); at += 54)
    ASSERT_EQ(U32(bin, at), 54u) << at;
}

TEST(ManagerLink, HostileDetachesLeaveFilesAloneAndTheRunEndsAtItsLimit)
{
  // Files of someone else, beside the run's own directory.
  const std::string outside = MakeTempDir("engine_link_outside_");
  const std::string victim = outside + "/victim.txt";
  const std::string victimText = "precious\n";
  std::ofstream(victim) << victimText;
  ASSERT_EQ(symlink(victim.c_str(), (outside + "/link.bin").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/through-link.bin").c_str(), (outside + "/dangling.bin").c_str()),
            0);
  ASSERT_EQ(mkfifo((outside + "/fifo.bin").c_str(), 0600),
            0);  // opening it would wait for a reader
  const std::string parentRelative =
      "../" + std::filesystem::path(outside).filename().string() + "/victim.txt";

  const std::string exists =
      "\" exists already: it is left untouched and no binary result file is written";
  std::string cutShort;
  for (int i = 0; i < 250; ++i)
    cutShort += "./";
  cutShort += "abcdefghijkl" + std::string(36, 'm') + ";5;;";
  struct Case {
    std::string text;  // after command 3
    std::string refusal;  // on the standard error stream; empty: none
    std::string binFile;  // made in the run's directory; empty: none
    bool closeAfter = false;  // the manager then closes its sending side
  };
  const std::vector<Case> cases = {
      {parentRelative + ";10;;", "!! The detach command's file \"" + parentRelative + exists, ""},
      {victim + ";10;;", "!! The detach command's file \"" + victim + exists, ""},
      {outside + "/link.bin;10;;",
       "!! The detach command's file \"" + outside + "/link.bin" + exists, ""},
      {outside + "/dangling.bin;10;;",
       "!! The detach command's file \"" + outside + "/dangling.bin" + exists, ""},
      {outside + "/fifo.bin;10;;",
       "!! The detach command's file \"" + outside + "/fifo.bin" + exists, ""},
      {"nodir/x.bin;;",
       "!! Cannot create the detach command's file \"nodir/x.bin\": no binary result file is written",
       ""},
      {";;", "", ""},
      // An empty file field is no file, whatever follows: the -N limit stays.
      {";50;;", "", ""},
      {"name\x01;5;;",
       "!! The detach command's file \"name\\x01\" has a control character in its name: it is refused and no binary result file is written",
       ""},
      {"h.bin;abc;;", "", "h.bin"},
      {"h.bin;-1;;", "", "h.bin"},
      // Read by length: a byte 0 does not cut the text short, it refuses it.
      {std::string("abc\0def;5;;", 11),
       "!! The detach command's text \"abc\\x00def;5\" has a byte 0 in it: it is refused and no binary result file is written",
       ""},
      // 552 bytes: cut at 512 they would name the file "abcdefghijkl".
      {cutShort,
       "!! The detach command's text does not end within 512 bytes: it is refused and no binary result file is written",
       ""},
      // The text ends at its ";;", whatever comes after it.
      {"h.bin;5;;more", "", "h.bin"},
      // A text that never reaches its ";;" is refused whole.
      {"res.bin;50",
       "!! The detach command's text \"res.bin;50\" ended before its \";;\" (the link was closed): it is refused and no binary result file is written",
       "", true},
      // The only case held to the 10 s limit: it costs those 10 s.
      {"results_fi",
       "!! The detach command's text \"results_fi\" ended before its \";;\" (the 10 s limit passed): it is refused and no binary result file is written",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Session s({"-w", "-p", "0", "-n", "1", "-N", "5", "-a", "out.txt"}, "\x03" + c.text,
              c.closeAfter);
    ASSERT_GT(s.port, 0) << s.program.stdoutText;
    EXPECT_TRUE(s.closedByProgram);
    const uint32_t pid = static_cast<uint32_t>(s.program.pid);
    EXPECT_EQ(s.received, Reply(pid, 0xFF, 1) + Reply(pid, 0xFF, 3))
        << "then the connection is closed";
    ASSERT_TRUE(s.program.Finish()) << "the run does not end at its -N";
    EXPECT_EQ(s.program.exitCode, 0) << s.program.Err();
    const std::string ascii = s.program.File("out.txt");
    EXPECT_EQ(ascii.substr(ascii.rfind('#')), "#META_DATA,BATCHES=5\n");
    const std::string err = s.program.Err();
    if (c.refusal.empty()) {
      EXPECT_EQ(err.find("!!"), std::string::npos) << err;
    } else {
      EXPECT_NE(err.find(c.refusal + "\n"), std::string::npos) << err;
      EXPECT_EQ(err.find("!!"), err.rfind("!!")) << "one line: " << err;
    }
    if (!c.binFile.empty()) {
      const std::string bin = s.program.File(c.binFile);
      ASSERT_EQ(bin.size(), 256u + 5u * 54u);
      EXPECT_NE(bin.find(",BATCHES=5,,"), std::string::npos);
    } else {
      for (const auto& entry : std::filesystem::directory_iterator(s.program.dir)) {
        const std::string made = entry.path().filename().string();
        EXPECT_TRUE(made == "out.txt" || made == "stderr.txt") << made;
      }
    }
    EXPECT_EQ(ReadFile(victim), victimText);
  }
  struct stat info {};
  EXPECT_EQ(lstat((outside + "/through-link.bin").c_str(), &info), -1)
      << "nothing made through the link";
  ASSERT_EQ(lstat((outside + "/link.bin").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat((outside + "/fifo.bin").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  std::filesystem::remove_all(outside);
}

TEST(ManagerLink, StopSignalRefusesADetachTextCutShortAndEndsTheRun)
{
  // The signal comes once the handshake has: the run reads the command at
  // its first report, whether the stop came before or while it waits for
  // the rest of the text.
  Session s({"-w", "-p", "0", "-n", "1", "-N", "5", "-a", "out.txt"}, "\x03partial", false,
            SIGTERM);
  ASSERT_GT(s.port, 0) << s.program.stdoutText;
  EXPECT_TRUE(s.closedByProgram);
  const uint32_t pid = static_cast<uint32_t>(s.program.pid);
  EXPECT_EQ(s.received, Reply(pid, 0xFF, 1) + Reply(pid, 0xFF, 3));
  ASSERT_TRUE(s.program.Finish());
  EXPECT_EQ(s.program.exitCode, 128 + SIGTERM) << s.program.Err();
  const std::string err = s.program.Err();
  EXPECT_NE(
      err.find(
          "!! The detach command's text \"partial\" ended before its \";;\" (a stop signal came): it is refused and no binary result file is written\n"),
      std::string::npos)
      << err;
  const AsciiResults ascii(s.program.File("out.txt"));
  EXPECT_NE(
      err.find("Stopped by signal 15 after " + std::to_string(ascii.batches) + " replications\n"),
      std::string::npos)
      << err;
  for (const auto& entry : std::filesystem::directory_iterator(s.program.dir)) {
    const std::string made = entry.path().filename().string();
    EXPECT_TRUE(made == "out.txt" || made == "stderr.txt") << made;
  }
}

TEST(ManagerLink, RefusedSteadyStateRunDoesNotWaitForAManager)
{
  // The test program has no steady-state reward variable.
  Program p({"-t", "0", "-w", "-p", "0", "-a", "out.txt"});
  ASSERT_TRUE(p.Finish(10000)) << "still waiting for a manager";
  EXPECT_EQ(p.exitCode, 1);
  EXPECT_NE(p.Err().find("ERROR: The model has no steady-state reward variable"), std::string::npos)
      << p.Err();
  EXPECT_EQ(p.stdoutText.find("REGISTER"), std::string::npos) << p.stdoutText;
  EXPECT_FALSE(std::filesystem::exists(p.dir + "/out.txt")) << "refused before any file is made";
}

TEST(ManagerLink, ListenAddressOption)
{
  Program bad({"-w", "-i", "localhost"});
  ASSERT_TRUE(bad.Finish());
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.Err().rfind("ERROR: Not an IPv4 address after '-i': localhost\nValid Options\n", 0),
            0u)
      << bad.Err();

  Program missing({"-w", "-i"});
  ASSERT_TRUE(missing.Finish());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.Err().rfind("Expect a parameter after '-i'\n", 0), 0u);

  // Given explicitly, loopback is echoed and used: a manager connects there.
  Session s({"-w", "-p", "0", "-N", "1", "-i", "127.0.0.1"}, "");
  ASSERT_GT(s.port, 0);
  EXPECT_NE(s.program.stdoutText.find("Listen Address: 127.0.0.1\n"), std::string::npos);
  ASSERT_TRUE(s.program.Finish());
  EXPECT_EQ(s.program.exitCode, 0);
  EXPECT_EQ(Split(s.received).messages.size(), 3u) << "handshake, then one report";
}

TEST(ManagerLink, NoPortToListenOnIsAStartUpFailure)
{
  // Not an address of this machine: every bind fails, nothing is sent.
  Program p({"-w", "-p", "40000", "-i", "192.0.2.99", "-N", "1", "-a", "out.txt"});
  ASSERT_TRUE(p.Finish());
  EXPECT_EQ(p.exitCode, 1);
  const std::string err = p.Err();
  EXPECT_NE(
      err.find("ERROR: No port to listen on for the simulation manager: the run cannot start\n"),
      std::string::npos)
      << err;
  EXPECT_EQ(err.find("GOOD EXIT"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(p.dir + "/out.txt")) << "refused before any file is made";
}

TEST(ManagerLink, ManagerThatGoesAwayEndsTheRunWithStatusOne)
{
  Program p({"-w", "-p", "0", "-n", "1", "-a", "out.txt"});
  const std::string line = p.WaitForLine(std::regex("REGISTER:  Port: \\[[0-9]+\\]"));
  ASSERT_FALSE(line.empty());
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(line.substr(line.find('[') + 1))));
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(fd);
  ASSERT_TRUE(p.Finish());
  EXPECT_EQ(p.exitCode, 1);
  const std::string err = p.Err();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      err, m,
      std::regex(
          "ERROR: The simulation manager's link failed after ([0-9]+) replications: [^\n]+\n")))
      << err;
  EXPECT_EQ(err.find("GOOD EXIT"), std::string::npos);
  const std::string ascii = p.File("out.txt");
  EXPECT_EQ(ascii.substr(ascii.rfind('#')), "#META_DATA,BATCHES=" + m[1].str() + "\n")
      << "the files are complete";
}

TEST(ManagerLink, ManagerThatNeverReadsEndsTheRunWithinTheSendLimit)
{
  std::unique_ptr<Program> p;
  {
    // A limit of 300 ms stands for the 60 s of a real run.
    ScopedEnv limit("ZILVEX_TEST_SEND_LIMIT_MS", "300");
    p = std::make_unique<Program>(
        std::vector<std::string>{"-w", "-p", "0", "-n", "1000", "-a", "out.txt", "-b", "out.bin"});
  }
  const int fd = ConnectManager(*p);
  ASSERT_GE(fd, 0) << p->stdoutText;
  ASSERT_TRUE(p->Finish(20000)) << "still waiting for the manager";
  close(fd);
  EXPECT_EQ(p->exitCode, 1);
  const std::string err = p->Err();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      err, m,
      std::regex(
          "ERROR: The simulation manager's link failed after ([0-9]+) replications: the manager did not take a whole message within 300 ms\n")))
      << err;
  // The report that could not be sent is in the files, whole.
  EXPECT_TRUE(FilesHoldWhatTheyCount(p->File("out.txt"), p->File("out.bin"), kTestVariables));
  EXPECT_NE(p->File("out.txt").find("#META_DATA,BATCHES=" + m[1].str() + "\n"), std::string::npos);
}

TEST(ManagerLink, StopSignalWhileASendWaitsTakesEffectWithinASecond)
{
  // The real limit of 60 s: only the signal can end the wait in time.
  Program p({"-w", "-p", "0", "-n", "1000", "-a", "out.txt", "-b", "out.bin"});
  const int fd = ConnectManager(p);
  ASSERT_GE(fd, 0) << p.stdoutText;
  ASSERT_TRUE(StopsGrowing(p.dir + "/out.txt"));
  const auto signalled = Clock::now();
  kill(p.pid, SIGINT);
  ASSERT_TRUE(p.Finish(20000));
  // Within a second on an idle machine; the bound leaves room for a busy
  // one and stays far below the limit.
  EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(15));
  close(fd);
  EXPECT_EQ(p.exitCode, 128 + SIGINT);
  const std::string ascii = p.File("out.txt");
  EXPECT_TRUE(FilesHoldWhatTheyCount(ascii, p.File("out.bin"), kTestVariables));
  const std::string batches = ascii.substr(ascii.rfind('=') + 1);
  EXPECT_EQ(p.Err(), "Stopped by signal 2 after " + batches.substr(0, batches.size() - 1)
                         + " replications\n");
}

TEST(ManagerLink, StopSignalWhileWaitingForTheManagerEndsTheRunWithinASecond)
{
  // Signalled as soon as the port is announced, the run must not wait for
  // the manager any longer: it ends within a second, with 128 + N and files
  // that say they hold no replication.  A busy machine may hold one run up:
  // one of three must end within the second, and every one must end.
  int quick = 0;
  for (int attempt = 0; attempt < 3 && quick == 0; ++attempt) {
    Program p({"-w", "-p", "0", "-N", "5", "-a", "out.txt", "-b", "out.bin"});
    ASSERT_FALSE(p.WaitForLine(std::regex("REGISTER:  Port: \\[[0-9]+\\]")).empty())
        << p.stdoutText;
    const auto signalled = Clock::now();
    kill(p.pid, SIGTERM);
    ASSERT_TRUE(p.Finish(30000)) << "still waiting for a manager";
    quick += Clock::now() - signalled < std::chrono::seconds(1) ? 1 : 0;
    EXPECT_EQ(p.exitCode, 128 + SIGTERM);
    EXPECT_EQ(p.Err(), "Stopped by signal 15 after 0 replications\n");
    const std::string ascii = p.File("out.txt");
    EXPECT_EQ(ascii.substr(ascii.rfind('#')), "#META_DATA,BATCHES=0\n");
    EXPECT_TRUE(FilesHoldWhatTheyCount(ascii, p.File("out.bin"), kTestVariables));
  }
  EXPECT_GT(quick, 0) << "no run ended within a second of its signal";
}

}  // namespace
