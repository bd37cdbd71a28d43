#include "random/LaggedFibonacci.h"

#include <cstring>

// Long lag, short lag and number of seeding rounds.
namespace {
constexpr int KK = 100;
constexpr int LL = 37;
constexpr int TT = 70;

constexpr double ULP = 2.220446049250313e-16;  // 2^-52
constexpr double TWO_ULP = 4.440892098500626e-16;  // 2^-51
constexpr double ONE_MINUS_TWO_ULP = 0.9999999999999996;
static_assert(ULP == 0x1p-52 && TWO_ULP == 0x1p-51, "lagged-Fibonacci constants");
static_assert(ONE_MINUS_TWO_ULP == 1.0 - 0x1p-51, "lagged-Fibonacci constants");

// v mod 1 for the sums that occur here (0 <= v < 2).
inline double frac(double v)
{
  return v - static_cast<double>(static_cast<std::int32_t>(v));
}
}  // namespace

// Constant-initialised: usable from any static constructor.
double ran_u[100];
double ranf_arr_buf[1009];
double ranf_arr_sentinel = -1.0;
double* ranf_arr_ptr = &ranf_arr_sentinel;

void ranf_array(double aa[], int n)
{
  int i, j;
  for (j = 0; j < KK; j++)
    aa[j] = ran_u[j];
  for (; j < n; j++)
    aa[j] = frac(aa[j - KK] + aa[j - LL]);
  for (i = 0; i < LL; i++, j++)
    ran_u[i] = frac(aa[j - KK] + aa[j - LL]);
  for (; i < KK; i++, j++)
    ran_u[i] = frac(aa[j - KK] + ran_u[i - LL]);
}

void ranf_start(std::int32_t seed)
{
  // Seeds 0..2147483645 are used whole.  Outside that range the bit loop
  // below would never end (negative seeds) or seed + 2 would overflow, so
  // such a seed is reduced to its low 30 bits first.
  if (seed < 0 || seed > 2147483645)
    seed &= 0x3fffffff;

  double x[KK + KK - 1];
  double odd[KK + KK - 1];  // ULP where x[j] has its lowest bit set, else 0
  int j;

  double boot = static_cast<double>(static_cast<std::int64_t>(seed) + 2) * TWO_ULP;
  for (j = 0; j < KK; j++) {
    x[j] = boot;
    boot = boot + boot;
    if (boot >= 1.0)
      boot = boot - ONE_MINUS_TWO_ULP;  // cyclic shift of 51 bits
  }
  for (j = 0; j < KK + KK - 1; j++)
    odd[j] = 0.0;
  for (j = KK; j < KK + KK - 1; j++)
    x[j] = 0.0;
  x[1] = x[1] + ULP;
  odd[1] = ULP;

  std::int32_t bits = seed;
  int rounds = TT - 1;
  while (rounds != 0) {
    // Square the polynomial ...
    for (j = KK - 1; j > 0; j--) {
      odd[j + j] = odd[j];
      x[j + j] = x[j];
    }
    for (j = KK + KK - 2; j > KK - LL; j -= 2) {
      odd[KK + KK - 1 - j] = 0.0;
      x[KK + KK - 1 - j] = x[j] - odd[j];
    }
    // ... and reduce it modulo z^100 + z^37 + 1.
    for (j = KK + KK - 2; j >= KK; j--) {
      if (odd[j] != 0.0) {
        odd[j - (KK - LL)] = ULP - odd[j - (KK - LL)];
        x[j - (KK - LL)] = frac(x[j - (KK - LL)] + x[j]);
        odd[j - KK] = ULP - odd[j - KK];
        x[j - KK] = frac(x[j - KK] + x[j]);
      }
    }
    // Multiply by z when the current seed bit is set.
    if (bits & 1) {
      for (j = KK; j > 0; j--) {
        odd[j] = odd[j - 1];
        x[j] = x[j - 1];
      }
      odd[0] = odd[KK];
      x[0] = x[KK];
      if (odd[KK] != 0.0) {
        odd[LL] = ULP - odd[LL];
        x[LL] = frac(x[LL] + x[KK]);
      }
    }
    if (bits != 0)
      bits >>= 1;
    else
      rounds--;
  }
  for (j = 0; j < LL; j++)
    ran_u[j + KK - LL] = x[j];
  for (; j < KK; j++)
    ran_u[j - LL] = x[j];
}

double ranf_arr_cycle()
{
  ranf_array(ranf_arr_buf, 1009);
  ranf_arr_buf[100] = -1.0;
  ranf_arr_ptr = ranf_arr_buf + 1;
  return ranf_arr_buf[0];
}

LaggedFibonacci::LaggedFibonacci() : nextIndex(0)
{
  std::memset(randomBuffer, 0, sizeof randomBuffer);
}

void LaggedFibonacci::srnd(std::uint32_t seed)
{
  ranf_start(static_cast<std::int32_t>(seed));
  // The first block after seeding is discarded.
  ranf_array(randomBuffer, 100);
  ranf_array(randomBuffer, 100);
}

double LaggedFibonacci::rnd()
{
  if (nextIndex >= 100) {
    nextIndex = 0;
    ranf_array(randomBuffer, 100);
  }
  return randomBuffer[nextIndex++];
}
