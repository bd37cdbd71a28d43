/*
 * Each rnd call xor-shifts the single state word, keeps its low 31 bits and scales it.
 */
#include "random/Tausworthe.h"

void Tausworthe::srnd(std::uint32_t seed)
{
  state = seed;
}

double Tausworthe::rnd()
{
  std::uint32_t s = state ^ (state << 13);
  s = s & 0x7fffffffu;
  s = s ^ (s >> 18);
  state = s;
  return s * 4.656612875245797e-10;  // nearest double to 1/(2^31 - 1)
}
