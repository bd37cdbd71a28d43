#include "simulator/OutputFileClaims.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "simulator/StopSignals.h"

void (*OutputFileClaims::beforeLock)(const std::string& name) = nullptr;
void (*OutputFileClaims::whileLockHeld)(const std::string& name) = nullptr;
void (*OutputFileClaims::whileReaderAwaited)(const std::string& name) = nullptr;
bool OutputFileClaims::makeFilesLocked = true;

namespace {

// A name that leads elsewhere after every one of these many opens is given
// up: something keeps replacing it.
constexpr int ClaimAttempts = 8;

// A run that holds a file only on its way to a refusal lets go within
// moments; one that holds it longer is writing it.  The lock is tried again
// this often, for this long.
constexpr int LockRetryMs = 10;
constexpr int LockWaitMs = 500;
// How often the wait for a FIFO's reader looks again.
constexpr int ReaderPollMs = 10;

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

// Makes `name` a new regular file that is locked before it appears at its
// name, so that no other run can open, lock and write it first: an unnamed
// file in the name's directory, locked, then linked to the name, which
// fails as O_EXCL does when the name exists, a symbolic link included.  -1
// when that cannot be done (the name exists, the file system makes no
// unnamed files, ...): the caller then makes the file the plain way.
int MakeLockedFile(const std::string& name)
{
  const size_t slash = name.rfind('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") {
    return -1;
  }
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : name.substr(0, slash);
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    return -1;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0
      || ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string Reason(int code)
{
  return std::strerror(code);
}

// The standard stream (0, 1 or 2) that is the file or pipe `info`
// describes; -1 when none is.
int StandardStreamOf(const struct stat& info)
{
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && stream.st_dev == info.st_dev && stream.st_ino == info.st_ino) {
      return fd;
    }
  }
  return -1;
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

void OutputFileClaims::CannotCreate(const Entry& entry, int code)
{
  Refuse("ERROR: Cannot create the " + entry.kind + " " + entry.name + ": " + Reason(code));
}

bool OutputFileClaims::Moved(const Entry& entry)
{
  struct stat own {};
  struct stat named {};
  if (::fstat(entry.fd, &own) != 0 || own.st_nlink == 0) {
    return true;
  }
  return ::stat(entry.name.c_str(), &named) != 0 || named.st_dev != own.st_dev
         || named.st_ino != own.st_ino;
}

int OutputFileClaims::Claim(const std::string& kind, const std::string& name, bool regularOnly,
                            const std::string& example)
{
  for (int attempt = 1;; ++attempt) {
    entries.push_back(Entry{});
    Entry& entry = entries.back();
    entry.kind = kind;
    entry.name = name;
    if (TryClaim(entry, regularOnly, example) == Attempt::Claimed) {
      // The claim keeps its own descriptor, and with it the lock, until the
      // claims are released; the stream may be closed before.
      entry.streamFd = ::fcntl(entry.fd, F_DUPFD_CLOEXEC, 0);
      if (entry.streamFd < 0) {
        CannotCreate(entry, errno);
      }
      return static_cast<int>(entries.size()) - 1;
    }
    // Another run let the file go, and removed it, between the open and the
    // lock: the name is claimed afresh.
    Drop(entry);
    entries.pop_back();
    if (attempt == ClaimAttempts) {
      Refuse("ERROR: Cannot claim the " + kind + " " + name
             + ": it was removed or replaced every time it was opened");
    }
  }
}

OutputFileClaims::Attempt OutputFileClaims::TryClaim(Entry& entry, bool regularOnly,
                                                     const std::string& example)
{
  const std::string& kind = entry.kind;
  const std::string& name = entry.name;
  const std::string notRegular =
      "ERROR: The " + kind + " " + name
      + " must be a regular file: its header is rewritten after every report";

  struct stat info {};
  const bool existed = ::stat(name.c_str(), &info) == 0;
  // A symbolic link is the user's: what is made through it is the file it
  // leads to, and only that file is removed again.
  struct stat linkInfo {};
  const bool isLink = ::lstat(name.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
  if (existed && !S_ISREG(info.st_mode) && regularOnly) {
    Refuse(notRegular);  // not opened: a FIFO would wait for its reader
  }

  // Opened without O_TRUNC: a file another run is writing must not be
  // emptied before the lock says whose it is, nor any file before every
  // output is open.  A free name is made, locked before it appears where the
  // file system allows, else with O_EXCL: either tells for certain that the
  // file is made here.  A name that exists is opened as it is and never
  // made, even should it go away meanwhile: a FIFO must not be replaced by
  // a new file that takes the results.  Only a symbolic link that leads
  // nowhere has its file made through it, and that file counts as made
  // here.  Opened without blocking: what must be a regular file does not
  // wait, should a FIFO have taken the name meanwhile, and a FIFO named for
  // another output waits for its reader in a wait that a stop signal ends.
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  entry.fd = -1;
  if (!existed) {
    entry.fd = makeFilesLocked ? MakeLockedFile(name) : -1;
    if (entry.fd < 0) {
      entry.fd = ::open(name.c_str(), flags | O_CREAT | O_EXCL, 0666);
    }
  }
  entry.created = entry.fd >= 0;
  if (entry.fd < 0) {
    const int makeError = existed ? EEXIST : errno;
    const int create = isLink && !existed ? O_CREAT : 0;
    entry.fd = regularOnly ? ::open(name.c_str(), flags | create, 0666)
                           : OpenForWriting(entry, flags | create);
    entry.created = entry.fd >= 0 && create != 0;
    if (entry.fd < 0 && errno == ENOENT && create == 0) {
      if (makeError != EEXIST) {
        CannotCreate(entry, makeError);  // why it could not be made
      }
      if (existed && S_ISFIFO(info.st_mode)) {
        FifoWentAway(entry);
      }
      return Attempt::Moved;  // gone between the two opens: claimed afresh
    }
  }
  if (entry.fd < 0) {
    CannotCreate(entry, errno);
  }
  if (::fstat(entry.fd, &info) != 0) {
    CannotCreate(entry, errno);
  }
  entry.regular = S_ISREG(info.st_mode);
  entry.device = info.st_dev;
  entry.inode = info.st_ino;
  if (entry.created) {
    entry.removePath = isLink ? LinkTarget(name) : name;
  }
  if (regularOnly && !entry.regular) {
    entry.created = false;
    Refuse(notRegular);
  }
  const int status = ::fcntl(entry.fd, F_GETFL);
  if (status == -1 || ::fcntl(entry.fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    CannotCreate(entry, errno);
  }
  // A device such as /dev/null may serve several outputs at once, and the
  // console lines too; a file, a FIFO or a socket may not.
  entry.identified = !S_ISCHR(info.st_mode);

  if (entry.identified) {
    const int stream = StandardStreamOf(info);
    if (stream == 0) {
      Refuse(
          "ERROR: The " + kind + " " + name
          + " is the program's standard input: the results would replace what it reads. Name a file of its own, for example "
          + example);
    }
    if (stream > 0) {
      Refuse(
          "ERROR: The " + kind + " " + name + " is the program's standard "
          + (stream == 1 ? "output" : "error stream")
          + ", where it prints its messages: they would be mixed into the results. Name a file of its own, for example "
          + example);
    }
    for (const Entry& other : entries) {
      if (&other != &entry && other.identified && other.device == entry.device
          && other.inode == entry.inode) {
        Refuse("ERROR: The " + kind + " " + name + " is the same file as the " + other.kind + " "
               + other.name);
      }
    }
  }

  if (!entry.regular) {
    return Attempt::Claimed;  // FIFOs and devices are not locked
  }
  if (beforeLock != nullptr) {
    beforeLock(name);
  }
  if (::flock(entry.fd, LOCK_EX | LOCK_NB) != 0) {
    int code = errno;
    if (code == EWOULDBLOCK) {
      code = WaitForLock(entry);
    }
    if (code == EWOULDBLOCK && Moved(entry)) {
      return Attempt::Moved;
    }
    if (code != 0) {
      // The file belongs to the other run and stays as it is, even when
      // this claim made it (the other run opened it since).
      entry.created = false;
      if (code == EWOULDBLOCK) {
        Refuse("ERROR: The " + kind + " " + name + " is being written by another run");
      }
      Refuse("ERROR: Cannot lock the " + kind + " " + name + ": " + Reason(code));
    }
  }
  DisownIfWritten(entry);
  // A run that removed the file before letting it go leaves this lock on a
  // file that no name leads to any more.
  return Moved(entry) ? Attempt::Moved : Attempt::Claimed;
}

int OutputFileClaims::OpenForWriting(const Entry& entry, int flags)
{
  bool waited = false;
  for (;;) {
    const int fd = ::open(entry.name.c_str(), flags, 0666);
    const int code = errno;
    struct stat info {};
    if (fd >= 0) {
      // What the wait ends on must still be a FIFO.
      if (waited && (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode))) {
        ::close(fd);
        FifoWentAway(entry);
      }
      return fd;
    }
    const bool fifo = ::stat(entry.name.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    if (waited && (code == ENOENT || !fifo)) {
      FifoWentAway(entry);
    }
    if (code != ENXIO || !fifo) {
      errno = code;
      return -1;
    }
    // A FIFO without a reader: its reader may come at any time.  It is
    // opened again as it is: a FIFO removed meanwhile must not be replaced
    // by a new file, which would take the run's results.
    if (whileReaderAwaited != nullptr) {
      whileReaderAwaited(entry.name);
    }
    StopIfAsked();
    std::this_thread::sleep_for(std::chrono::milliseconds(ReaderPollMs));
    flags &= ~O_CREAT;
    waited = true;
  }
}

void OutputFileClaims::FifoWentAway(const Entry& entry)
{
  Refuse("ERROR: The " + entry.kind + " " + entry.name
         + " was a FIFO and went away before its reader came: nothing is written in its place");
}

void OutputFileClaims::DisownIfWritten(Entry& entry)
{
  // Another run may have opened the file between its making and the lock,
  // written it whole and ended: what it wrote is not this claim's to
  // remove, and the file is emptied like one that existed.
  struct stat now {};
  if (entry.created && (::fstat(entry.fd, &now) != 0 || now.st_size != 0)) {
    entry.created = false;
  }
}

int OutputFileClaims::WaitForLock(Entry& entry)
{
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(LockWaitMs);
  for (;;) {
    // Timed before the test hook, which stands in for what the other run
    // does meanwhile, however long that takes.
    const bool timedOut = Clock::now() >= end;
    if (whileLockHeld != nullptr) {
      whileLockHeld(entry.name);
    }
    if (StopSignals::Received() != 0) {
      // The file is the other run's while it holds it, even when this
      // claim made it: it is left as it is.
      entry.created = false;
      StopIfAsked();
    }
    // Removed by the run that made it: claimed afresh at once.
    if (Moved(entry) || timedOut) {
      return EWOULDBLOCK;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(LockRetryMs));
    if (::flock(entry.fd, LOCK_EX | LOCK_NB) == 0) {
      return 0;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return errno;
    }
  }
}

void OutputFileClaims::StopIfAsked()
{
  if (const int signal = StopSignals::Received()) {
    Release();
    throw StoppedAtStartUp(signal);
  }
}

std::unique_ptr<OutputFile> OutputFileClaims::Stream(int number)
{
  Entry& entry = entries.at(static_cast<size_t>(number));
  auto stream = std::make_unique<OutputFile>(entry.streamFd);
  entry.streamFd = -1;
  return stream;
}

std::unique_ptr<OutputFile> OutputFileClaims::ClaimNew(const std::string& kind,
                                                       const std::string& name)
{
  int fd = makeFilesLocked ? MakeLockedFile(name) : -1;
  if (fd < 0) {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (fd < 0) {
    return nullptr;
  }
  Entry entry;
  entry.kind = kind;
  entry.name = name;
  entry.fd = fd;
  entry.regular = true;
  if (beforeLock != nullptr) {
    beforeLock(name);
  }
  struct stat info {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &info) != 0) {
    // A run that opened the new file in the meantime keeps it.
    const int code = errno;
    ::close(fd);
    errno = code;
    return nullptr;
  }
  if (info.st_size != 0) {
    // It wrote the file whole and let go before this lock: its results.
    ::close(fd);
    errno = EEXIST;
    return nullptr;
  }
  if (Moved(entry)) {
    ::close(fd);
    errno = ENOENT;  // removed or replaced since it was made
    return nullptr;
  }
  const int streamFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (streamFd < 0) {
    const int code = errno;
    ::close(fd);
    errno = code;
    return nullptr;
  }
  entry.identified = true;
  entry.device = info.st_dev;
  entry.inode = info.st_ino;
  entries.push_back(entry);
  return std::make_unique<OutputFile>(streamFd);
}

void OutputFileClaims::Empty()
{
  for (const Entry& entry : entries) {
    if (entry.fd >= 0 && entry.regular && !entry.created && ::ftruncate(entry.fd, 0) != 0) {
      const int code = errno;
      throw std::runtime_error("ERROR: Cannot write the " + entry.kind + " " + entry.name + ": "
                               + Reason(code));
    }
  }
}

void OutputFileClaims::Drop(Entry& entry)
{
  if (entry.streamFd >= 0) {
    ::close(entry.streamFd);
    entry.streamFd = -1;
  }
  if (entry.fd < 0) {
    return;
  }
  if (!kept && entry.created && !entry.removePath.empty()) {
    // Only while the path still leads to the file made here, and never
    // a link of the user's.  The lock is still held: a run that opens the
    // file in the meantime finds it removed once it has the lock.
    struct stat info {};
    if (::lstat(entry.removePath.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_dev == entry.device && info.st_ino == entry.inode) {
      ::unlink(entry.removePath.c_str());
    }
  }
  ::close(entry.fd);
  entry.fd = -1;
}

void OutputFileClaims::Release()
{
  for (Entry& entry : entries) {
    Drop(entry);
  }
  entries.clear();
}
