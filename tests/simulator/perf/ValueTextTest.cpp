// The text of an observation in the ASCII result file is that of "%.10f"
// less its trailing zeros (one digit stays after the point); whole numbers
// and the lines are put together without the stream and printf machinery,
// and must read exactly as that rule gives.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "simulator/DataPacket.h"
#include "simulator/SimulatorClass.h"

namespace {

// The expected text: "%.10f", then trailing zeros dropped while the digit after the point stays,
// so 12.0 gives "12.0000000000" and then "12.0", and 0.5 gives "0.5". The 512-byte buffer holds
// even 1e308, whose 309 integer digits plus sign, point and 10 decimals take 321 characters. "inf"
// and "nan" have no zeros to drop and pass unchanged.
std::string reference(double value)
{
  std::vector<char> text(512);
  const int n = std::snprintf(text.data(), text.size(), "%.10f", value);
  std::string s(text.data(), static_cast<size_t>(n));
  while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.')
    s.pop_back();
  return s;
}

TEST(ValueText, MatchesTheFormattedTextForEveryKindOfValue)
{
  // Hand-picked edges: 1e-11 rounds to "0.0000000000" and so "0.0", and -1e-11 to "-0.0"; the
  // large ones cross 2^53, where doubles stop holding every integer, and reach the longest texts.
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                12.0,
                                0.5,
                                -0.5,
                                1e-11,
                                -1e-11,
                                2 + 4e-11,
                                0.1234567891,
                                99999999999999.0,
                                999999999999999.0,
                                1e15,
                                -1e15,
                                1e15 + 2,
                                9007199254740992.0,
                                1e16,
                                1e20,
                                1e308,
                                -1e308,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  // A fixed seed keeps the sample repeatable: whole numbers in [-1000000, 1000000], eighths in [0,
  // 124.875], and raw 64-bit patterns that include NaNs, infinities and subnormals.
  std::mt19937_64 rng(99);
  for (int i = 0; i < 2000; i++) {
    values.push_back(static_cast<double>(static_cast<std::int64_t>(rng() % 2000001) - 1000000));
    values.push_back(static_cast<double>(rng() % 1000) / 8.0);
    std::uint64_t bits = rng();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    values.push_back(any);
  }
  for (double v : values)
    ASSERT_EQ(SimulatorClass::FormatValue(v), reference(v)) << v;
}

TEST(ValueText, LinesHoldTheValuesOfBothPacketsLongOnesIncluded)
{
  // A simulator of the strong-firewall model (built in milliseconds).
  std::vector<std::string> args{"value_text", "-N", "1"};
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  auto sim = std::make_unique<SimulatorClass>(static_cast<int>(args.size()), argv.data());
  DataPacket sums(0, 0, 12, 3), squares(0, 0, 12, 3);
  const double first[] = {1.0, -1e308, 0.25};
  const double second[] = {1e300, 2.0, -0.0};
  // Only variable 11 holds values, three of them in each packet.
  sums.counts[11] = squares.counts[11] = 3;
  for (int i = 0; i < 3; i++) {
    sums.Value(11, i) = first[i];
    squares.Value(11, i) = second[i];
  }
  std::ostringstream both;
  sim->OutputDataCSV(&both, &sums, &squares);
  std::string expected;
  for (int i = 0; i < 3; i++)
    expected += "11," + reference(first[i]) + "," + reference(second[i]) + "\n";
  EXPECT_EQ(both.str(), expected);

  std::ostringstream one;
  // Without squares each line holds the sum alone, so 1.0 reads "11,1.0".
  sim->OutputDataCSV(&one, &sums, nullptr);
  EXPECT_EQ(one.str(), "11,1.0\n11," + reference(-1e308) + "\n11,0.25\n");
}

}  // namespace
