/*
 * Holds helpers for the trace sink tests. CountOf counts non-overlapping occurrences of a string.
 * CheckXml writes a document to a file named after the running test, runs an external Python
 * checker on it and returns the checker's output split into lines, with success taken from the
 * checker's exit status.
 */
#ifndef ZILVEX_TESTS_SIMULATOR_TRACE_SINKS_TRACESINKTESTSUPPORT_H
#define ZILVEX_TESTS_SIMULATOR_TRACE_SINKS_TRACESINKTESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestText.h"

inline int CountOf(const std::string& text, const std::string& needle)
{
  int count = 0;
  // Each search resumes after the end of the last match, so matches never overlap; "aa" occurs
  // once in "aaa".
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// Runs python3's XML parser on `xml` through check_xml.py; returns its
// output lines, and false in `wellFormed` when the document does not parse.
inline std::vector<std::string> CheckXml(const std::string& xml, bool* wellFormed)
{
  // The running test's name makes the file name, giving each test its own file.
  const std::string path = std::string("trace_sinks_")
                           + ::testing::UnitTest::GetInstance()->current_test_info()->name()
                           + ".xml";
  {
    // The inner block closes the file, flushing it before the checker reads it.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << xml;
  }
  const std::string command = std::string("python3 ") + TRACE_SINKS_XML_CHECKER + " " + path;
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *wellFormed = false;
    return {};
  }
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  // Only exit status 0 counts as well formed; a failed run still returns whatever lines the
  // checker printed.
  const int status = pclose(pipe);
  *wellFormed = status == 0;
  std::remove(path.c_str());
  return Lines(output);
}

#endif  // ZILVEX_TESTS_SIMULATOR_TRACE_SINKS_TRACESINKTESTSUPPORT_H
