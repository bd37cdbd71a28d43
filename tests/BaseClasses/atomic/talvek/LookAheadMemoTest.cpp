// The store of solved continuation searches: keys are exact state bytes and
// remaining horizons, idle depths move with the depth of the call.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "BaseClasses/atomic/talvek/LookAheadMemo.h"

namespace {

LookAheadMemo::Result resultFor(int n)
{
  return {n % 7, n % 3, 1.5 * n, 0.25 * n, 1.0 / (n + 1)};
}

void expectResult(const LookAheadMemo::Result* r, const LookAheadMemo::Result& want)
{
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->row, want.row);
  EXPECT_EQ(r->idle, want.idle);
  EXPECT_EQ(r->payoff, want.payoff);
  EXPECT_EQ(r->cost, want.cost);
  EXPECT_EQ(r->detection, want.detection);
}

TEST(LookAheadMemoTest, KeysAreTheExactBytesAndTheHorizon)
{
  // 21 bytes: a byte at every position of a word, and a tail after the
  // last whole word.
  const int size = 21;
  LookAheadMemo memo;
  memo.clear(size);
  const std::vector<unsigned char> base(size, 3);
  // The reference (first state stored), then states differing from it at
  // the first, a middle, a word-boundary and the last byte, in two places,
  // and in every byte.
  std::vector<std::vector<unsigned char>> states{base};
  for (std::vector<int> positions :
       {std::vector<int>{0}, {7}, {8}, {20}, {0, 20}, {5, 6, 7, 8, 9}}) {
    auto s = base;
    for (int p : positions)
      s[p] = 4;
    states.push_back(s);
  }
  states.emplace_back(size, 0);
  for (size_t i = 0; i < states.size(); i++) {
    EXPECT_EQ(memo.find(2, states[i].data()), nullptr) << i;
    memo.insert(2, states[i].data(), resultFor(static_cast<int>(i)));
  }
  EXPECT_EQ(memo.size(), states.size());
  for (size_t i = 0; i < states.size(); i++) {
    SCOPED_TRACE(i);
    expectResult(memo.find(2, states[i].data()), resultFor(static_cast<int>(i)));
    EXPECT_EQ(memo.find(3, states[i].data()), nullptr);
  }

  // A state that equals a stored one except in a byte where both differ
  // from the reference is another key.
  auto other = states[6];
  other[7] = 5;
  EXPECT_EQ(memo.find(2, other.data()), nullptr);

  memo.clear(size);
  EXPECT_EQ(memo.size(), 0u);
  EXPECT_EQ(memo.find(2, base.data()), nullptr);
}

TEST(LookAheadMemoTest, ManyEntriesAcrossTableGrowthAndBlocks)
{
  // Enough entries, each differing from the reference in many bytes, to
  // double the table many times and fill several blocks.
  const int size = 200;
  const int entries = 20000;
  LookAheadMemo memo;
  memo.clear(size);
  std::vector<unsigned char> s(size, 0);
  auto fill = [&](int n) {
    for (int i = 0; i < size; i++)
      s[i] = static_cast<unsigned char>((i % 4 == 0) ? (n >> (8 * ((i / 4) % 3))) : 0);
  };
  for (int n = 0; n < entries; n++) {
    fill(n);
    memo.insert(1 + n % 2, s.data(), resultFor(n));
  }
  EXPECT_GT(memo.memoryBytes(), std::size_t{2} << 20);
  for (int n = 0; n < entries; n++) {
    fill(n);
    expectResult(memo.find(1 + n % 2, s.data()), resultFor(n));
    ASSERT_EQ(memo.find(2 - n % 2, s.data()), nullptr) << n;
  }
}

TEST(LookAheadMemoTest, IdleDepthsMoveWithTheCallButNotTheMarkers)
{
  struct Case {
    int absolute;
    int depth;
    int relative;
  };
  for (const Case& c : {Case{3, 3, 0}, Case{5, 2, 3}, Case{-1, 4, -1}, Case{INT_MAX, 4, INT_MAX}}) {
    EXPECT_EQ(LookAheadMemo::relativeIdle(c.absolute, c.depth), c.relative);
    EXPECT_EQ(LookAheadMemo::absoluteIdle(c.relative, c.depth), c.absolute);
  }
  // Read back at another depth, a relative depth keeps its distance.
  EXPECT_EQ(LookAheadMemo::absoluteIdle(LookAheadMemo::relativeIdle(4, 2), 1), 3);
}

}  // namespace
