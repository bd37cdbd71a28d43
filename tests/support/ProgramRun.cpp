/*
 * Runs a program through the shell in a fresh temporary directory, with its standard output and
 * error in files there. It returns the exit code, both outputs and the directory; the directory is
 * removed when the last copy of the result goes away.
 */
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "tests/support/TestText.h"

std::string MakeTempDir(const std::string& prefix)
{
  // mkdtemp overwrites the trailing six X's in place, so the template needs a writable
  // NUL-terminated buffer.
  std::string tmpl = ::testing::TempDir() + prefix + "XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    throw std::runtime_error("cannot create a directory " + tmpl + ": " + std::strerror(errno));
  }
  return buf.data();
}

std::string ShellQuote(const std::string& s)
{
  // Single quotes keep every character literal; an embedded quote closes the quoting, adds an
  // escaped quote and reopens it, so it's becomes 'it'\''s'.
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

std::string RunResult::File(const std::string& name) const
{
  return ReadFile(dir + "/" + name);
}

RunResult RunProgramIn(const std::string& dirPrefix, const std::string& program,
                       const std::vector<std::string>& args, const std::string& env)
{
  RunResult r;
  r.dir = MakeTempDir(dirPrefix);
  const std::string dir = r.dir;
  // A null shared_ptr with a deleter still calls the deleter when the last copy dies; the lambda
  // holds its own copy of the path.
  r.cleanup = std::shared_ptr<void>(nullptr, [dir](void*) { std::filesystem::remove_all(dir); });
  // `env` goes in unquoted so that it can be several words.
  std::string cmd = "cd " + ShellQuote(r.dir) + " && " + env + " " + ShellQuote(program);
  for (const std::string& a : args)
    cmd += " " + ShellQuote(a);
  cmd += " > stdout.txt 2> stderr.txt";
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status; a program ended by a signal gives -1.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = r.File("stdout.txt");
  r.err = r.File("stderr.txt");
  return r;
}
