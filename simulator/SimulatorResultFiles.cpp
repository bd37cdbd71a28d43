// Result messages (manager link and binary file) and the two result files.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "simulator/DataPacket.h"
#include "simulator/OutputFile.h"
#include "simulator/SimulatorClass.h"
#include "simulator/net/ZilvexSocket.h"

namespace {

const char* const ZilvexVersion = "Version 2.5";
// The binary header is exactly this many bytes: CreateBinFileHeader pads it with byte 0 and names
// the size in its own text, so UpdateBinFileHeader can rewrite it at offset 0 without moving the
// reports after it.
constexpr int BinHeaderSize = 256;

// Conversion buffer of Output, shared with OutputCPUTime; grows to the
// largest request and lives until the program ends.
double* buffer = nullptr;
int bufferSize = 0;

}  // namespace

// Reverses the double's eight bytes, b0..b7 becoming b7..b0; on a little-endian host this puts the
// most significant byte first, the order OutputInt and OutputShort write.
double SimulatorClass::EndianConvertDouble(double value)
{
  unsigned char bytes[sizeof(double)];
  std::memcpy(bytes, &value, sizeof(double));
  for (size_t i = 0; i < sizeof(double) / 2; ++i) {
    unsigned char t = bytes[i];
    bytes[i] = bytes[sizeof(double) - 1 - i];
    bytes[sizeof(double) - 1 - i] = t;
  }
  double result;
  std::memcpy(&result, bytes, sizeof(double));
  return result;
}

// Converts n doubles into the shared buffer and writes them as one 8*n-byte block to the socket,
// the file or both. It returns that byte count, or -1 when the send fails. ManagerLinkFailed has
// then recorded the cause, and the file still gets the block.
int SimulatorClass::Output(ZilvexSocket* socket, std::ostream* file, const double* data, int n)
{
  if (buffer == nullptr) {
    bufferSize = 100;
    buffer = new double[static_cast<size_t>(bufferSize)];
  }
  // The buffer only grows: a request for 150 after the first 100 replaces it with 150 slots, and
  // later smaller requests reuse those.
  if (n > bufferSize) {
    delete[] buffer;
    bufferSize = n;
    buffer = new double[static_cast<size_t>(bufferSize)];
  }
  for (int i = 0; i < n; ++i) {
    buffer[i] = EndianConvertDouble(data[i]);
  }
  const int bytes = 8 * n;
  int result = bytes;
  // With n at 0 nothing is sent, so an empty block never marks the link as failed.
  if (socket != nullptr && bytes > 0
      && socket->Send(reinterpret_cast<const char*>(buffer), bytes) <= 0) {
    ManagerLinkFailed();
    result = -1;
  }
  if (file != nullptr) {
    file->write(reinterpret_cast<const char*>(buffer), bytes);
  }
  return result;
}

namespace {

// Writes one field whose bytes are already in wire order. N comes from the array, so OutputInt
// writes 4 bytes, OutputShort 2 and OutputByte 1. It returns N, or -1 after a failed send.
template <size_t N>
int WriteField(SimulatorClass& sim, ZilvexSocket* socket, std::ostream* file,
               const unsigned char (&bytes)[N])
{
  int result = static_cast<int>(N);
  if (socket != nullptr
      && socket->Send(reinterpret_cast<const char*>(bytes), static_cast<int>(N)) <= 0) {
    sim.ManagerLinkFailed();
    result = -1;
  }
  if (file != nullptr) {
    file->write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(N));
  }
  return result;
}

}  // namespace

int SimulatorClass::OutputInt(ZilvexSocket* socket, std::ostream* file, int value)
{
  // Shifting the unsigned copy keeps negative values well defined: -2 goes out as FF FF FF FE.
  const std::uint32_t v = static_cast<std::uint32_t>(value);
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
      static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  return WriteField(*this, socket, file, bytes);
}

int SimulatorClass::OutputShort(ZilvexSocket* socket, std::ostream* file, short value)
{
  const std::uint16_t v = static_cast<std::uint16_t>(value);
  const unsigned char bytes[2] = {static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v)};
  return WriteField(*this, socket, file, bytes);
}

int SimulatorClass::OutputByte(ZilvexSocket* socket, std::ostream* file, char value)
{
  const unsigned char bytes[1] = {static_cast<unsigned char>(value)};
  return WriteField(*this, socket, file, bytes);
}

// The 12 equals the bytes after the length field: marker 1, client id 1, experiment 2, seconds 8.
// Without a socket nothing is written.
void SimulatorClass::OutputCPUTime(ZilvexSocket* socket, double seconds)
{
  if (socket == nullptr) {
    return;
  }
  socket->StartMessage();
  OutputInt(socket, nullptr, 12);
  OutputByte(socket, nullptr, static_cast<char>(0xFE));
  OutputByte(socket, nullptr, static_cast<char>(clientID));
  OutputShort(socket, nullptr, static_cast<short>(experiment));
  Output(socket, nullptr, &seconds, 1);
}

// Counts first, because the length field leads the message. For one packet with counts {3, 0, 2},
// entries is 2 and values 5, so the length is 9 + 14 + 40 = 63. The 9 is the length field's own 4
// bytes plus the 5 of client id, experiment and entry count.
void SimulatorClass::OutputDataBinary(ZilvexSocket* socket, std::ostream* file, DataPacket* first,
                                      DataPacket* second)
{
  DataPacket* packets[2] = {first, second};
  int entries = 0;
  long long values = 0;
  for (DataPacket* p : packets) {
    if (p == nullptr) {
      continue;
    }
    for (int k = 0; k < p->numPVs; ++k) {
      if (p->counts[k] > 0) {
        ++entries;
        values += p->counts[k];
      }
    }
  }
  if (socket != nullptr) {
    socket->StartMessage();
  }
  OutputInt(socket, file, static_cast<int>(9 + 7LL * entries + 8LL * values));
  OutputByte(socket, file, static_cast<char>(clientID));
  OutputShort(socket, file, static_cast<short>(experiment));
  OutputShort(socket, file, static_cast<short>(entries));
  // Entries of the first packet are marked 1 and those of the second 2. Kind becomes 2 after the
  // first slot even when that slot was null.
  char kind = 1;
  for (DataPacket* p : packets) {
    if (p != nullptr) {
      for (int k = 0; k < p->numPVs; ++k) {
        const int count = p->counts[k];
        if (count <= 0) {
          continue;
        }
        OutputShort(socket, file, static_cast<short>(k));
        OutputByte(socket, file, kind);
        OutputInt(socket, file, count);
        // Passes the address of the PV's first value, so its count values must lie one after
        // another in the packet.
        Output(socket, file, &p->Value(k, 0), count);
      }
    }
    kind = 2;
  }
  if (file != nullptr) {
    file->flush();
  }
}

namespace {

// Writes the text of FormatValue into `out` (room for kShortValueText
// characters) and returns its length, or -1 when it does not fit there.
// Whole numbers, by far the most common observations, are written without
// the formatting machinery; the text is the same as "%.10f" less the
// trailing zeros gives.
constexpr int kShortValueText = 64;

// Whole numbers below 1e15 get their digits and ".0": 42.0 gives "42.0" and -0.0 gives "-0.0". Any
// other value goes through "%.10f" with trailing zeros trimmed, so 2.5 gives "2.5". The result is
// -1 when the text needs 64 or more characters.
int formatShortValue(double value, char* out)
{
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 1e15) {
    char* at = out;
    if (std::signbit(value))
      *at++ = '-';  // "%.10f" keeps the sign of -0.0 too
    const auto whole = static_cast<std::int64_t>(std::fabs(value));
    at = std::to_chars(at, out + kShortValueText, whole).ptr;
    *at++ = '.';
    *at++ = '0';
    return static_cast<int>(at - out);
  }
  const int length = std::snprintf(out, kShortValueText, "%.10f", value);
  if (length < 0 || length >= kShortValueText)
    return -1;
  int end = length;
  // Stops at the digit right after the '.', so "3.0000000000" ends as "3.0" and never as "3.".
  while (end > 1 && out[end - 1] == '0' && out[end - 2] != '.')
    end--;
  return end;
}

}  // namespace

std::string SimulatorClass::FormatValue(double value)
{
  char shortText[kShortValueText];
  const int shortLength = formatShortValue(value, shortText);
  if (shortLength >= 0)
    return std::string(shortText, static_cast<size_t>(shortLength));
  // Sized by a measuring pass: "%.10f" of 1e308 is over 300 characters.
  const int length = std::snprintf(nullptr, 0, "%.10f", value);
  // A failed measure gives an empty text.
  if (length <= 0)
    return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  // The terminating NUL goes where the string keeps its own.
  std::snprintf(text.data(), text.size() + 1, "%.10f", value);
  while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.') {
    text.pop_back();
  }
  return text;
}

// Writes one line per observation, "k,value", with a third column taken from second at the same
// index when second is given. PV 3 with values 7 and 0.25 gives "3,7.0,0.25". The row counts come
// from first only.
void SimulatorClass::OutputDataCSV(std::ostream* file, DataPacket* first, DataPacket* second)
{
  // Each line is put together here and written in one piece.
  char line[16 + 2 * (kShortValueText + 1) + 1];
  // A value too long for the line buffer is written out at once, after the part of the line built
  // so far. The rest of the line then restarts at the buffer's start.
  auto appendValue = [&](char* at, double value) -> char* {
    const int n = formatShortValue(value, at);
    if (n >= 0)
      return at + n;
    const std::string text = FormatValue(value);
    file->write(line, at - line);
    file->write(text.data(), static_cast<std::streamsize>(text.size()));
    return line;
  };
  for (int k = 0; k < first->numPVs; ++k) {
    const int count = first->counts[k];
    for (int i = 0; i < count; ++i) {
      char* at = std::to_chars(line, line + 16, k).ptr;
      *at++ = ',';
      at = appendValue(at, first->Value(k, i));
      if (second != nullptr) {
        *at++ = ',';
        at = appendValue(at, second->Value(k, i));
      }
      *at++ = '\n';
      file->write(line, at - line);
    }
  }
  file->flush();
}

// A seed of 0 is written as 31415, the same as in the binary header.
void SimulatorClass::CreateAsciiFile(std::ostream* file)
{
  *file << "#ZILVEX_SIM_ASCII_FILE,"
        << "ZILVEX_VER=" << ZilvexVersion << ","
        << "FILE_VER=" << 1 << ","
        << "EXPERIMENTS=" << static_cast<std::uint32_t>(experiment) << ","
        << "SEED=" << static_cast<std::uint32_t>(seed == 0 ? 31415 : seed) << ","
        << "RANDOMGEN=" << to_string(rngType) << "\n";
  *file << "#FORMAT: (PV ID Number),(PV Value)\n";
  file->flush();
}

void SimulatorClass::CloseAsciiFile(OutputFile* file)
{
  *file << "#META_DATA,"
        << "BATCHES=" << numBatches << "\n";
  file->close();
}

// The leading fields are always written. The optional pieces follow in order, each only while the
// text stays within 255 bytes; the first that does not fit drops it and all after it. The text
// ends with ',' and is padded, or cut, to exactly 256 bytes.
std::string SimulatorClass::CreateBinFileHeader(int fileVersion)
{
  std::string text = "ZILVEX_SIM_BIN_FILE," + std::to_string(BinHeaderSize);
  text += std::string(",ZILVEX_VER=") + ZilvexVersion;
  text += ",FILE_VER=" + std::to_string(fileVersion);
  text += ",EXPERIMENTS=" + std::to_string(static_cast<std::uint32_t>(experiment));
  const std::string optional[3] = {
      ",SEED=" + std::to_string(static_cast<std::uint32_t>(seed == 0 ? 31415 : seed)),
      ",RANDOMGEN=" + to_string(rngType),
      ",BATCHES=" + std::to_string(numBatches - binFileFirstBatch) + ","};
  for (const std::string& piece : optional) {
    if (text.size() + piece.size() > static_cast<size_t>(BinHeaderSize - 1)) {
      break;
    }
    text += piece;
  }
  text += ",";
  text.resize(static_cast<size_t>(BinHeaderSize), '\0');
  return text;
}

void SimulatorClass::CreateBinFile(std::ostream* file)
{
  const std::string header = CreateBinFileHeader(1);
  file->write(header.data(), static_cast<std::streamsize>(header.size()));
  file->flush();
}

void SimulatorClass::UpdateBinFileHeader(std::ostream* file)
{
  const std::string header = CreateBinFileHeader(1);
  // Writes the header over the first 256 bytes, then returns to the end so that later reports are
  // appended after the data.
  file->seekp(0, std::ios::beg);
  file->write(header.data(), static_cast<std::streamsize>(header.size()));
  file->seekp(0, std::ios::end);
  file->flush();
}

void SimulatorClass::CloseBinFile(OutputFile* file)
{
  // The final header carries the last batch count before the file is closed.
  UpdateBinFileHeader(file);
  file->close();
}

std::string SimulatorClass::WriteFailureText(const char* kind, const char* name, int code)
{
  // A null name gives an empty name in the text, and a code of 0 gives "unknown error".
  return std::string("ERROR: Cannot write the ") + kind + " " + (name != nullptr ? name : "") + ": "
         + (code != 0 ? std::strerror(code) : "unknown error");
}

// Returns true for a null stream or one that has not failed. Only the first failure prints an
// error line, with stdout flushed before it so the line follows earlier output. Every failure
// stops the run.
bool SimulatorClass::CheckOutput(const std::ios* stream, const char* kind, const char* name)
{
  if (stream == nullptr || !stream->fail()) {
    return true;
  }
  if (!outputFailed) {
    // A stream on a claimed file kept the errno of the call that failed.
    const auto* file = dynamic_cast<const OutputFile*>(stream);
    const std::string text =
        WriteFailureText(kind, name, file != nullptr && file->error() != 0 ? file->error() : errno);
    outputFailed = true;
    std::cout.flush();
    std::cerr << text << std::endl;
  }
  runStatus = Stopped;
  return false;
}
