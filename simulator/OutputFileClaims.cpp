#include "simulator/OutputFileClaims.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// The file a symbolic link leads to, every link on the way resolved; "" when
// it cannot be told.
std::string LinkTarget(const std::string& name)
{
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (resolved == nullptr) {
    return std::string();
  }
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// The path that opens the very file behind `fd`, whatever its name leads
// to by then.
std::string DescriptorPath(int fd)
{
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

OutputFileClaims::~OutputFileClaims()
{
  Release();
}

void OutputFileClaims::Refuse(const std::string& message)
{
  Release();
  throw std::runtime_error(message);
}

std::string OutputFileClaims::Claim(const std::string& kind, const std::string& name,
                                    bool regularOnly)
{
  const std::string what = "the " + kind + " " + name;
  Entry entry;
  entry.kind = kind;
  entry.name = name;

  struct stat info {};
  const bool existed = ::stat(name.c_str(), &info) == 0;
  // A symbolic link is the user's: what is made through it is the file it
  // leads to, and only that file is removed again.
  struct stat linkInfo {};
  const bool isLink = ::lstat(name.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
  if (existed && !S_ISREG(info.st_mode)) {
    if (regularOnly) {
      Refuse("ERROR: The " + kind + " " + name
             + " must be a regular file: its header is rewritten after every report");
    }
    // Not opened here (a FIFO would wait for its reader), but what cannot
    // be opened for writing at all is refused before anything is emptied.
    if (S_ISDIR(info.st_mode) || ::access(name.c_str(), W_OK) != 0) {
      Refuse("ERROR: Cannot create " + what);
    }
    // A device such as /dev/null may serve several outputs at once; a FIFO
    // or a socket may not.
    entry.identified = !S_ISCHR(info.st_mode);
    entry.device = info.st_dev;
    entry.inode = info.st_ino;
  } else {
    // Opened without O_TRUNC: a file another run is writing must not be
    // emptied before the lock says whose it is.  O_EXCL tells for certain
    // that the file is made here; it never follows a symbolic link, so a
    // link is opened again through it, and counts as made here only when
    // it led nowhere before.
    entry.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    entry.created = entry.fd >= 0;
    if (entry.fd < 0) {
      entry.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
      entry.created = entry.fd >= 0 && isLink && !existed;
    }
    if (entry.fd < 0) {
      Refuse("ERROR: Cannot create " + what);
    }
    if (::fstat(entry.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(entry.fd);
      Refuse(regularOnly
                 ? "ERROR: The " + kind + " " + name
                       + " must be a regular file: its header is rewritten after every report"
                 : "ERROR: Cannot create " + what);
    }
    entry.identified = true;
    entry.device = info.st_dev;
    entry.inode = info.st_ino;
    if (entry.created) {
      entry.removePath = isLink ? LinkTarget(name) : name;
    }
  }

  for (const Entry& other : entries) {
    if (entry.identified && other.identified && other.device == entry.device
        && other.inode == entry.inode) {
      if (entry.fd >= 0) {
        ::close(entry.fd);
      }
      Refuse("ERROR: The " + kind + " " + name + " is the same file as the " + other.kind + " "
             + other.name);
    }
  }

  if (entry.fd >= 0 && ::flock(entry.fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    // Only this claim's own descriptor goes; the file belongs to the
    // other run and stays as it is.
    ::close(entry.fd);
    if (code == EWOULDBLOCK) {
      Refuse("ERROR: The " + kind + " " + name + " is being written by another run");
    }
    Refuse("ERROR: Cannot lock " + what + ": " + std::strerror(code));
  }
  entries.push_back(entry);
  if (entry.fd < 0) {
    return name;
  }
  return DescriptorPath(entry.fd);
}

std::string OutputFileClaims::ClaimNew(const std::string& kind, const std::string& name)
{
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    return std::string();
  }
  struct stat info {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &info) != 0) {
    // A run that opened the new file in the meantime keeps it.
    const int code = errno;
    ::close(fd);
    errno = code;
    return std::string();
  }
  Entry entry;
  entry.kind = kind;
  entry.name = name;
  entry.fd = fd;
  entry.identified = true;
  entry.device = info.st_dev;
  entry.inode = info.st_ino;
  entries.push_back(entry);
  return DescriptorPath(fd);
}

void OutputFileClaims::Release()
{
  for (Entry& entry : entries) {
    if (entry.fd < 0) {
      continue;
    }
    if (!kept && entry.created && !entry.removePath.empty()) {
      // Only while the path still leads to the file made here, and never
      // a link of the user's.
      struct stat info {};
      if (::lstat(entry.removePath.c_str(), &info) == 0 && S_ISREG(info.st_mode)
          && info.st_dev == entry.device && info.st_ino == entry.inode) {
        ::unlink(entry.removePath.c_str());
      }
    }
    ::close(entry.fd);
    entry.fd = -1;
  }
  entries.clear();
}
