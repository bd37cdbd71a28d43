#ifndef ZILVEX_RANDOM_TAUSWORTHE_H
#define ZILVEX_RANDOM_TAUSWORTHE_H

#include <cstdint>

#include "random/RandomNumberGenerator.h"

// One-word shift-register generator.  Values lie in [0, 1], both ends
// included; a state of 0 stays 0.
class Tausworthe : public RandomNumberGenerator {
public:
  Tausworthe() : state(0) {}
  ~Tausworthe() override {}

  double rnd() override;
  void srnd(std::uint32_t seed) override;

  std::uint32_t state;
};

#endif  // ZILVEX_RANDOM_TAUSWORTHE_H
