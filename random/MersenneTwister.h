#ifndef ZILVEX_RANDOM_MERSENNETWISTER_H
#define ZILVEX_RANDOM_MERSENNETWISTER_H

#include <cstdint>

#include "random/RandomNumberGenerator.h"

// MT19937 with its published seeding, generation step and tempering.  Drawn
// from before any srnd(), it behaves as if seeded with 18671867.
class MersenneTwister : public RandomNumberGenerator {
public:
  MersenneTwister() : seeded(false), nextWord(624) {}
  ~MersenneTwister() override {}

  // Value in (0, 1): (tempered word + 0.5) * 2^-32.
  double rnd() override;
  void srnd(std::uint32_t seed) override;

  // The same draw as rnd(), returning the tempered word itself.
  std::uint32_t rnd_int32();
  // 0x9908b0df when v is non-zero, else 0.
  std::uint32_t getMatrixA(std::uint32_t v) const { return v != 0 ? 0x9908b0dfu : 0u; }

  std::uint32_t stateWords[624];
  bool seeded;
  int nextWord;
};

#endif  // ZILVEX_RANDOM_MERSENNETWISTER_H
