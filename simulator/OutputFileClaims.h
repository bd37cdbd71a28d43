#ifndef ZILVEX_SIMULATOR_OUTPUTFILECLAIMS_H
#define ZILVEX_SIMULATOR_OUTPUTFILECLAIMS_H

#include <sys/types.h>
#include <memory>
#include <string>
#include <vector>

#include "simulator/OutputFile.h"

// The output files of one run, claimed before any of them is emptied: each
// name is opened without truncation, two outputs that are the same file are
// refused, and so is an output that is one of the program's own standard
// streams; a regular file is locked (flock, exclusive, non-blocking) for as
// long as the claims live, so that a second run cannot write into it.  A new
// file is made locked before it appears at its name where the file system
// allows; elsewhere another run may open it first, and a file that run wrote
// is then not this claim's to remove, nor written over unemptied.  A
// file another run holds is tried again for a moment before it is refused:
// that run may only be on its way to a refusal of its own.  A refusal throws
// std::runtime_error with the message, and a stop signal during a wait
// (for a FIFO's reader, for a lock) StoppedAtStartUp; the files this object
// created itself are then removed again, and nothing existing has been
// emptied.
class OutputFileClaims {
public:
  OutputFileClaims() = default;
  ~OutputFileClaims();

  OutputFileClaims(const OutputFileClaims&) = delete;
  OutputFileClaims& operator=(const OutputFileClaims&) = delete;

  // Claims `name` for the output `kind` ("ASCII result file", ...) and
  // returns the claim's number for Stream(); the claimed descriptor is
  // duplicated for the stream here, so that every descriptor the run's
  // outputs need is had before any stream is made or file emptied.
  // `regularOnly` refuses anything but a regular file; `example` is the
  // option that a refusal suggests instead ("-a results.txt").
  int Claim(const std::string& kind, const std::string& name, bool regularOnly,
            const std::string& example);

  // The stream that writes through the duplicate of claim `number`'s
  // descriptor; the stream owns it from then on.  Once per claim.
  std::unique_ptr<OutputFile> Stream(int number);

  // Creates `name` for an output asked for while the run goes on: it must
  // not exist yet, not even as a symbolic link.  The new file is locked
  // like a claimed one and never removed by the claims.  Returns the stream
  // to write it through, or null with errno saying why (EEXIST or ELOOP:
  // the name exists; EWOULDBLOCK: another run took the new file first).
  std::unique_ptr<OutputFile> ClaimNew(const std::string& kind, const std::string& name);

  // Empties the claimed regular files that existed: called once every
  // output is open, so that a refusal before leaves them as they were.
  void Empty();

  // Every claimed file has been created: they are kept from now on.
  void Keep() { kept = true; }

  // Closes the descriptors, which releases the locks.  Files created by
  // the claims are removed unless Keep() was called.
  void Release();

  // For tests only: called with the name between the open of a claimed
  // file and its lock, where another run may remove or replace it.
  static void (*beforeLock)(const std::string& name);
  // For tests only: false makes every new file as on a file system that
  // cannot make one locked before it appears at its name: made, then
  // locked.
  static bool makeFilesLocked;
  // For tests only: called with the name each time a claim finds the file
  // locked by another and is about to try again.
  static void (*whileLockHeld)(const std::string& name);
  // For tests only: called with the name each time a FIFO named for an
  // output has no reader and is about to be opened again.
  static void (*whileReaderAwaited)(const std::string& name);

private:
  struct Entry {
    std::string kind;
    std::string name;
    int fd = -1;
    int streamFd = -1;  // the stream's duplicate until Stream() hands it over
    bool created = false;
    bool regular = false;
    // What removes a created file: its name, or the file a symbolic link
    // led to (the link is left); "" when it cannot be removed safely.
    std::string removePath;
    dev_t device = 0;
    ino_t inode = 0;
    bool identified = false;
  };

  // How one attempt to claim a name ended.
  enum class Attempt { Claimed, Moved };
  Attempt TryClaim(Entry& entry, bool regularOnly, const std::string& example);
  // Opens the entry's name for writing without blocking; a FIFO without a
  // reader is waited for, until a stop signal, and one that goes away
  // meanwhile is refused.
  int OpenForWriting(const Entry& entry, int flags);
  [[noreturn]] void FifoWentAway(const Entry& entry);
  // A file this claim made stays its own only while nobody has written it.
  static void DisownIfWritten(Entry& entry);
  // Tries the lock of a file another run holds again for a short while: 0
  // once it is had, else the error (EWOULDBLOCK: still held, or the file
  // was removed meanwhile).  A file the other run holds when a stop signal
  // comes is no longer counted as made by this claim.
  int WaitForLock(Entry& entry);
  // Ends the claims, removing what they made, when a stop signal has come.
  void StopIfAsked();
  // The entry's own descriptor no longer is the file its name leads to.
  static bool Moved(const Entry& entry);
  // Closes the entry's descriptors, removing the file first when the claims
  // made it, it is not kept and its path still leads to it.
  void Drop(Entry& entry);
  [[noreturn]] void Refuse(const std::string& message);
  // "Cannot create" with the reason `code`, taken at the call that failed.
  [[noreturn]] void CannotCreate(const Entry& entry, int code);

  std::vector<Entry> entries;
  bool kept = false;
};

#endif  // ZILVEX_SIMULATOR_OUTPUTFILECLAIMS_H
