#ifndef ZILVEX_SIMULATOR_OUTPUTFILECLAIMS_H
#define ZILVEX_SIMULATOR_OUTPUTFILECLAIMS_H

#include <sys/types.h>
#include <string>
#include <vector>

// The output files of one run, claimed before any of them is created or
// emptied: each name is opened without truncation, two outputs that are
// the same file are refused, and a regular file is locked (flock, exclusive,
// non-blocking) for as long as the claims live, so that a second run cannot
// write into it.  A refusal throws std::runtime_error with the message; the
// files this object created itself are then removed again, and nothing
// existing has been emptied.
class OutputFileClaims {
public:
  OutputFileClaims() = default;
  ~OutputFileClaims();

  OutputFileClaims(const OutputFileClaims&) = delete;
  OutputFileClaims& operator=(const OutputFileClaims&) = delete;

  // Claims `name` for the output `kind` ("ASCII result file", ...).  Returns
  // the path to create the file through: the claimed descriptor's, so that
  // the file opened is the one checked and locked, or `name` itself for
  // what is not a regular file (a device or a FIFO, which are not locked).
  // `regularOnly` refuses anything but a regular file.
  std::string Claim(const std::string& kind, const std::string& name, bool regularOnly);

  // Creates `name` for an output asked for while the run goes on: it must
  // not exist yet, not even as a symbolic link.  The new file is locked
  // like a claimed one and never removed by the claims.  Returns the path
  // to open it through, or "" with errno saying why (EEXIST or ELOOP: the
  // name exists; EWOULDBLOCK: another run took the new file first).
  std::string ClaimNew(const std::string& kind, const std::string& name);

  // Every claimed file has been created: they are kept from now on.
  void Keep() { kept = true; }

  // Closes the descriptors, which releases the locks.  Files created by
  // the claims are removed unless Keep() was called.
  void Release();

private:
  struct Entry {
    std::string kind;
    std::string name;
    int fd = -1;
    bool created = false;
    // What removes a created file: its name, or the file a symbolic link
    // led to (the link is left); "" when it cannot be removed safely.
    std::string removePath;
    dev_t device = 0;
    ino_t inode = 0;
    bool identified = false;
  };

  [[noreturn]] void Refuse(const std::string& message);

  std::vector<Entry> entries;
  bool kept = false;
};

#endif  // ZILVEX_SIMULATOR_OUTPUTFILECLAIMS_H
