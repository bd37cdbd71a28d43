#ifndef ZILVEX_RANDOM_RANDOMNUMBERGENERATOR_H
#define ZILVEX_RANDOM_RANDOMNUMBERGENERATOR_H

#include <cstdint>

// Interface of the uniform generators.  Exactly one is in use at a time; it
// is held (and owned) by the global variate object TheGenerator.
// Selection codes used by the simulator: 0 lagged Fibonacci, 1 Tausworthe,
// 2 Mersenne twister.
class RandomNumberGenerator {
public:
  virtual ~RandomNumberGenerator() {}
  // Next uniform value.
  virtual double rnd() = 0;
  // Seeds the generator.
  virtual void srnd(std::uint32_t seed) = 0;
};

#endif  // ZILVEX_RANDOM_RANDOMNUMBERGENERATOR_H
