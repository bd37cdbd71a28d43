#ifndef ZILVEX_RANDOM_USERDISTRIBUTIONS_H
#define ZILVEX_RANDOM_USERDISTRIBUTIONS_H

#include "random/Distributions.h"

// The variate object with a constructor that picks the kind of generator and
// seeds it.
class UserDistributions : public Distributions {
public:
  // A new, unseeded lagged-Fibonacci generator.
  UserDistributions();
  // kind 1: Tausworthe; any other kind: lagged Fibonacci.  Seeded with the
  // seed's 32 bits.
  UserDistributions(int kind, int seed);
  ~UserDistributions() {}
};

// Built during static initialisation as UserDistributions(0, 31415), before
// the ordinary statics of any other translation unit.
extern UserDistributions TheGenerator;

#endif  // ZILVEX_RANDOM_USERDISTRIBUTIONS_H
