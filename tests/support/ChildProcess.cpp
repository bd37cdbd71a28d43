/*
 * Starts a program in a forked child whose working directory is `dir`, with standard output and
 * error sent to files there. The parent then polls for the child's end with Wait, which stores the
 * wait status that ExitCode decodes, and reads the output files with File. The destructor kills
 * and reaps a child that Wait never saw end. CatchesSignal reads a process's caught-signal mask
 * from /proc until it shows a handler for the signal or the time runs out.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/TestText.h"

ChildProcess::ChildProcess(const std::string& directory, const std::string& program,
                           const std::vector<std::string>& args,
                           const std::function<void()>& prepare)
  : dir(directory)
{
  // The parent gets the child's pid, or -1 when fork fails, and returns at once; only the child
  // goes on to set up and exec.
  pid = fork();
  if (pid != 0) {
    return;
  }
  // 127 in the child marks a failed setup or exec, and _exit leaves the parent's atexit handlers
  // and stdio buffers alone.
  if (chdir(dir.c_str()) != 0)
    _exit(127);
  // These relative paths land in `dir` because chdir ran first.
  const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(out, 1);
  dup2(err, 2);
  close(out);
  close(err);
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    std::signal(signal, SIG_DFL);
  // `prepare` runs after the redirection and the signal reset and just before exec, so the changes
  // it makes to the process carry into the program.
  prepare();
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into `all`, which stays alive until execv has replaced the process.
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  unsetenv("SIMTEST");
  execv(program.c_str(), argv.data());
  _exit(127);
}

ChildProcess::~ChildProcess()
{
  // status -1 means Wait never reaped the child, and pid > 0 skips a failed fork; waitpid after
  // SIGKILL keeps the child from staying a zombie.
  if (pid > 0 && status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

bool ChildProcess::Wait(int ms)
{
  // This polls every 5 ms instead of blocking, so a hung child costs about `ms` plus one sleep.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    int s = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (waitpid(pid, &s, WNOHANG) == pid) {
      status = s;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

int ChildProcess::ExitCode() const
{
  // A child that calls exit(3) gives 3; one killed by a signal gives -1 because WIFEXITED is
  // false.
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ChildProcess::File(const std::string& name) const
{
  return ReadFile(dir + "/" + name);
}

bool CatchesSignal(pid_t pid, int signal, int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The SigCgt line is a hex mask in which bit n-1 is set when signal n has a handler; for SIGTERM
  // (15) that is bit 14, 0x4000.
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  // The do-while reads the file at least once, even when ms is 0.
  do {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("SigCgt:", 0) == 0) {
        // substr(7) drops "SigCgt:", and stoull skips the whitespace that follows it.
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        if ((caught >> (signal - 1)) & 1)
          return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}
