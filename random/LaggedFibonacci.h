#ifndef ZILVEX_RANDOM_LAGGEDFIBONACCI_H
#define ZILVEX_RANDOM_LAGGEDFIBONACCI_H

#include <cstdint>

#include "random/RandomNumberGenerator.h"

// Floating-point lagged-Fibonacci generator, lags 100 and 37,
// X_j = (X_{j-100} + X_{j-37}) mod 1.
//
// The long-term state is the process-wide array ran_u, shared by every
// LaggedFibonacci object: seeding any of them re-seeds it.  Each object keeps
// only the block of values it hands out and its position in it.
//
// All globals below are constant-initialised, so the generator works during
// static initialisation whatever the order of translation units.

extern double ran_u[100];
extern double ranf_arr_buf[1009];
extern double ranf_arr_sentinel;
extern double* ranf_arr_ptr;

// Fills aa[0..n-1] (n >= 100) and advances ran_u.
void ranf_array(double aa[], int n);
// Sets ran_u from the seed; no warm-up.
void ranf_start(std::int32_t seed);
// Refills ranf_arr_buf (1009 values) and returns its first value.
double ranf_arr_cycle();

class LaggedFibonacci : public RandomNumberGenerator {
public:
  LaggedFibonacci();
  ~LaggedFibonacci() override {}

  double rnd() override;
  void srnd(std::uint32_t seed) override;

  // Current block of values handed out by rnd().
  double randomBuffer[100];
  // Position of the next value in randomBuffer; 100 means used up.
  int nextIndex;
};

#endif  // ZILVEX_RANDOM_LAGGEDFIBONACCI_H
