#include <gtest/gtest.h>

#include "random/LaggedFibonacci.h"
#include "random/UserDistributions.h"

extern double firstDrawAtStartup;

namespace {

// The global generator is a lagged-Fibonacci one seeded with 31415, already
// built when another unit's static initialiser draws from it.
TEST(GlobalGeneratorTest, IsSeededWith31415BeforeOtherStaticsRun)
{
  ASSERT_EQ(TheDistribution, static_cast<Distributions*>(&TheGenerator));
  LaggedFibonacci reference;
  reference.srnd(31415);
  EXPECT_EQ(firstDrawAtStartup, reference.rnd());
  EXPECT_EQ(TheDistribution->generator->rnd(), reference.rnd());
  EXPECT_EQ(static_cast<LaggedFibonacci*>(TheGenerator.generator)->nextIndex, 2);
}

}  // namespace
