// Snapshots of a model's flat state: capture and restore, hash, comparison,
// assignment, printing and the stream format.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ToyModel.h"

namespace {

using LocalState = TALVEKModel::LocalState;

// A model whose flat state is a plain byte string, to give snapshots any
// content and size.
class BytesModel : public TALVEKModel {
public:
  // The model's whole flat state; its length is the snapshot size, so any byte pattern and any
  // size, zero included, can be snapshotted.
  std::vector<unsigned char> bytes;

  explicit BytesModel(std::vector<unsigned char> b) : bytes(std::move(b)) {}
  int StateSize() override { return static_cast<int>(bytes.size()); }
  // Copies the bytes into a buffer the caller sizes from StateSize; a zero-size model copies
  // nothing.
  void CurrentState(void* out) override
  {
    if (!bytes.empty())
      std::memcpy(out, bytes.data(), bytes.size());
  }
  void SetState(void* in) override
  {
    if (!bytes.empty())
      std::memcpy(bytes.data(), in, bytes.size());
  }
  // Identity conversions; no test in this file reads a utility.
  double convertCostToUtility(double c) override { return c; }
  double convertPayoffToUtility(double v) override { return v; }
  double convertDetectionToUtility(double d) override { return d; }
};

// A snapshot holding `content`.
std::unique_ptr<LocalState> snapshotOf(std::vector<unsigned char> content)
{
  // The model lives only inside this function: the snapshot is sized from it and filled by
  // GetLocalState, so the returned snapshot holds its own copy of the bytes.
  BytesModel model(std::move(content));
  auto s = std::make_unique<LocalState>(&model);
  model.GetLocalState(s.get());
  return s;
}

std::vector<unsigned char> contentOf(const LocalState& s)
{
  // Reads the first `size` bytes, so a snapshot whose size a read has shrunk shows only the
  // shorter content.
  return std::vector<unsigned char>(s.data, s.data + s.size);
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Rewinds after writing so the first read starts at the first byte.
File streamOf(const std::vector<unsigned char>& bytes)
{
  File f(std::tmpfile());
  if (!bytes.empty())  // an empty vector's data() may be null, which fwrite must not get
    std::fwrite(bytes.data(), 1, bytes.size(), f.get());
  std::rewind(f.get());
  return f;
}

std::vector<unsigned char> streamContent(FILE* f)
{
  // Rewinds first, so the position a write left behind does not matter.
  std::rewind(f);
  std::vector<unsigned char> out;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
    out.push_back(static_cast<unsigned char>(c));
  return out;
}

TEST(LocalStateTest, ModelMakesCapturesRestoresAndReleasesSnapshots)
{
  ToyModel m({doNothingRow(), goalRow()}, 1, 0, false);
  EXPECT_TRUE(m.HasLocalState());
  // ConstructLocalState fills the pointer it is passed; the cast checks that the object it makes
  // is a LocalState.
  State* s = nullptr;
  m.ConstructLocalState(s);
  auto* local = dynamic_cast<LocalState*>(s);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->size, m.StateSize());

  *m.goal->secondValue = 1;
  *m.weights[1]->secondValue = 3;
  // The bytes are taken before GetLocalState, so the memcmp checks that the snapshot holds exactly
  // the model's flat state.
  const auto captured = m.state();
  m.GetLocalState(s);
  EXPECT_EQ(std::memcmp(s->GetStatePtr(), captured.data(), captured.size()), 0);

  *m.goal->secondValue = 0;
  *m.weights[1]->secondValue = 0;
  // Both values were zeroed above, so only a restore from the snapshot can bring back 1 and 3.
  m.SetLocalState(s);
  EXPECT_EQ(m.state(), captured);
  m.DestructLocalState(s);
  // A null snapshot must be accepted without effect.
  m.DestructLocalState(nullptr);

  // A zero-size model reports no local state.
  BytesModel empty({});
  EXPECT_FALSE(empty.HasLocalState());
}

TEST(LocalStateTest, HashWeightsSignedBytesByPrimes)
{
  EXPECT_EQ(primes[0], 2);
  // The table holds 256 primes used in turn, so byte i is weighted by primes[i % 256].
  EXPECT_EQ(primes[255], 1619);

  std::vector<unsigned char> longer(257, 0);
  longer[0] = 1;
  // The first and last bytes both use primes[0] = 2, so the hash is 1*2 + 1*2 = 4.
  longer[256] = 1;  // weighted by the first prime again
  // Enough large bytes to pass 2^31: the sum wraps in 32 bits.
  std::vector<unsigned char> large(30000, 0x7F);
  std::int64_t wide = 0;
  for (size_t i = 0; i < large.size(); i++)
    wide += 0x7F * primes[i % 256];
  // Guards the case below: the expected value is the 64-bit sum cut to 32 bits, which only tests
  // wrapping if the sum really passed INT32_MAX.
  ASSERT_GT(wide, INT32_MAX);

  const struct {
    std::vector<unsigned char> bytes;
    int hash;
  } cases[] = {
      {{1, 1, 1}, 10},
      {{0xFF}, -2},
      {{0x00, 0x80}, -128 * 3},
      {longer, 4},
      {large, static_cast<int>(static_cast<std::uint32_t>(wide))},
      {{}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(snapshotOf(c.bytes)->hash(), c.hash) << c.bytes.size() << " bytes";
}

TEST(LocalStateTest, CompareOrdersByUnsignedBytesThenBySize)
{
  const struct {
    std::vector<unsigned char> a, b;
    int sign;
  } cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{1, 2, 3}, {1, 2, 4}, -1},
      {{0xFF}, {0x01}, 1},  // 255 above 1, though -1 below 1 as signed
      {{1, 2}, {1, 2, 0}, -1},
      {{1, 2, 0}, {1, 2}, 1},
      {{}, {}, 0},
  };
  for (const auto& c : cases) {
    const int result = snapshotOf(c.a)->compare(*snapshotOf(c.b));
    // Only the sign of compare is specified, so the result is folded to -1, 0 or 1 before
    // matching.
    EXPECT_EQ((result > 0) - (result < 0), c.sign)
        << ::testing::PrintToString(c.a) << " vs " << ::testing::PrintToString(c.b);
  }
}

TEST(LocalStateTest, AssignmentCopiesTheBytes)
{
  auto target = snapshotOf({1, 2, 3});
  auto source = snapshotOf({7, 8, 9});
  State& asState = *target;
  // Assignment through a State reference goes through the virtual operator= that OtherState also
  // overrides, so LocalState's own version must copy the bytes.
  asState = *source;
  EXPECT_EQ(contentOf(*target), (std::vector<unsigned char>{7, 8, 9}));
  *target = *target;
  EXPECT_EQ(contentOf(*target), (std::vector<unsigned char>{7, 8, 9}));
  *source = *snapshotOf({4, 5, 6});  // through the snapshot's own type
  EXPECT_EQ(contentOf(*source), (std::vector<unsigned char>{4, 5, 6}));
}

// Another kind of snapshot, for the checks on the other operand.
class OtherState : public State {
public:
  void print() override {}
  int fwriteState(FILE*) override { return 0; }
  int freadState(FILE*) override { return 0; }
  State& operator=(State const&) override { return *this; }
  void SetState(BaseModelClass const*) override {}
  void GetState(BaseModelClass const*) override {}
  void* GetStatePtr() override { return nullptr; }
};

TEST(LocalStateDeathTest, MismatchedOperandsEndTheProgram)
{
  auto three = snapshotOf({1, 2, 3});
  auto two = snapshotOf({1, 2});
  OtherState other;
  // Assigning snapshots of different sizes aborts on an assertion comparing the two sizes.
  EXPECT_DEATH(*three = *two, "size == _localS->size, file TALVEKModel, line 1160");
  // Assigning from, or comparing with, a state that is not a LocalState aborts with a message
  // naming LocalState.
  EXPECT_DEATH(static_cast<State&>(*three) = other, "LocalState");
  EXPECT_DEATH(three->compare(other), "LocalState");
  // A model whose state does not fit the snapshot's array.
  BytesModel bigger({1, 2, 3, 4});
  // A four-byte model cannot be captured into, or restored from, a three-byte snapshot.
  EXPECT_DEATH(bigger.GetLocalState(three.get()), "fits");
  EXPECT_DEATH(bigger.SetLocalState(three.get()), "fits");
}

TEST(LocalStateTest, PrintWritesEachByteAsASignedNumber)
{
  // Each byte is printed as a signed number five characters wide: 0xFF prints as -1, then one
  // newline.
  auto s = snapshotOf({1, 0xFF, 42});
  ::testing::internal::CaptureStdout();
  s->print();
  // Flushes stdout so buffered output reaches the capture before it ends.
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "    1   -1   42\n");
}

TEST(LocalStateTest, WriteThenReadRoundTrips)
{
  auto first = snapshotOf({0xAB, 0x01, 0xFF});
  auto second = snapshotOf({9, 8, 7});
  File f(std::tmpfile());
  ASSERT_EQ(first->fwriteState(f.get()), 0);
  // The format is the size as four bytes, low byte first as expected here, then the data bytes.
  EXPECT_EQ(streamContent(f.get()),
            (std::vector<unsigned char>{0x03, 0x00, 0x00, 0x00, 0xAB, 0x01, 0xFF}));
  // streamContent left the position at the start, so seek to the end to append the second record
  // after the first.
  std::fseek(f.get(), 0, SEEK_END);
  ASSERT_EQ(second->fwriteState(f.get()), 0);

  // Snapshots follow one another in the stream.
  std::rewind(f.get());
  auto back = snapshotOf({0, 0, 0});
  // A three-byte target reads each record in turn; a read at end of stream returns 1.
  ASSERT_EQ(back->freadState(f.get()), 0);
  EXPECT_EQ(contentOf(*back), contentOf(*first));
  ASSERT_EQ(back->freadState(f.get()), 0);
  EXPECT_EQ(contentOf(*back), contentOf(*second));
  EXPECT_EQ(back->freadState(f.get()), 1);  // at the end
}

TEST(LocalStateTest, ReadRejectsBrokenStreamsAndKeepsTheSnapshot)
{
  const struct {
    const char* what;
    std::vector<unsigned char> stream;
  } cases[] = {
      {"cut inside the data", {0x03, 0x00, 0x00, 0x00, 0x05, 0x06}},
      {"cut inside the size", {0x03, 0x00}},
      {"empty", {}},
      {"negative size", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
      {"size above the capacity", {0x04, 0x00, 0x00, 0x00, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    auto s = snapshotOf({1, 2, 3});
    File f = streamOf(c.stream);
    EXPECT_EQ(s->freadState(f.get()), 1) << c.what;
    EXPECT_EQ(s->size, 3) << c.what;
    EXPECT_EQ(contentOf(*s), (std::vector<unsigned char>{1, 2, 3})) << c.what;
  }

  // A smaller size fits the array and is taken.
  auto s = snapshotOf({1, 2, 3});
  File f = streamOf({0x02, 0x00, 0x00, 0x00, 8, 9});
  // A size of 2 is within the capacity of 3, so it is accepted and the snapshot's size becomes 2.
  EXPECT_EQ(s->freadState(f.get()), 0);
  EXPECT_EQ(contentOf(*s), (std::vector<unsigned char>{8, 9}));
}

TEST(LocalStateTest, WriteReportsAStreamThatTakesNoBytes)
{
  auto s = snapshotOf({1, 2, 3});
  // A read-only stream accepts no bytes, so the very first write fails.
  File readOnly(std::fopen("/dev/null", "r"));
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(s->fwriteState(readOnly.get()), 1);

  // Room for the size field but not for all of the data.
  char buffer[5];
  // Five bytes hold the four-byte size and one data byte, so the write fails partway through the
  // data.
  File small(fmemopen(buffer, sizeof buffer, "w"));
  ASSERT_NE(small, nullptr);
  // Unbuffered, each fwrite meets the full buffer at once instead of at close.
  std::setvbuf(small.get(), nullptr, _IONBF, 0);
  EXPECT_EQ(s->fwriteState(small.get()), 1);
  // The size field was still written before the data failed.
  EXPECT_EQ(buffer[0], 3);
}

}  // namespace
