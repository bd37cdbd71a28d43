#ifndef ZILVEX_TESTS_SUPPORT_PROGRAMRUN_H
#define ZILVEX_TESTS_SUPPORT_PROGRAMRUN_H

// Running a program as a subprocess in a fresh directory, with its standard
// output and error caught in files there.

#include <memory>
#include <string>
#include <vector>

// A new directory below the test's temporary directory, named `prefix`
// and six random characters.
std::string MakeTempDir(const std::string& prefix);

// `s` as one word for the shell.
std::string ShellQuote(const std::string& s);

struct RunResult {
  int code = -1;  // exit code; -1 when the program did not exit normally
  std::string out;
  std::string err;
  std::string dir;
  std::shared_ptr<void> cleanup;  // removes the run's directory with the last copy
  std::string File(const std::string& name) const;
};

// Runs `program` with `args` in a new directory named after `dirPrefix`;
// `env` (e.g. "env -u SIMTEST") is put before the command.
RunResult RunProgramIn(const std::string& dirPrefix, const std::string& program,
                       const std::vector<std::string>& args, const std::string& env);

#endif  // ZILVEX_TESTS_SUPPORT_PROGRAMRUN_H
