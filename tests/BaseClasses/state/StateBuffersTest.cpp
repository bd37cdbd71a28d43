/*
 * Checks the StateBuffers helpers that copy typed values to and from raw byte buffers, for bool,
 * char, double, float, int and short. The tests cover round trips at an unaligned address and zero
 * or negative counts that copy nothing.
 */
#include "BaseClasses/state/StateBuffers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

template <class T>
class StateBuffersTest : public testing::Test {
};

using BufferTypes = testing::Types<bool, char, double, float, int, short>;
TYPED_TEST_SUITE(StateBuffersTest, BufferTypes);

// Values go to an odd address between guard bytes: only n elements move,
// and no alignment is assumed.
TYPED_TEST(StateBuffersTest, ArraysAndSingleValuesRoundTripAtAnyAddress)
{
  using T = TypeParam;
  const T source[3] = {static_cast<T>(1), static_cast<T>(0), static_cast<T>(-3)};
  // Two guard bytes surround three elements, and writing from raw + 1 puts the data at an odd
  // address.
  unsigned char raw[3 * sizeof(T) + 2];
  std::memset(raw, 0xAB, sizeof raw);

  writeArray<T>(source, raw + 1, 3);
  EXPECT_EQ(raw[0], 0xAB);
  EXPECT_EQ(raw[sizeof raw - 1], 0xAB);
  T back[3] = {};
  readArray<T>(back, raw + 1, 3);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(back[i], source[i]) << "element " << i;

  writeMemory<T>(static_cast<T>(-3), raw + 1);
  T one = static_cast<T>(0);
  // readMemory2 takes the source first and the destination second, the reverse of readArray's
  // order.
  readMemory2<T>(raw + 1, &one);
  EXPECT_EQ(one, static_cast<T>(-3));
}

TEST(StateBuffersCountTest, EmptyOrNegativeCountCopiesNothing)
{
  int values[2] = {5, 6};
  unsigned char buffer[8];
  std::memset(buffer, 0xAB, sizeof buffer);
  // Counts of 0 and -1 must leave all eight bytes at 0xAB.
  writeArray<int>(values, buffer, 0);
  writeArray<int>(values, buffer, -1);
  for (unsigned char b : buffer)
    EXPECT_EQ(b, 0xAB);
  // A negative read count must leave the destination array untouched.
  readArray<int>(values, buffer, -4);
  EXPECT_EQ(values[0], 5);
  EXPECT_EQ(values[1], 6);
}

}  // namespace
