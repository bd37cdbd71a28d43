/*
 * Implements a stream over a single owned descriptor with an 8192-byte put area. Small writes
 * collect in that area, which overflow, sync, seeks, close and the destructor drain to the
 * descriptor. Writes of a buffer's size or more go straight through. Every failure path keeps only
 * the first errno in the buffer's error field and makes the stream operation fail.
 */
#include "simulator/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

OutputFile::Buffer::Buffer(int descriptor) : fd(descriptor)
{
  // The whole array is the put area, so overflow runs only when it is full.
  setp(data, data + Size);
}

bool OutputFile::Buffer::WriteAll(const char* bytes, std::streamsize size)
{
  if (fd < 0) {
    // A closed or never-opened stream refuses writes with EBADF, unless an earlier error is
    // already recorded.
    error = error != 0 ? error : EBADF;
    return false;
  }
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, static_cast<size_t>(size));
    // A write interrupted before taking any bytes is simply tried again.
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      // A write that takes nothing would take nothing for ever.
      if (error == 0) {
        error = written < 0 ? errno : EIO;
      }
      return false;
    }
    // Partial writes advance through the data until all of it is taken.
    bytes += written;
    size -= written;
  }
  return true;
}

bool OutputFile::Buffer::Drain()
{
  const std::streamsize held = pptr() - pbase();
  // What cannot be written is dropped: the stream has failed for good.
  setp(data, data + Size);
  return held == 0 || WriteAll(data, held);
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c)
{
  if (!Drain()) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  // A flush request (eof) reports success with not_eof.
  return traits_type::not_eof(c);
}

std::streamsize OutputFile::Buffer::xsputn(const char* bytes, std::streamsize size)
{
  // Data that fits in the remaining room is copied without any system call.
  if (size <= epptr() - pptr()) {
    std::memcpy(pptr(), bytes, static_cast<size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  if (!Drain()) {
    return 0;
  }
  if (size >= Size) {
    // After draining, 10000 bytes with 100 held become two writes: the 100 held bytes, then the
    // 10000 directly.
    return WriteAll(bytes, size) ? size : 0;
  }
  std::memcpy(pptr(), bytes, static_cast<size_t>(size));
  pbump(static_cast<int>(size));
  return size;
}

int OutputFile::Buffer::sync()
{
  return Drain() ? 0 : -1;
}

OutputFile::Buffer::pos_type OutputFile::Buffer::seekoff(off_type offset,
                                                         std::ios_base::seekdir direction,
                                                         std::ios_base::openmode which)
{
  const pos_type failed(off_type(-1));
  // Held bytes are drained first, so they land at the old position rather than the new one.
  if ((which & std::ios_base::out) == 0 || fd < 0 || !Drain()) {
    return failed;
  }
  const int whence = direction == std::ios_base::beg   ? SEEK_SET
                     : direction == std::ios_base::cur ? SEEK_CUR
                                                       : SEEK_END;
  const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (at < 0) {
    if (error == 0) {
      error = errno;
    }
    return failed;
  }
  return pos_type(static_cast<off_type>(at));
}

OutputFile::Buffer::pos_type OutputFile::Buffer::seekpos(pos_type position,
                                                         std::ios_base::openmode which)
{
  return seekoff(off_type(position), std::ios_base::beg, which);
}

// A negative fd is reported as EBADF, as no open failed.
OutputFile::OutputFile(int fd) : OutputFile(Opened{fd, EBADF}) {}

OutputFile::OutputFile(const char* name) : OutputFile(OpenTruncated(name)) {}

OutputFile::Opened OutputFile::OpenTruncated(const char* name)
{
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  return Opened{fd, fd < 0 ? errno : 0};
}

OutputFile::OutputFile(Opened opened) : std::ostream(nullptr), buffer(opened.fd)
{
  // The buffer member exists only after the base is built, so it is attached here; rdbuf also
  // clears the badbit the null buffer set.
  rdbuf(&buffer);
  if (opened.fd < 0) {
    buffer.error = opened.error;
    setstate(std::ios_base::failbit);
  }
}

OutputFile::~OutputFile()
{
  if (is_open()) {
    // Errors while draining here are recorded but go unreported.
    buffer.Drain();
    ::close(buffer.fd);
  }
}

void OutputFile::close()
{
  if (!is_open()) {
    // Closing a stream that is not open makes it fail.
    setstate(std::ios_base::failbit);
    return;
  }
  const bool drained = buffer.Drain();
  const int fd = buffer.fd;
  // The fd is marked closed before close is called, so is_open is false even when close fails.
  buffer.fd = -1;
  // Not retried: on Linux the descriptor is gone whatever close returns.
  const bool closed = ::close(fd) == 0;
  // An errno from a failed drain takes precedence over the close error.
  if (!closed && buffer.error == 0) {
    buffer.error = errno;
  }
  if (!drained || !closed) {
    setstate(std::ios_base::failbit);
  }
}
