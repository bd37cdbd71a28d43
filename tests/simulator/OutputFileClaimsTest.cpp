// Claims of output files: nothing is emptied before Empty, the streams
// write through the claimed descriptors, and a file that another run
// removes between the open and the lock is claimed afresh.

#include "simulator/OutputFileClaims.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestText.h"

namespace {

void WriteText(const std::string& path, const std::string& text)
{
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// Whether a run could lock the file `path` leads to now.
bool Lockable(const std::string& path)
{
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0)
    close(fd);
  return free;
}

class Claims : public testing::Test {
protected:
  // What happens between a claim's open and its lock.
  static inline std::function<void()> betweenOpenAndLock;

  void SetUp() override
  {
    OutputFileClaims::beforeLock = [](const std::string&) {
      if (betweenOpenAndLock)
        betweenOpenAndLock();
    };
  }
  void TearDown() override
  {
    OutputFileClaims::beforeLock = nullptr;
    betweenOpenAndLock = nullptr;
    std::filesystem::remove_all(dir);
  }

  std::unique_ptr<OutputFile> Claim(OutputFileClaims& claims, const std::string& name)
  {
    return claims.Stream(claims.Claim("ASCII result file", name, false, "-a results.txt"));
  }

  std::string dir = MakeTempDir("engine_claims_");
  std::string x = dir + "/x.txt";
};

TEST_F(Claims, FileRemovedByTheRunThatMadeItIsClaimedAfresh)
{
  // Run A made x.txt and is refused: it removes the file, then lets it go,
  // holding the lock all the while.  B opened x.txt just before.
  for (const bool aLetGo : {true, false}) {
    SCOPED_TRACE(aLetGo ? "A has let go before B locks" : "A still holds the removed file");
    OutputFileClaims runA;
    std::unique_ptr<OutputFile> streamA = Claim(runA, x);
    bool done = false;  // B's second open finds the name free
    betweenOpenAndLock = [&] {
      if (std::exchange(done, true))
        return;
      if (aLetGo) {
        runA.Release();
        streamA.reset();
      } else {
        ASSERT_EQ(unlink(x.c_str()), 0);
      }
    };
    OutputFileClaims runB;
    std::unique_ptr<OutputFile> streamB = Claim(runB, x);
    betweenOpenAndLock = nullptr;
    runA.Release();
    streamA.reset();
    runB.Keep();
    *streamB << "B's results\n";
    streamB->flush();
    EXPECT_EQ(ReadFile(x), "B's results\n") << "B writes the file the name leads to";
    EXPECT_FALSE(Lockable(x)) << "and holds its lock";
    streamB.reset();
    runB.Release();
    EXPECT_EQ(ReadFile(x), "B's results\n");
    std::filesystem::remove(x);
  }
}

TEST_F(Claims, NameReplacedAtEveryOpenIsGivenUp)
{
  WriteText(x, "first\n");
  int replacements = 0;
  betweenOpenAndLock = [&] {
    ++replacements;
    ASSERT_EQ(unlink(x.c_str()), 0);
    WriteText(x, "replaced\n");
  };
  OutputFileClaims claims;
  try {
    Claim(claims, x);
    FAIL() << "claimed a file that no name leads to";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "ERROR: Cannot claim the ASCII result file " + x
                                         + ": it was removed or replaced every time it was opened");
  }
  EXPECT_EQ(replacements, 8);
  EXPECT_EQ(ReadFile(x), "replaced\n");
}

TEST_F(Claims, ExistingFileIsEmptiedOnlyByEmptyAndWrittenThroughItsClaim)
{
  WriteText(x, "earlier results\n");
  OutputFileClaims claims;
  std::unique_ptr<OutputFile> stream = Claim(claims, x);
  EXPECT_EQ(ReadFile(x), "earlier results\n");
  // The name now leads to another file; the claimed one keeps a name of its
  // own to be read by.
  ASSERT_EQ(link(x.c_str(), (dir + "/claimed").c_str()), 0);
  WriteText(dir + "/other", "other\n");
  ASSERT_EQ(rename((dir + "/other").c_str(), x.c_str()), 0);
  claims.Empty();
  *stream << "new\n";
  stream->flush();
  EXPECT_EQ(ReadFile(dir + "/claimed"), "new\n");
  EXPECT_EQ(ReadFile(x), "other\n");
}

TEST_F(Claims, FifoIsWrittenThroughTheDescriptorThatWasChecked)
{
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  OutputFileClaims claims;
  std::unique_ptr<OutputFile> stream = Claim(claims, fifo);
  claims.Empty();
  *stream << "through the fifo\n";
  stream->flush();
  char text[64] = {};
  EXPECT_EQ(read(reader, text, sizeof(text) - 1), 17);
  EXPECT_STREQ(text, "through the fifo\n");
  close(reader);
}

}  // namespace
