/*
 * Keeps 624 state words, regenerates all of them whenever the read position reaches 624, and
 * tempers each word as it is read; rnd then maps that word into (0, 1).
 */
#include "random/MersenneTwister.h"

namespace {
constexpr int N = 624;
constexpr int M = 397;
constexpr std::uint32_t UNSEEDED_SEED = 18671867u;
}  // namespace

void MersenneTwister::srnd(std::uint32_t seed)
{
  stateWords[0] = seed;
  for (int i = 1; i < N; i++) {
    const std::uint32_t prev = stateWords[i - 1];
    // Each word follows from the one before, so the whole table derives from the seed word.
    stateWords[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<std::uint32_t>(i);
  }
  // Forces a full regeneration before the next word is read.
  nextWord = N;
  seeded = true;
}

std::uint32_t MersenneTwister::rnd_int32()
{
  if (nextWord >= N) {
    if (!seeded)
      srnd(UNSEEDED_SEED);
    // In increasing k, so the last word already uses the new stateWords[0].
    for (int k = 0; k < N; k++) {
      const std::uint32_t y =
          (stateWords[k] & 0x80000000u) | (stateWords[(k + 1) % N] & 0x7fffffffu);
      stateWords[k] = stateWords[(k + M) % N] ^ (y >> 1) ^ getMatrixA(y & 1u);
    }
    nextWord = 0;
  }
  std::uint32_t y = stateWords[nextWord];
  nextWord++;
  y ^= (y >> 11);
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= (y >> 18);
  return y;
}

double MersenneTwister::rnd()
{
  const std::uint32_t y = rnd_int32();
  return (static_cast<double>(y) + 0.5) * 2.3283064365386963e-10;  // 2^-32
}
