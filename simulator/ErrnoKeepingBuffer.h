#ifndef ZILVEX_SIMULATOR_ERRNOKEEPINGBUFFER_H
#define ZILVEX_SIMULATOR_ERRNOKEEPINGBUFFER_H

#include <ios>
#include <streambuf>

// A stream buffer put between a stream and its own buffer, passing every
// write and flush on, that keeps the errno of the first one that failed:
// the stream's fail state only says that something failed, and by the time
// it is looked at later calls have overwritten errno.
class ErrnoKeepingBuffer : public std::streambuf {
public:
  explicit ErrnoKeepingBuffer(std::streambuf* target) : target(target) {}

  // Puts one between std::cout and its buffer, once for the process.  It
  // stays for good: the standard output is flushed at exit.
  static void KeepStandardOutputFailures();
  // errno of the standard output's first failed write or flush; 0 when
  // none failed or KeepStandardOutputFailures was not called.
  static int StandardOutputFailure();

  int FailureCode() const { return failureCode; }

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

private:
  void KeepFailure();

  std::streambuf* target;
  int failureCode = 0;
};

#endif  // ZILVEX_SIMULATOR_ERRNOKEEPINGBUFFER_H
