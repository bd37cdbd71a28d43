// The stream that writes through one descriptor: what reaches the file, and
// the errno kept from the call that failed.

#include "simulator/OutputFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestText.h"

namespace {

TEST(OutputFile, WritesOfEverySizeArriveInOrderAndSeeksRewriteInPlace)
{
  const std::string dir = MakeTempDir("engine_output_file_");
  const std::string path = dir + "/f";
  std::string expected;
  {
    OutputFile file(path.c_str());
    ASSERT_TRUE(file.is_open());
    // Around the buffer's size: held back, filling it exactly, passing it.
    for (const std::streamsize size : {1, 100, 8191, 1, 8192, 20000, 3}) {
      const std::string piece(static_cast<size_t>(size), static_cast<char>('a' + size % 26));
      file.write(piece.data(), size);
      expected += piece;
    }
    file << 42 << '\n';
    expected += "42\n";
    // The first four bytes are rewritten after more than 36000 bytes went through the buffer, and
    // expected replaces rather than inserts, so a seek that appended or lost pending bytes would
    // fail the final comparison.
    file.seekp(0, std::ios::beg);
    file.write("HEAD", 4);
    file.seekp(0, std::ios::end);
    file << "end";
    expected.replace(0, 4, "HEAD");
    expected += "end";
    // fail() staying false after close means the last pending bytes were written without error.
    file.close();
    EXPECT_FALSE(file.fail());
    EXPECT_FALSE(file.is_open());
  }
  EXPECT_EQ(ReadFile(path), expected);
  std::filesystem::remove_all(dir);
}

TEST(OutputFile, FailuresKeepTheErrnoOfTheCallThatFailed)
{
  // /dev/full opens normally but rejects every write with ENOSPC; the flush pushes the buffered
  // "lost" out so the failure is seen.
  OutputFile full(open("/dev/full", O_WRONLY | O_CLOEXEC));
  full << "lost";
  full.flush();
  EXPECT_TRUE(full.fail());
  EXPECT_EQ(full.error(), ENOSPC);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  OutputFile pipeEnd(ends[1]);
  // Seeking on a pipe fails with ESPIPE, and error() keeps that errno.
  pipeEnd.seekp(0, std::ios::beg);
  EXPECT_TRUE(pipeEnd.fail());
  EXPECT_EQ(pipeEnd.error(), ESPIPE);
  close(ends[0]);

  // Opening fails here, so the stream is never open and error() reports the open's ENOENT.
  OutputFile missing("/no-such-directory/f");
  EXPECT_FALSE(missing.is_open());
  EXPECT_TRUE(missing.fail());
  EXPECT_EQ(missing.error(), ENOENT);
}

}  // namespace
