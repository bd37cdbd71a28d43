#ifndef ZILVEX_SIMULATOR_OUTPUTFILE_H
#define ZILVEX_SIMULATOR_OUTPUTFILE_H

#include <ostream>
#include <streambuf>

// An output stream that writes through one file descriptor, its own: the
// result and trace files are written through the very descriptor that was
// claimed and locked, never reopened by a name that may lead elsewhere by
// then.  A failed write, flush, seek or close puts the stream in its fail
// state, as a file stream would, and error() keeps the errno of that call.
class OutputFile : public std::ostream {
public:
  // Writes through `fd`, which the stream closes; a negative `fd` gives a
  // stream that is not open.
  explicit OutputFile(int fd);
  // Creates or empties `name` (mode 0666 less the umask) and writes
  // through it; when it cannot be opened the stream is not open and failed.
  explicit OutputFile(const char* name);
  ~OutputFile() override;

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool is_open() const { return buffer.fd >= 0; }
  // Writes what is held back and closes the descriptor; the stream fails
  // when either fails.
  void close();
  // The errno of the first call that failed; 0 while none has.
  int error() const { return buffer.error; }

private:
  // A descriptor, or -1 and the errno of the open that failed.
  struct Opened {
    int fd;
    int error;
  };
  static Opened OpenTruncated(const char* name);
  explicit OutputFile(Opened opened);

  class Buffer : public std::streambuf {
  public:
    static constexpr int Size = 8192;

    explicit Buffer(int descriptor);

    int fd;
    int error = 0;

    // Writes the put area out; false (with `error`) when it cannot be.
    bool Drain();
    bool WriteAll(const char* data, std::streamsize size);

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

  private:
    char data[Size];
  };

  Buffer buffer;
};

#endif  // ZILVEX_SIMULATOR_OUTPUTFILE_H
