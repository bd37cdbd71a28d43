#include "random/UserDistributions.h"

#include <cstdlib>
#include <iostream>
#include <new>

#include "random/LaggedFibonacci.h"
#include "random/Tausworthe.h"

namespace {
// random/ sits below the framework library (whose groups draw from it) and
// so cannot call its error reporters: a generator that could not be made is
// reported here, in the words of MemoryAllocationError.
[[noreturn]] void generatorAllocationFailed()
{
  std::cerr << "Insufficient Memory to allocate dynamic data structures from heap memory"
            << std::endl;
  std::cerr << "Exiting program..." << std::endl;
  std::exit(1);
}

// Installs g in place of the current generator, deleting that one.
void install(Distributions& d, RandomNumberGenerator* g)
{
  RandomNumberGenerator* previous = d.generator;
  d.generator = g;
  delete previous;
  if (d.generator == nullptr)
    generatorAllocationFailed();
}
}  // namespace

UserDistributions::UserDistributions()
{
  install(*this, new (std::nothrow) LaggedFibonacci());
}

UserDistributions::UserDistributions(int kind, int seed)
{
  RandomNumberGenerator* g;
  if (kind == 1)
    g = new (std::nothrow) Tausworthe();
  else
    g = new (std::nothrow) LaggedFibonacci();
  install(*this, g);
  generator->srnd(static_cast<std::uint32_t>(seed));
}

// Built before the ordinary statics of every other translation unit, so a
// static constructor elsewhere may already draw from it; its generator's
// shared state (ran_u) is constant-initialised.
#if defined(__GNUC__)
__attribute__((init_priority(101)))
#endif
UserDistributions TheGenerator(0, 31415);

Distributions* TheDistribution = &TheGenerator;
