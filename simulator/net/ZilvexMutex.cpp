#include "simulator/net/ZilvexMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "simulator/StopSignals.h"

int ZilvexMutex::_globalID = 0;

namespace {

std::string& ChosenLockDirectory()
{
  static std::string chosen;
  return chosen;
}

bool Ours(const struct stat& info)
{
  return info.st_uid == ::getuid();
}

// Makes the lock directory when missing and opens it.  It is accepted only
// when it is a real directory (not a link) owned by this user and closed to
// everyone else: another user must not be able to plant or hold our lock
// files.  Its mode is set to 0700 whatever the umask: under umask 0222 a new
// directory would be 0500, where no lock file can be made, and a directory
// an earlier run left so is mended.
int OpenLockDirectory(const std::string& dir)
{
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return -1;
  }
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(dir.c_str(), flags);
  struct stat info {};
  if (fd < 0 && errno == EACCES) {
    // Left without the owner's read bit.  Its mode is set through a handle
    // on the directory itself, never by its name: under a $TMPDIR that
    // others may write, the name could be swapped for a link between the
    // check and the change.
    const int handle = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) {
      return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    if (::fstat(handle, &info) == 0 && Ours(info) && (info.st_mode & 0077) == 0
        && ::chmod(self.c_str(), 0700) == 0) {
      fd = ::openat(handle, ".", flags);
    }
    ::close(handle);
  }
  if (fd < 0) {
    return -1;
  }
  if (::fstat(fd, &info) != 0 || !Ours(info) || (info.st_mode & 0077) != 0
      || ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Opens (or makes) the lock file `name` in the open directory `dir`, with
// mode 0600 whatever the umask or the mode an earlier run left it with.
int OpenLockFileIn(int dir, const char* name)
{
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(dir, name, flags, 0600);
  if (fd < 0 && errno == EACCES) {
    struct stat info {};
    if (::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) && Ours(info)
        && ::fchmodat(dir, name, 0600, 0) == 0) {
      fd = ::openat(dir, name, flags, 0600);
    } else {
      errno = EACCES;
    }
  }
  if (fd < 0) {
    return -1;
  }
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode) || !Ours(info)) {
    error = EPERM;
  } else if ((info.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int OpenLockFile(const char* name)
{
  const std::string dir = ZilvexMutex::LockDirectory();
  const int dirFd = OpenLockDirectory(dir);
  if (dirFd < 0) {
    std::cerr << "!! ZilvexMutex: lock directory " << dir
              << " is not a private directory of this user; " << name
              << " guards this process only\n";
    return -1;
  }
  const int fd = OpenLockFileIn(dirFd, name);
  const int error = errno;
  ::close(dirFd);
  if (fd < 0) {
    std::cerr << "!! ZilvexMutex: cannot open lock file " << dir << "/" << name << " (errno "
              << error << "); " << name << " guards this process only\n";
  }
  return fd;
}

// 0 when the lock file was locked, else the error (EWOULDBLOCK: another
// process holds it).
int TryLockFile(int fd)
{
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

std::string ZilvexMutex::LockDirectory()
{
  if (!ChosenLockDirectory().empty()) {
    return ChosenLockDirectory();
  }
  // Under $TMPDIR when it names an absolute path, as other Unix tools do;
  // a relative one would depend on the directory the run starts in.
  std::string base = "/tmp";
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && tmpdir[0] == '/') {
    base = tmpdir;
    while (!base.empty() && base.back() == '/') {
      base.pop_back();
    }
  }
  return base + "/zilvex-locks-" + std::to_string(static_cast<unsigned long>(::getuid()));
}

void ZilvexMutex::SetLockDirectory(const std::string& dir)
{
  ChosenLockDirectory() = dir;
}

ZilvexMutex::ZilvexMutex() : handle(-1)
{
  ++_globalID;
  std::snprintf(name, sizeof(name), "mutex%d", _globalID);
  handle = OpenLockFile(name);
}

ZilvexMutex::~ZilvexMutex()
{
  // The lock file stays: another process may be using it.
  if (handle >= 0) {
    ::close(handle);
  }
}

void ZilvexMutex::Get()
{
  local.lock();
  fileLocked = handle >= 0 && LockFile();
}

void ZilvexMutex::Release()
{
  if (fileLocked) {
    ::flock(handle, LOCK_UN);
    fileLocked = false;
  }
  local.unlock();
}

// Called under `local`.  True when the lock file was taken.
bool ZilvexMutex::LockFile()
{
  int error = TryLockFile(handle);
  if (error == 0) {
    holderStalled = false;
    return true;
  }
  if (error != EWOULDBLOCK || holderStalled) {
    return false;
  }
  // Another process holds it, normally for the few instructions of a queue
  // operation: try again for a moment.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
  while (StopSignals::Received() == 0 && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    error = TryLockFile(handle);
    if (error == 0) {
      return true;
    }
    if (error != EWOULDBLOCK) {
      return false;
    }
  }
  holderStalled = true;
  return false;
}
