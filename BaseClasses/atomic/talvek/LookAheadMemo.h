#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_LOOKAHEADMEMO_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_LOOKAHEADMEMO_H

// Results of the continuation search by (state, remaining horizon).
//
// The continuation search is a pure function of the model state and the
// remaining horizon h, except for the idle depth, which counts from the
// search depth at which it ran: a DoNothing step found at depth d + k of a
// call made at depth d reports d + k.  The memo stores that depth relative
// to the call (k), with the two markers -1 (no step taken) and INT_MAX (the
// plan never idles) kept as they are, and adds the depth of the caller back
// on a hit.  Every comparison the tie rule makes is between idle depths of
// one call, so shifting all of them by the same depth changes none of its
// outcomes.
//
// Keys are the state bytes as CurrentState writes them.  They are stored as
// the bytes that differ from a reference state (the first one stored): a
// look-ahead moves few state variables away from the state it starts in,
// so a key takes a few dozen bytes instead of the whole state.  Entries
// live in large blocks, the hash table holds only indexes, so storing an
// entry allocates only when a block fills up or the table doubles.

#include <cstddef>
#include <cstdint>
#include <vector>

class LookAheadMemo {
public:
  struct Result {
    int row;  // attack-step row taken, -1 when none was
    int idle;  // idle depth relative to the call, -1 or INT_MAX as they are
    double payoff;
    double cost;
    double detection;
  };

  LookAheadMemo();
  ~LookAheadMemo();
  LookAheadMemo(const LookAheadMemo&) = delete;
  LookAheadMemo& operator=(const LookAheadMemo&) = delete;

  // Drops every entry; keys are then states of `stateBytes` bytes.
  void clear(int stateBytes);
  int stateBytes() const { return keyBytes; }
  std::size_t size() const { return count; }
  // Bytes held by the entries and the table.
  std::size_t memoryBytes() const;

  // The stored result for (h, state), or null.
  const Result* find(int h, const unsigned char* state);
  void insert(int h, const unsigned char* state, const Result& r);

  static int relativeIdle(int idle, int depth);
  static int absoluteIdle(int idle, int depth);

private:
  // One run of differing bytes: `length` bytes starting at `offset`.
  struct Run {
    std::uint32_t offset;
    std::uint32_t length;
  };

  struct EntryHeader {
    Result result;
    std::uint64_t hash;
    std::int32_t h;
    std::uint32_t encodedBytes;  // bytes of runs and their data after the header
  };

  // Encodes `state` as its differences from the reference into `encoded`
  // and returns the hash of (h, encoding).
  std::uint64_t encode(int h, const unsigned char* state);
  EntryHeader* entryAt(std::uint32_t offset) const;
  void grow();
  std::uint32_t store(const EntryHeader& header);

  int keyBytes;
  std::vector<unsigned char> reference;
  bool haveReference;
  std::vector<unsigned char> encoded;  // scratch for the key being looked up
  std::size_t encodedSize;

  // Entries packed into blocks; an entry never straddles two blocks.  An
  // entry is addressed by block * kBlockBytes + offset within the block.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  std::vector<unsigned char*> blocks;
  std::size_t blockUsed;

  // Open addressing with linear probing: entry address + 1, 0 when free.
  std::vector<std::uint32_t> table;
  std::vector<std::uint32_t> tableHash;  // low bits of each entry's hash
  std::size_t mask;
  std::size_t count;
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_LOOKAHEADMEMO_H
