#include "random/UserDistributions.h"

#include <new>

#include "BaseClasses/ErrorReporters.h"
#include "random/LaggedFibonacci.h"
#include "random/Tausworthe.h"

namespace {
// Installs g in place of the current generator, deleting that one.
void install(Distributions& d, RandomNumberGenerator* g)
{
  RandomNumberGenerator* previous = d.generator;
  d.generator = g;
  delete previous;
  if (d.generator == nullptr) MemoryAllocationError();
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
