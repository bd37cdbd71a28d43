// The entry of every test executable.  Each test process gets a temporary
// directory of its own and names it in TMPDIR, which the programs it starts
// inherit: the queues' lock files of those programs, and of the mutexes the
// tests make, are then the test's own.  A run of the user stopped while it
// holds the real ones stalls no test, and tests run side by side (ctest -j)
// do not share them.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A new directory (mode 0700) below `parent`, or "" when none can be made.
std::string MakePrivateDirectory(const std::string& parent)
{
  std::string name = parent;
  while (!name.empty() && name.back() == '/')
    name.pop_back();
  name += "/zilvex-test-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) != nullptr ? std::string(buffer.data()) : std::string();
}

}  // namespace

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  // GoogleTest's TempDir reads TMPDIR too: the tests' own directories stay
  // where they were, reachable by the other user some tests run programs as.
  const char* testTmpdir = std::getenv("TEST_TMPDIR");
  if (testTmpdir == nullptr || testTmpdir[0] == '\0')
    setenv("TEST_TMPDIR", testing::TempDir().c_str(), 1);

  const char* given = std::getenv("TMPDIR");
  std::string dir;
  if (given != nullptr && given[0] == '/')
    dir = MakePrivateDirectory(given);
  if (dir.empty())
    dir = MakePrivateDirectory("/tmp");
  if (dir.empty()) {
    std::cerr << "Cannot make a temporary directory for the test: " << std::strerror(errno) << "\n";
    return 1;
  }
  setenv("TMPDIR", dir.c_str(), 1);

  const int status = RUN_ALL_TESTS();
  // Here and not at exit: a death test's child or a forked child that calls
  // exit() must leave the directory to this process.
  std::error_code error;
  std::filesystem::remove_all(dir, error);
  return status;
}
