// The test program's outputs as a user may name them: refusals after some
// outputs were opened leave every existing file as it was and print one
// ERROR line, a umask without owner write, outputs that are the program's
// own standard streams, and a stop signal while an output is waited for.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ResultFilesCheck.h"
#include "tests/support/TestText.h"

namespace {

// The test model's reward variables.
constexpr int kTestVariables = 3;

// A run's exit status when the child could not take the other user.
constexpr int kCannotChangeUser = 77;

struct TempDir {
  std::string path = MakeTempDir("engine_output_files_");
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void WriteText(const std::string& path, const std::string& text)
{
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr) << path;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

int ErrorLines(const std::string& err)
{
  int count = 0;
  for (const std::string& line : Lines(err))
    count += line.rfind("ERROR", 0) == 0 ? 1 : 0;
  return count;
}

TEST(OutputRefusal, DescriptorsRunningOutLeaveEveryFileAsItWas)
{
  // Too few descriptors for the four outputs, at several points of their
  // claims: the last outputs cannot be opened after the first were.
  const std::vector<std::string> outputs = {"out.txt", "out.bin", "t.txt", "t.xml"};
  for (const rlim_t limit : {rlim_t{8}, rlim_t{10}, rlim_t{12}}) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE("ulimit -n " + std::to_string(limit) + (existing ? ", existing" : ", new"));
      TempDir dir;
      if (existing) {
        for (const std::string& name : outputs)
          WriteText(dir / name, "earlier " + name + "\n");
      }
      ChildProcess child(
          dir.path, ENGINE_TEST_SIM,
          {"-N", "3", "-n", "2", "-a", "out.txt", "-b", "out.bin", "-m", "-x", "-f", "t"}, [limit] {
            const rlimit files{limit, limit};
            setrlimit(RLIMIT_NOFILE, &files);
          });
      ASSERT_TRUE(child.Wait());
      EXPECT_EQ(child.ExitCode(), 1);
      EXPECT_EQ(ErrorLines(child.Err()), 1) << child.Err();
      EXPECT_NE(child.Err().find(": Too many open files\n"), std::string::npos) << child.Err();
      EXPECT_EQ(child.Out().find("Preparing to run"), std::string::npos);
      for (const std::string& name : outputs) {
        if (existing)
          EXPECT_EQ(child.File(name), "earlier " + name + "\n") << name;
        else
          EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
      }
    }
  }
}

// Runs the test program in `dir` as a user other than root: as `nobody`
// when the test runs as root, else as the test's own user.  `umaskBits`
// is the run's umask.  The test's TMPDIR is closed to nobody: that user's
// run gets one of its own in `dir`, which must be open to it.
struct RunAsUser : ChildProcess {
  RunAsUser(const std::string& dir, const std::vector<std::string>& args, mode_t umaskBits)
    : ChildProcess(dir, ENGINE_TEST_SIM, args, [dir, umaskBits] {
        // The queues' lock directory is made under the usual umask: how it
        // fares under this one is not what is tested here.
        umask(077);
        if (geteuid() == 0) {
          const passwd* nobody = getpwnam("nobody");
          if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0
              || setuid(nobody->pw_uid) != 0)
            _exit(kCannotChangeUser);
          const std::string tmp = dir + "/tmp";
          mkdir(tmp.c_str(), 0700);
          setenv("TMPDIR", tmp.c_str(), 1);
        }
        mkdir((std::string(std::getenv("TMPDIR")) + "/zilvex-locks-" + std::to_string(getuid()))
                  .c_str(),
              0700);
        umask(umaskBits);
      })
  {
  }
};

TEST(OutputUser, RunUnderAUmaskWithoutOwnerWriteWritesEveryFile)
{
  TempDir dir;
  ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
  RunAsUser child(
      dir.path, {"-N", "5", "-n", "2", "-a", "r.txt", "-b", "r.bin", "-m", "-x", "-f", "tr"}, 0222);
  ASSERT_TRUE(child.Wait());
  if (child.ExitCode() == kCannotChangeUser)
    GTEST_SKIP() << "running as root, and the user nobody cannot be taken";
  ASSERT_EQ(child.ExitCode(), 0) << child.Err();
  EXPECT_TRUE(FilesHoldWhatTheyCount(child.File("r.txt"), child.File("r.bin"), kTestVariables));
  EXPECT_NE(child.File("r.txt").find("#META_DATA,BATCHES=5\n"), std::string::npos);
  for (const char* name : {"r.txt", "r.bin", "tr.txt", "tr.xml"}) {
    struct stat info {};
    ASSERT_EQ(stat((dir / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0444u) << name;
    EXPECT_GT(info.st_size, 0) << name;
  }
}

TEST(OutputUser, PermissionRefusedForTheLastOutputLeavesTheOthersAsTheyWere)
{
  TempDir dir;
  ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
  for (const char* name : {"r.txt", "r.bin"}) {
    WriteText(dir / name, std::string("earlier ") + name + "\n");
    ASSERT_EQ(chmod((dir / name).c_str(), 0666), 0);
  }
  WriteText(dir / "ro.txt", "not the run's\n");
  ASSERT_EQ(chmod((dir / "ro.txt").c_str(), 0444), 0);
  RunAsUser child(dir.path, {"-N", "3", "-a", "r.txt", "-b", "r.bin", "-m", "-f", "ro"}, 022);
  ASSERT_TRUE(child.Wait());
  if (child.ExitCode() == kCannotChangeUser)
    GTEST_SKIP() << "running as root, and the user nobody cannot be taken";
  EXPECT_EQ(child.ExitCode(), 1);
  EXPECT_EQ(child.Err(), "ERROR: Cannot create the trace file ro.txt: Permission denied\n");
  EXPECT_EQ(child.File("r.txt"), "earlier r.txt\n");
  EXPECT_EQ(child.File("r.bin"), "earlier r.bin\n");
  EXPECT_EQ(child.File("ro.txt"), "not the run's\n");
}

TEST(OutputStandardStreams, OutputOnTheProgramsOwnStreamIsRefused)
{
  struct Case {
    std::vector<std::string> args;
    std::string message;  // "" when the run is accepted
  };
  const std::string suggestion =
      ", where it prints its messages: they would be mixed into the results. Name a file of its own, for example ";
  const std::vector<Case> cases = {
      {{"-a", "/dev/stdout"},
       "ERROR: The ASCII result file /dev/stdout is the program's standard output" + suggestion
           + "-a results.txt\n"},
      {{"-a", "/dev/stderr"},
       "ERROR: The ASCII result file /dev/stderr is the program's standard error stream"
           + suggestion + "-a results.txt\n"},
      {{"-b", "/dev/stdout"},
       "ERROR: The binary result file /dev/stdout is the program's standard output" + suggestion
           + "-b results.bin\n"},
      // The same file under its own name.
      {{"-a", "stdout.txt"},
       "ERROR: The ASCII result file stdout.txt is the program's standard output" + suggestion
           + "-a results.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    TempDir dir;
    std::vector<std::string> args = {"-N", "3", "-n", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildProcess child(dir.path, ENGINE_TEST_SIM, args);  // stdout.txt and stderr.txt
    ASSERT_TRUE(child.Wait());
    EXPECT_EQ(child.ExitCode(), 1);
    EXPECT_EQ(child.Err(), c.message);
    EXPECT_EQ(child.Out().find("ZILVEX_SIM"), std::string::npos) << child.Out();
  }
}

TEST(OutputStandardStreams, PipeIsRefusedAndADeviceMayBeShared)
{
  TempDir dir;
  const std::string program = ShellQuote(ENGINE_TEST_SIM);
  // The program's status is taken inside the pipeline.
  const std::string command = "cd " + ShellQuote(dir.path) + " && { " + program
                              + " -N 3 -a /dev/stdout 2> err; echo $? > status; } | cat > out";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(dir / "status"), "1\n");
  EXPECT_EQ(
      ReadFile(dir / "err")
          .rfind("ERROR: The ASCII result file /dev/stdout is the program's standard output", 0),
      0u)
      << ReadFile(dir / "err");
  EXPECT_EQ(ErrorLines(ReadFile(dir / "err")), 1);

  // /dev/null as the standard output and as the ASCII result file: harmless.
  ChildProcess shared(dir.path, ENGINE_TEST_SIM, {"-N", "3", "-a", "/dev/null", "-m", "-f", "tr"},
                      [] {
                        const int null = open("/dev/null", O_WRONLY);
                        dup2(null, 1);
                        close(null);
                      });
  ASSERT_TRUE(shared.Wait());
  EXPECT_EQ(shared.ExitCode(), 0) << shared.Err();
}

TEST(OutputStandardStreams, StandardInputIsRefusedAndWhatItReadsIsKept)
{
  const std::string refusal =
      " is the program's standard input: the results would replace what it reads. Name a file of its own, for example ";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-a", "/dev/stdin"},
       "ERROR: The ASCII result file /dev/stdin" + refusal + "-a results.txt\n"},
      {{"-b", "/dev/stdin"},
       "ERROR: The binary result file /dev/stdin" + refusal + "-b results.bin\n"},
      // The same file under its own name.
      {{"-a", "in.txt"}, "ERROR: The ASCII result file in.txt" + refusal + "-a results.txt\n"},
  };
  for (const auto& [options, message] : cases) {
    SCOPED_TRACE(options[0] + " " + options[1]);
    TempDir dir;
    WriteText(dir / "in.txt", "what the run reads\n");
    std::vector<std::string> args = {"-N", "2"};
    args.insert(args.end(), options.begin(), options.end());
    ChildProcess child(dir.path, ENGINE_TEST_SIM, args, [] {
      const int in = open("in.txt", O_RDONLY);
      dup2(in, 0);
      close(in);
    });
    ASSERT_TRUE(child.Wait());
    EXPECT_EQ(child.ExitCode(), 1);
    EXPECT_EQ(child.Err(), message);
    EXPECT_EQ(child.File("in.txt"), "what the run reads\n");
  }
}

// A run that waits for its trace FIFO's reader at start-up ends within a
// second of a stop signal, with 128 + N and the stop line; the existing
// result file it had opened is as it was, and the new one it had made is
// gone.  A busy machine may hold one run up: one of three must end within
// the second, and every one must end.
TEST(StartUpWait, StopSignalWhileAFifoWaitsForItsReaderEndsTheRun)
{
  using Clock = std::chrono::steady_clock;
  int quick = 0;
  for (int attempt = 0; attempt < 3 && quick == 0; ++attempt) {
    TempDir dir;
    WriteText(dir / "keep.bin", "earlier results\n");
    ASSERT_EQ(mkfifo((dir / "tr.txt").c_str(), 0600), 0);
    ChildProcess child(dir.path, ENGINE_TEST_SIM,
                       {"-N", "5", "-a", "new.txt", "-b", "keep.bin", "-m", "-f", "tr"});
    ASSERT_TRUE(CatchesSignal(child.pid, SIGTERM));
    const Clock::time_point signalled = Clock::now();
    kill(child.pid, SIGTERM);
    if (!child.Wait(20000)) {
      // Lets the run go on, to end it.
      const int reader = open((dir / "tr.txt").c_str(), O_RDONLY | O_NONBLOCK);
      child.Wait(20000);
      close(reader);
      FAIL() << "the run still waited for the FIFO's reader after the signal";
    }
    quick += Clock::now() - signalled < std::chrono::seconds(1) ? 1 : 0;
    EXPECT_EQ(child.ExitCode(), 128 + SIGTERM);
    EXPECT_EQ(child.Err(), "Stopped by signal 15 after 0 replications\n");
    EXPECT_EQ(child.Out().find("Preparing to run"), std::string::npos) << child.Out();
    EXPECT_EQ(child.File("keep.bin"), "earlier results\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
  }
  EXPECT_GT(quick, 0) << "no run ended within a second of its signal";
}

}  // namespace
