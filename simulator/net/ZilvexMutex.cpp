#include "simulator/net/ZilvexMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

int ZilvexMutex::_globalID = 0;

std::string ZilvexMutex::LockDirectory()
{
  return "/tmp/zilvex-locks-" + std::to_string(static_cast<unsigned long>(::getuid()));
}

namespace {

// Makes the lock directory when missing and accepts it only when it is a
// real directory (not a link) owned by this user and closed to everyone
// else: another user must not be able to plant or hold our lock files.
bool PrepareLockDirectory(const std::string& dir)
{
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return false;
  }
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0) {
    return false;
  }
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

int OpenLockFile(const char* name)
{
  const std::string dir = ZilvexMutex::LockDirectory();
  if (!PrepareLockDirectory(dir)) {
    std::cerr << "!! ZilvexMutex: lock directory " << dir
              << " is not a private directory of this user; " << name
              << " guards this process only\n";
    return -1;
  }
  const std::string path = dir + "/" + name;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::cerr << "!! ZilvexMutex: cannot open lock file " << path << " (errno " << errno << "); "
              << name << " guards this process only\n";
  }
  return fd;
}

}  // namespace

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
  if (handle >= 0) {
    while (::flock(handle, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

void ZilvexMutex::Release()
{
  if (handle >= 0) {
    ::flock(handle, LOCK_UN);
  }
  local.unlock();
}
