/*
 * Helpers that turn what a run wrote into a file's bytes, its lines or a hexadecimal dump.
 */
#include "tests/support/TestText.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::string Hex(const std::string& bytes)
{
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    // buf holds two digits, a blank and the terminator. The last blank is dropped after the loop,
    // so bytes 0x01 0xAB give "01 AB".
    std::snprintf(buf, sizeof(buf), "%02X ", c);
    out += buf;
  }
  if (!out.empty())
    out.pop_back();
  return out;
}
