/*
 * Installs one pass-through buffer under std::cout for the whole process, then watches each write
 * and flush it forwards. The first that the wrapped buffer reports as failed has its errno
 * recorded, for StandardOutputFailure to return.
 */
#include "simulator/ErrnoKeepingBuffer.h"

#include <cerrno>
#include <iostream>

namespace {

// Never deleted: std::cout refers to it until the process ends.
ErrnoKeepingBuffer* standardOutput = nullptr;

}  // namespace

void ErrnoKeepingBuffer::KeepStandardOutputFailures()
{
  // A second call changes nothing, so std::cout is never wrapped twice.
  if (standardOutput == nullptr) {
    standardOutput = new ErrnoKeepingBuffer(std::cout.rdbuf());
    std::cout.rdbuf(standardOutput);
  }
}

int ErrnoKeepingBuffer::StandardOutputFailure()
{
  return standardOutput != nullptr ? standardOutput->FailureCode() : 0;
}

ErrnoKeepingBuffer::int_type ErrnoKeepingBuffer::overflow(int_type c)
{
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    // An eof character is a flush request, and is forwarded as a sync.
    return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
  }
  // Cleared first, so that an errno left by an earlier, unrelated call is never taken for this
  // failure.
  errno = 0;
  const int_type put = target->sputc(traits_type::to_char_type(c));
  if (traits_type::eq_int_type(put, traits_type::eof())) {
    KeepFailure();
  }
  return put;
}

std::streamsize ErrnoKeepingBuffer::xsputn(const char* text, std::streamsize count)
{
  errno = 0;
  const std::streamsize written = target->sputn(text, count);
  if (written < count) {
    KeepFailure();
  }
  return written;
}

int ErrnoKeepingBuffer::sync()
{
  errno = 0;
  const int result = target->pubsync();
  if (result != 0) {
    KeepFailure();
  }
  return result;
}

void ErrnoKeepingBuffer::KeepFailure()
{
  if (failureCode == 0) {
    // A failure that left errno at 0 is still recorded, as EIO, so a nonzero code always means a
    // failure.
    failureCode = errno != 0 ? errno : EIO;
  }
}
