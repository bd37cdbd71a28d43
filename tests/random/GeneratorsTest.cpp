#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "random/LaggedFibonacci.h"
#include "random/MersenneTwister.h"
#include "random/Tausworthe.h"

namespace {

// ---------------------------------------------------------------------------
// Lagged Fibonacci
// ---------------------------------------------------------------------------

// Reference model of the lagged-Fibonacci generator on integers: every value
// of the floating-point generator is k * 2^-52 with 0 <= k < 2^52, and each
// of its additions mod 1 is exact, so it must agree bit for bit with the
// same recurrences mod 2^52 (the "odd" flags become the low bits).
class IntegerLaggedFibonacci {
public:
  static constexpr std::uint64_t M = std::uint64_t{1} << 52;

  void start(std::int32_t seed)
  {
    std::uint64_t x[199] = {};
    std::uint64_t boot = static_cast<std::uint64_t>(seed + 2) << 1;
    for (int j = 0; j < 100; j++) {
      x[j] = boot;
      boot <<= 1;
      if (boot >= M)
        boot -= M - 2;
    }
    x[1] += 1;
    std::int32_t bits = seed;
    int rounds = 69;
    while (rounds != 0) {
      for (int j = 99; j > 0; j--)
        x[2 * j] = x[j];
      for (int j = 198; j >= 64; j -= 2)
        x[199 - j] = x[j] & ~std::uint64_t{1};
      for (int j = 198; j >= 100; j--) {
        if (x[j] & 1) {
          x[j - 63] = (x[j - 63] + x[j]) % M;
          x[j - 100] = (x[j - 100] + x[j]) % M;
        }
      }
      if (bits & 1) {
        for (int j = 100; j > 0; j--)
          x[j] = x[j - 1];
        x[0] = x[100];
        if (x[100] & 1)
          x[37] = (x[37] + x[100]) % M;
      }
      if (bits != 0)
        bits >>= 1;
      else
        rounds--;
    }
    for (int j = 0; j < 37; j++)
      ran[j + 63] = x[j];
    for (int j = 37; j < 100; j++)
      ran[j - 37] = x[j];
  }

  // Next block of 100 values.
  std::vector<std::uint64_t> block()
  {
    std::vector<std::uint64_t> a(200);
    for (int j = 0; j < 100; j++)
      a[j] = ran[j];
    // Continue the sequence X_j = X_{j-100} + X_{j-37} to form the new state.
    for (int j = 100; j < 200; j++)
      a[j] = (a[j - 100] + a[j - 37]) % M;
    for (int j = 0; j < 100; j++)
      ran[j] = a[100 + j];
    a.resize(100);
    return a;
  }

  std::uint64_t ran[100];
};

std::uint64_t toInteger(double v)
{
  return static_cast<std::uint64_t>(v * 0x1p52);
}

class LaggedFibonacciTest : public ::testing::Test {
protected:
  // ran_u is shared by every test of this binary: start from a known state.
  void SetUp() override { ranf_start(31415); }
};

TEST_F(LaggedFibonacciTest, MatchesIntegerModelForSeedsAcrossTheRange)
{
  for (std::int32_t seed : {0, 1, 2, 31415, 123456789, 0x3fffffff, 0x40000000, 2147483645}) {
    SCOPED_TRACE(seed);
    IntegerLaggedFibonacci ref;
    ref.start(seed);

    ranf_start(seed);
    for (int j = 0; j < 100; j++) {
      ASSERT_EQ(toInteger(ran_u[j]), ref.ran[j]) << "ran_u[" << j << "]";
      ASSERT_EQ(ran_u[j], static_cast<double>(ref.ran[j]) * 0x1p-52);
    }

    // A seeded generator hands out the second block after seeding, then the
    // following ones; 300 draws cross two refills.
    LaggedFibonacci g;
    g.srnd(static_cast<std::uint32_t>(seed));
    ref.block();
    for (int b = 0; b < 3; b++) {
      const std::vector<std::uint64_t> expected = ref.block();
      for (int j = 0; j < 100; j++) {
        const double v = g.rnd();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        ASSERT_EQ(v, static_cast<double>(expected[j]) * 0x1p-52) << "block " << b << " value " << j;
      }
    }
  }
}

TEST_F(LaggedFibonacciTest, OutputFollowsTheLaggedRecurrence)
{
  LaggedFibonacci g;
  g.srnd(987654);
  std::vector<double> v(1000);
  for (double& x : v)
    x = g.rnd();
  for (std::size_t j = 100; j < v.size(); j++) {
    double s = v[j - 100] + v[j - 37];
    if (s >= 1.0)
      s -= 1.0;
    ASSERT_EQ(v[j], s) << j;
  }
}

TEST_F(LaggedFibonacciTest, SequenceIsTheSecondAndLaterArraysAfterSeeding)
{
  const std::int32_t seed = 4711;
  std::vector<double> arrays(400);
  ranf_start(seed);
  for (int k = 0; k < 4; k++)
    ranf_array(&arrays[100 * k], 100);

  LaggedFibonacci g;
  g.srnd(seed);
  EXPECT_EQ(g.nextIndex, 0);
  // The 101st draw makes exactly one refill and returns its first value.
  for (int j = 100; j < 301; j++)
    ASSERT_EQ(g.rnd(), arrays[j]) << j;
  EXPECT_EQ(g.nextIndex, 1);

  // Seeding again at position 0 gives the same 100 values.
  LaggedFibonacci h;
  h.srnd(seed);
  std::vector<double> first(100);
  for (double& x : first)
    x = h.rnd();
  EXPECT_EQ(h.nextIndex, 100);
  h.nextIndex = 0;
  h.srnd(seed);
  for (int j = 0; j < 100; j++)
    ASSERT_EQ(h.rnd(), first[j]);
}

TEST_F(LaggedFibonacciTest, ReseedingKeepsThePosition)
{
  LaggedFibonacci g;
  g.srnd(5);
  for (int j = 0; j < 42; j++)
    g.rnd();
  g.srnd(77);
  EXPECT_EQ(g.nextIndex, 42);

  LaggedFibonacci fresh;
  fresh.srnd(77);
  EXPECT_EQ(g.rnd(), fresh.randomBuffer[42]);
}

TEST_F(LaggedFibonacciTest, SeedingOneGeneratorChangesAnotherAtItsNextRefill)
{
  LaggedFibonacci a, b, reference;
  a.srnd(1000);
  reference.srnd(1000);
  std::vector<double> expected(150);
  for (double& x : expected)
    x = reference.rnd();

  a.srnd(1000);  // shared state back to where reference started
  for (int j = 0; j < 100; j++)
    ASSERT_EQ(a.rnd(), expected[j]);
  b.srnd(2000);  // re-seeds the shared state under a's feet
  const double afterRefill = a.rnd();
  EXPECT_NE(afterRefill, expected[100]);

  // a's refill was the third block after seeding with 2000.
  LaggedFibonacci c;
  c.srnd(2000);
  for (int j = 0; j < 100; j++)
    c.rnd();
  EXPECT_EQ(afterRefill, c.rnd());
}

TEST_F(LaggedFibonacciTest, NewGeneratorHasAZeroedBufferAndPositionZero)
{
  LaggedFibonacci g;
  EXPECT_EQ(g.nextIndex, 0);
  for (double v : g.randomBuffer)
    ASSERT_EQ(v, 0.0);
}

// Seeds outside 0..2147483645 (as signed 32-bit) have no usable state of
// their own; they are reduced to their low 30 bits, and in-range seeds are
// used whole.
TEST_F(LaggedFibonacciTest, OutOfRangeSeedsAreReducedToThirtyBits)
{
  struct Case {
    std::uint32_t seed;
    std::int32_t equivalent;
  };
  const Case cases[] = {
      {0xFFFFFFFFu, 0x3fffffff},  // -1: would never end
      {0x80000000u, 0},  // most negative
      {0xC0000005u, 5},  // negative
      {2147483646u, 2147483646 & 0x3fffffff},  // seed + 2 would overflow
      {2147483647u, 0x3fffffff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    ranf_start(c.equivalent);
    double expected[100];
    std::memcpy(expected, ran_u, sizeof expected);

    LaggedFibonacci g;
    g.srnd(c.seed);  // must terminate
    ranf_start(static_cast<std::int32_t>(c.seed));
    for (int j = 0; j < 100; j++)
      ASSERT_EQ(ran_u[j], expected[j]) << j;
  }

  // No masking inside the range: 2^30 + 5 is not 5.
  ranf_start(5);
  double five[100];
  std::memcpy(five, ran_u, sizeof five);
  ranf_start(0x40000005);
  EXPECT_NE(std::memcmp(five, ran_u, sizeof five), 0);
}

TEST_F(LaggedFibonacciTest, ArrayCycleMarksItsBuffer)
{
  // No code calls it before this test, so the pointer is still at its
  // static initial value.
  EXPECT_EQ(ranf_arr_ptr, &ranf_arr_sentinel);
  EXPECT_EQ(ranf_arr_sentinel, -1.0);

  ranf_start(31415);
  std::vector<double> expected(1009);
  ranf_array(expected.data(), 1009);
  ranf_start(31415);
  const double first = ranf_arr_cycle();
  EXPECT_EQ(first, expected[0]);
  EXPECT_EQ(ranf_arr_buf[100], -1.0);
  EXPECT_EQ(ranf_arr_buf[1008], expected[1008]);
  EXPECT_EQ(ranf_arr_ptr, ranf_arr_buf + 1);
}

// ---------------------------------------------------------------------------
// Tausworthe
// ---------------------------------------------------------------------------

TEST(TauswortheTest, FirstValuesOfKnownSeeds)
{
  Tausworthe g;
  EXPECT_EQ(g.state, 0u);

  g.srnd(1);
  EXPECT_EQ(g.rnd(), 8193 * 4.656612875245797e-10);
  EXPECT_EQ(g.state, 8193u);

  g.srnd(67100672u);  // 0x03FFE000
  EXPECT_EQ(g.rnd(), 1.0);
  EXPECT_EQ(g.state, 0x7fffffffu);
}

TEST(TausworthePropertiesTest, ZeroStateStaysZero)
{
  for (std::uint32_t seed : {0u, 2147483648u}) {
    SCOPED_TRACE(seed);
    Tausworthe g;
    g.srnd(seed);
    for (int j = 0; j < 5; j++)
      ASSERT_EQ(g.rnd(), 0.0);
  }
}

TEST(TausworthePropertiesTest, ValuesStayInTheClosedUnitInterval)
{
  Tausworthe g;
  g.srnd(12345);
  for (int j = 0; j < 100000; j++) {
    const double v = g.rnd();
    ASSERT_GE(v, 0.0);
    ASSERT_LE(v, 1.0);
    ASSERT_LE(g.state, 0x7fffffffu);
  }
}

// ---------------------------------------------------------------------------
// Mersenne twister
// ---------------------------------------------------------------------------

TEST(MersenneTwisterTest, FirstValuesOfSeed5489)
{
  MersenneTwister g;
  g.srnd(5489);
  EXPECT_EQ(g.rnd(), (3499211612.0 + 0.5) * 0x1p-32);
  EXPECT_EQ(g.rnd(), (581869302.0 + 0.5) * 0x1p-32);
}

TEST(MersenneTwisterTest, MatchesTheStandardEngineAcrossRegenerations)
{
  for (std::uint32_t seed : {5489u, 18671867u, 0u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    MersenneTwister g;
    g.srnd(seed);
    std::mt19937 ref(seed);
    for (int j = 0; j < 2000; j++) {
      const std::uint32_t word = static_cast<std::uint32_t>(ref());
      if (j % 2 == 0) {
        ASSERT_EQ(g.rnd_int32(), word) << j;
      } else {
        const double v = g.rnd();
        ASSERT_EQ(v, (word + 0.5) * 2.3283064365386963e-10) << j;
        ASSERT_GT(v, 0.0);
        ASSERT_LT(v, 1.0);
      }
    }
  }
}

TEST(MersenneTwisterTest, UnseededBehavesAsSeededWith18671867)
{
  MersenneTwister unseeded, seeded;
  EXPECT_FALSE(unseeded.seeded);
  EXPECT_EQ(unseeded.nextWord, 624);
  seeded.srnd(18671867);
  for (int j = 0; j < 700; j++)
    ASSERT_EQ(unseeded.rnd(), seeded.rnd()) << j;
  EXPECT_TRUE(unseeded.seeded);
}

TEST(MersenneTwisterTest, ReseedingRestartsTheSequence)
{
  MersenneTwister g;
  g.srnd(5489);
  for (int j = 0; j < 10; j++)
    g.rnd();
  g.srnd(5489);
  EXPECT_EQ(g.nextWord, 624);
  EXPECT_EQ(g.rnd_int32(), 3499211612u);
}

TEST(MersenneTwisterTest, MatrixA)
{
  MersenneTwister g;
  EXPECT_EQ(g.getMatrixA(0), 0u);
  EXPECT_EQ(g.getMatrixA(1), 0x9908b0dfu);
}

// The generators are used through the interface.
TEST(GeneratorInterfaceTest, DeletingThroughTheBaseIsClean)
{
  std::vector<RandomNumberGenerator*> all = {new LaggedFibonacci(), new Tausworthe(),
                                             new MersenneTwister()};
  for (RandomNumberGenerator* g : all) {
    g->srnd(99);
    const double v = g->rnd();
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
    delete g;
  }
}

}  // namespace
