#ifndef ZILVEX_TESTS_SUPPORT_RESULTFILESCHECK_H
#define ZILVEX_TESTS_SUPPORT_RESULTFILESCHECK_H

// Whether the result files of a run hold exactly what their closing line
// and header count, however the run ended.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// One observation: the reward variable's index and its value as the ASCII
// file writes it ("%.10f" less trailing zeros, at least one decimal).
using Observation = std::pair<int, std::string>;

// An ASCII result file: the closing line's batch count (-1 without one) and
// the observations in file order.
struct AsciiResults {
  long batches = -1;
  std::vector<Observation> observations;
  explicit AsciiResults(const std::string& text);
};

// A binary result (or detach) file: the header's batch count (-1 without
// one), the replications its data messages carry (the count of each
// message's first entry, added up), the observations in file order, whether
// the messages are well formed and fill the file exactly, and whether every
// entry of a message has the same count (as each report of a terminating
// run; a steady-state report gives each variable its own).
struct BinaryResults {
  long headerBatches = -1;
  long messageBatches = 0;
  std::vector<Observation> observations;
  bool whole = true;
  bool evenCounts = true;
  std::string fault;  // what is malformed, when `whole` is false
  explicit BinaryResults(const std::string& bytes);
};

// The binary file's header says B, its messages add up to B, and it holds
// variables x B observations.
testing::AssertionResult BinaryHoldsWhatItCounts(const std::string& bytes, int variables);

// Both files say B, the ASCII file holds variables x B observation lines,
// the binary messages add up to B, and both hold the same values in the
// same order.
testing::AssertionResult FilesHoldWhatTheyCount(const std::string& ascii, const std::string& binary,
                                                int variables);

#endif  // ZILVEX_TESTS_SUPPORT_RESULTFILESCHECK_H
