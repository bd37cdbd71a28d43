/*
 * Memoizes search results by horizon and state bytes: a key is encoded as the runs of bytes that
 * differ from a reference state, hashed, and found through an open-addressed table of 32-bit entry
 * addresses. Entries, each a header plus its runs, are packed into 1 MiB blocks that only clear
 * and the destructor free. find and insert each encode first, leaving the key in the scratch
 * buffer that find compares against and store copies.
 */
#include "BaseClasses/atomic/talvek/LookAheadMemo.h"

#include <climits>
#include <cstring>

#include "BaseClasses/ZilvexAssert.h"

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;

std::uint64_t mix(std::uint64_t h, std::uint64_t word)
{
  h ^= word * 0xC2B2AE3D27D4EB4FULL;
  h = (h << 31) | (h >> 33);
  return h * kMultiplier;
}

std::uint64_t finish(std::uint64_t h)
{
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 32;
  return h;
}

// Leftover bytes are zero-padded into one last word that also carries n in its top bits, so the
// length takes part in the hash.
std::uint64_t hashBytes(std::uint64_t h, const unsigned char* p, std::size_t n)
{
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = mix(h, w);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, p + i, n - i);
  return mix(h, tail ^ (static_cast<std::uint64_t>(n) << 56));
}

// Keeps each entry header 8-byte aligned within its block; for example 67 becomes 72.
constexpr std::size_t alignUp(std::size_t n)
{
  return (n + 7) & ~std::size_t{7};
}

}  // namespace

LookAheadMemo::LookAheadMemo()
  : keyBytes(0), haveReference(false), encodedSize(0), blockUsed(0), mask(0), count(0)
{
}

LookAheadMemo::~LookAheadMemo()
{
  for (unsigned char* b : blocks)
    delete[] b;
}

void LookAheadMemo::clear(int stateBytes)
{
  for (unsigned char* b : blocks)
    delete[] b;
  blocks.clear();
  blockUsed = 0;
  table.clear();
  tableHash.clear();
  mask = 0;
  count = 0;
  keyBytes = stateBytes > 0 ? stateBytes : 0;
  reference.assign(static_cast<std::size_t>(keyBytes), 0);
  haveReference = false;
  // The worst encoding: every other byte differs.
  encoded.assign(static_cast<std::size_t>(keyBytes) * (1 + sizeof(Run)) + sizeof(Run), 0);
  encodedSize = 0;
}

std::size_t LookAheadMemo::memoryBytes() const
{
  return blocks.size() * kBlockBytes + table.capacity() * sizeof(std::uint32_t)
         + tableHash.capacity() * sizeof(std::uint32_t) + encoded.capacity() + reference.capacity();
}

// An idle depth of 7 from a call at depth 5 is stored as 2, and absoluteIdle(2, 3) gives 5 for a
// caller at depth 3; -1 and INT_MAX pass through unchanged.
int LookAheadMemo::relativeIdle(int idle, int depth)
{
  return (idle == -1 || idle == INT_MAX) ? idle : idle - depth;
}

int LookAheadMemo::absoluteIdle(int idle, int depth)
{
  return (idle == -1 || idle == INT_MAX) ? idle : idle + depth;
}

// The reference is the first state passed to find or insert after clear, whether or not it is
// stored. Each run is a Run header followed by its bytes: a 16-byte state that differs at bytes 3,
// 4 and 10 encodes as {3,2} plus 2 bytes and {10,1} plus 1 byte, 19 bytes in all.
std::uint64_t LookAheadMemo::encode(int h, const unsigned char* state)
{
  if (!haveReference) {
    if (keyBytes > 0)
      std::memcpy(reference.data(), state, static_cast<std::size_t>(keyBytes));
    haveReference = true;
  }
  const unsigned char* ref = reference.data();
  unsigned char* out = encoded.data();
  std::size_t used = 0;
  const std::size_t n = static_cast<std::size_t>(keyBytes);
  std::size_t i = 0;
  while (i < n) {
    // Skip equal bytes a word at a time.
    while (i + 8 <= n) {
      std::uint64_t a, b;
      std::memcpy(&a, state + i, 8);
      std::memcpy(&b, ref + i, 8);
      if (a != b)
        break;
      i += 8;
    }
    while (i < n && state[i] == ref[i])
      i++;
    if (i == n)
      break;
    std::size_t end = i + 1;
    while (end < n && state[end] != ref[end])
      end++;
    const Run run{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(end - i)};
    std::memcpy(out + used, &run, sizeof run);
    used += sizeof run;
    std::memcpy(out + used, state + i, end - i);
    used += end - i;
    i = end;
  }
  encodedSize = used;
  return finish(hashBytes(static_cast<std::uint64_t>(h) * kMultiplier, out, used));
}

LookAheadMemo::EntryHeader* LookAheadMemo::entryAt(std::uint32_t address) const
{
  const std::size_t block = address / kBlockBytes;
  return reinterpret_cast<EntryHeader*>(blocks[block] + (address % kBlockBytes));
}

// Encodes before the empty check, so even a first lookup fixes the reference; with no entries the
// table may have no slots to probe.
const LookAheadMemo::Result* LookAheadMemo::find(int h, const unsigned char* state)
{
  const std::uint64_t hash = encode(h, state);
  if (count == 0)
    return nullptr;
  const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
  // The probe ends at the first free slot, and insert keeps the table at most half full, so one
  // exists. The tag from the hash's upper 32 bits rejects most entries before the full comparison.
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = table[at];
    if (slot == 0)
      return nullptr;
    if (tableHash[at] != tag)
      continue;
    EntryHeader* e = entryAt(slot - 1);
    if (e->hash == hash && e->h == h && e->encodedBytes == encodedSize
        && std::memcmp(e + 1, encoded.data(), encodedSize) == 0)
      return &e->result;
  }
}

// An entry that would cross the end of the current block starts a new block, and the old block's
// tail stays unused.
std::uint32_t LookAheadMemo::store(const EntryHeader& header)
{
  const std::size_t bytes = alignUp(sizeof header + encodedSize);
  ZILVEX_ASSERT(bytes <= kBlockBytes, "LookAheadMemo", __LINE__);
  if (blocks.empty() || blockUsed + bytes > kBlockBytes) {
    blocks.push_back(new unsigned char[kBlockBytes]);
    blockUsed = 0;
  }
  const std::size_t address = (blocks.size() - 1) * kBlockBytes + blockUsed;
  ZILVEX_ASSERT(address < 0xFFFFFFFFu, "LookAheadMemo", __LINE__);
  unsigned char* at = blocks.back() + blockUsed;
  std::memcpy(at, &header, sizeof header);
  std::memcpy(at + sizeof header, encoded.data(), encodedSize);
  blockUsed += bytes;
  return static_cast<std::uint32_t>(address);
}

// The size stays a power of two so that mask picks a slot. Entries are rehashed from the hash
// saved in their header, so they are neither re-encoded nor moved.
void LookAheadMemo::grow()
{
  const std::size_t size = table.empty() ? 1024 : table.size() * 2;
  std::vector<std::uint32_t> oldTable;
  oldTable.swap(table);
  table.assign(size, 0);
  tableHash.assign(size, 0);
  mask = size - 1;
  for (std::uint32_t slot : oldTable) {
    if (slot == 0)
      continue;
    const std::uint64_t hash = entryAt(slot - 1)->hash;
    std::size_t at = hash & mask;
    while (table[at] != 0)
      at = (at + 1) & mask;
    table[at] = slot;
    tableHash[at] = static_cast<std::uint32_t>(hash >> 32);
  }
}

void LookAheadMemo::insert(int h, const unsigned char* state, const Result& r)
{
  // The search looks up deeper states between its find and its insert, so
  // the key is encoded again.
  const std::uint64_t hash = encode(h, state);
  // At 512 entries in 1024 slots, 513 * 2 = 1026 exceeds 1024, so the table doubles to 2048.
  if ((count + 1) * 2 > table.size())
    grow();
  EntryHeader header{r, hash, h, static_cast<std::uint32_t>(encodedSize)};
  // Addresses are stored plus 1 because 0 marks a free slot.
  const std::uint32_t slot = store(header) + 1;
  std::size_t at = hash & mask;
  while (table[at] != 0)
    at = (at + 1) & mask;
  table[at] = slot;
  tableHash[at] = static_cast<std::uint32_t>(hash >> 32);
  count++;
}
