/*
 * Parses a run's ASCII and binary result files into observations, each an index with its value as
 * text, and checks that every file holds what its own batch count says and that the two files
 * agree. AsciiResults takes the count from the closing META_DATA line and takes index,value lines
 * as observations. BinaryResults walks length-prefixed messages after a 256-byte header and prints
 * each 8-byte value the way the ASCII file writes it, so the two files compare as strings.
 * BinaryHoldsWhatItCounts checks one binary file; FilesHoldWhatTheyCount adds the ASCII checks and
 * an entry-by-entry comparison.
 */
#include "tests/support/ResultFilesCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <regex>

#include "tests/support/TestText.h"

namespace {

// Reads `width` bytes from `at`, most significant first: 00 00 01 02 with width 4 gives 258. The
// caller keeps at + width within b.
std::uint64_t BigEndian(const std::string& b, size_t at, int width)
{
  std::uint64_t v = 0;
  for (int k = 0; k < width; ++k)
    v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  return v;
}

// %.10f of the largest double has about 309 integer digits plus 11 more characters, which fits in
// 400.
std::string AsAsciiValue(double value)
{
  char text[400];
  std::snprintf(text, sizeof text, "%.10f", value);
  std::string s = text;
  // Trailing zeros go, but one digit stays after the point: 2.5000000000 becomes 2.5 and
  // 3.0000000000 becomes 3.0.
  while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.')
    s.pop_back();
  return s;
}

}  // namespace

AsciiResults::AsciiResults(const std::string& text)
{
  // The regex is static so it is compiled once; regex_match needs the whole line to match.
  static const std::regex closing("#META_DATA,BATCHES=([0-9]+)");
  for (const std::string& line : Lines(text)) {
    std::smatch m;
    if (std::regex_match(line, m, closing)) {
      batches = std::stol(m[1]);
    } else if (!line.empty() && line[0] != '#') {
      const size_t comma = line.find(',');
      // A line without a comma gets index -1 and keeps the whole line as its value; stoi throws
      // when the text before the comma is not a number.
      observations.emplace_back(comma == std::string::npos ? -1 : std::stoi(line.substr(0, comma)),
                                comma == std::string::npos ? line : line.substr(comma + 1));
    }
  }
}

BinaryResults::BinaryResults(const std::string& b)
{
  std::smatch m;
  // The batch count is sought only in the first 256 bytes, even in a shorter file, so
  // headerBatches can be set while whole is false.
  const std::string header = b.substr(0, 256);
  if (std::regex_search(header, m, std::regex(",BATCHES=([0-9]+),")))
    headerBatches = std::stol(m[1]);
  if (b.size() < 256) {
    whole = false;
    fault = "shorter than its 256-byte header";
    return;
  }
  size_t at = 256;
  while (at < b.size()) {
    // A message head is 9 bytes: a 4-byte length that includes the head, then, at offset 7, a
    // 2-byte entry count.
    if (at + 9 > b.size()) {
      fault = "a cut message head at byte " + std::to_string(at);
      break;
    }
    const size_t length = BigEndian(b, at, 4);
    const size_t entries = BigEndian(b, at + 7, 2);
    // A length under 9 is rejected because it would not cover the head; this also stops a zero
    // length from looping forever.
    if (length < 9 || at + length > b.size()) {
      fault = "a message of length " + std::to_string(length) + " at byte " + std::to_string(at)
              + " that the file does not hold";
      break;
    }
    size_t p = at + 9;
    long first = -1;
    bool ok = true;
    // Each entry is a 2-byte index, one byte not read here, a 4-byte count, then count 8-byte
    // values; an entry with count 2 takes 7 + 16 = 23 bytes.
    for (size_t e = 0; e < entries && ok; ++e) {
      if (p + 7 > at + length) {
        ok = false;
        break;
      }
      const int index = static_cast<int>(BigEndian(b, p, 2));
      const long count = static_cast<long>(BigEndian(b, p + 3, 4));
      p += 7;
      // The first entry's count is taken as the number of replications the message carries.
      if (first < 0)
        first = count;
      // This checks that all of the entry's values lie inside the message before any is read.
      if (p + 8 * static_cast<size_t>(count) > at + length) {
        ok = false;
        break;
      }
      // evenCounts stays false across later messages once any entry differs from its message's
      // first.
      evenCounts = evenCounts && count == first;
      for (long k = 0; k < count; ++k, p += 8) {
        const std::uint64_t bits = BigEndian(b, p, 8);
        double value;
        // The 64 bits, assembled most significant first, are used as the double's bit pattern.
        std::memcpy(&value, &bits, sizeof value);
        observations.emplace_back(index, AsAsciiValue(value));
      }
    }
    // The entries must end exactly at the message's end; leftover bytes make the message
    // malformed.
    if (!ok || p != at + length) {
      fault = "a malformed message at byte " + std::to_string(at);
      break;
    }
    // A message with no entries adds no batches.
    messageBatches += first < 0 ? 0 : first;
    at += length;
  }
  // A file of exactly 256 bytes has no messages, so it is whole with messageBatches 0.
  whole = fault.empty();
}

testing::AssertionResult BinaryHoldsWhatItCounts(const std::string& bytes, int variables)
{
  const BinaryResults bin(bytes);
  if (!bin.whole)
    return testing::AssertionFailure() << "the binary file holds " << bin.fault;
  if (!bin.evenCounts)
    return testing::AssertionFailure()
           << "a message of the binary file has entries of different counts";
  if (bin.headerBatches != bin.messageBatches)
    return testing::AssertionFailure() << "the binary header says BATCHES=" << bin.headerBatches
                                       << " but its messages carry " << bin.messageBatches;
  // With 3 variables and BATCHES=4, the file must hold 12 observations.
  if (static_cast<long>(bin.observations.size()) != variables * bin.headerBatches)
    return testing::AssertionFailure()
           << "the binary file holds " << bin.observations.size() << " observations for "
           << bin.headerBatches << " batches of " << variables << " variables";
  return testing::AssertionSuccess() << "BATCHES=" << bin.headerBatches;
}

testing::AssertionResult FilesHoldWhatTheyCount(const std::string& ascii, const std::string& binary,
                                                int variables)
{
  const AsciiResults text(ascii);
  // batches keeps its -1 when no closing line matched.
  if (text.batches < 0)
    return testing::AssertionFailure() << "the ASCII file has no closing line";
  if (static_cast<long>(text.observations.size()) != variables * text.batches)
    return testing::AssertionFailure() << "the ASCII file holds " << text.observations.size()
                                       << " observation lines but says BATCHES=" << text.batches
                                       << " of " << variables << " variables";
  testing::AssertionResult bin = BinaryHoldsWhatItCounts(binary, variables);
  if (!bin)
    return bin;
  // The binary file is parsed again because BinaryHoldsWhatItCounts keeps its parse to itself.
  const BinaryResults b(binary);
  if (b.headerBatches != text.batches)
    return testing::AssertionFailure() << "the ASCII file says BATCHES=" << text.batches
                                       << " and the binary header BATCHES=" << b.headerBatches;
  // Both vectors hold variables x B entries by the checks above, so b.observations[k] stays in
  // range.
  for (size_t k = 0; k < text.observations.size(); ++k)
    if (text.observations[k] != b.observations[k])
      return testing::AssertionFailure()
             << "observation " << k << " is " << text.observations[k].first << ","
             << text.observations[k].second << " in the ASCII file and " << b.observations[k].first
             << "," << b.observations[k].second << " in the binary file";
  return testing::AssertionSuccess() << "BATCHES=" << text.batches;
}
