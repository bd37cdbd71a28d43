// A static initialiser of another translation unit that draws from the global
// generator: linked into the executable, it runs before the initialisers of
// the libraries' ordinary statics.
#include "random/Distributions.h"

double firstDrawAtStartup = TheDistribution->generator->rnd();
