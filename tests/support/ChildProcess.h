#ifndef ZILVEX_TESTS_SUPPORT_CHILDPROCESS_H
#define ZILVEX_TESTS_SUPPORT_CHILDPROCESS_H

// A program started in a directory of its own, standard output and error in
// files there, for tests that signal it, limit it or close its streams.

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

class ChildProcess {
public:
  // Starts `program` with `args` in `dir`.  In the child, SIGINT, SIGTERM
  // and SIGHUP are set back to their default action (a test runner started
  // in the background may ignore them), then `prepare` runs.
  ChildProcess(
      const std::string& dir, const std::string& program, const std::vector<std::string>& args,
      const std::function<void()>& prepare = [] {});
  // Kills and reaps a program still running.
  ~ChildProcess();

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // True once the program has ended (within `ms`); `status` then holds its
  // wait status.
  bool Wait(int ms = 30000);
  // The exit code, or -1 when the program did not exit normally.
  int ExitCode() const;
  std::string File(const std::string& name) const;
  std::string Err() const { return File("stderr.txt"); }
  std::string Out() const { return File("stdout.txt"); }

  pid_t pid = -1;
  std::string dir;
  int status = -1;
};

// True once process `pid` catches `signal` with a handler of its own (within
// `ms`): a program that has set up its stop signals.
bool CatchesSignal(pid_t pid, int signal, int ms = 20000);

#endif  // ZILVEX_TESTS_SUPPORT_CHILDPROCESS_H
