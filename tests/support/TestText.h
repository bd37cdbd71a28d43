#ifndef ZILVEX_TESTS_SUPPORT_TESTTEXT_H
#define ZILVEX_TESTS_SUPPORT_TESTTEXT_H

// Reading what a run wrote: whole files, lines and bytes.

#include <string>
#include <vector>

// The whole file, or "" when it cannot be read.
std::string ReadFile(const std::string& path);
// The lines of `text` without their line ends (a last line without one
// counts too).
std::vector<std::string> Lines(const std::string& text);
// Each byte as two upper-case hexadecimal digits, separated by blanks.
std::string Hex(const std::string& bytes);

#endif  // ZILVEX_TESTS_SUPPORT_TESTTEXT_H
