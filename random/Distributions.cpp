/*
 * Draws variates of the delay laws from the one uniform generator the object owns. Each operation
 * hands invalid parameters to invalid, which throws and never returns. It then turns one or more
 * uniforms into a sample by inversion, by rejection, or by sums and products of uniforms. Normal
 * and Lognormal share polarDraw, and Beta draws two Gammas. Erlang, Binomial, NegativeBinomial and
 * HypoExponential loop once per unit. Counts given as doubles pass isWhole before their 32-bit
 * cast.
 */
#include "random/Distributions.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>

#include "random/LaggedFibonacci.h"

namespace {

[[noreturn]] void invalid(const std::string& what)
{
  throw std::invalid_argument("INVALID_DIST_PARAMS: " + what);
}

// A whole number equals itself truncated to a signed 32-bit integer.  NaN and
// values beyond that range are not whole (and are never converted, which
// would be undefined).
bool isWhole(double v)
{
  if (!(v >= -2147483648.0 && v <= 2147483647.0))
    return false;
  return v == static_cast<double>(static_cast<std::int32_t>(v));
}

// One accepted point of the polar method: two uniforms per attempt, v1 and
// the radius factor r; v2 only serves the rejection test.
void polarDraw(RandomNumberGenerator* generator, double& v1, double& r)
{
  double s;
  // The loop rejects points outside the unit disc, and also the origin, where log(s)/s has no
  // value.
  do {
    const double u1 = generator->rnd();
    const double u2 = generator->rnd();
    v1 = u1 + u1 - 1.0;
    const double v2 = u2 + u2 - 1.0;
    s = v1 * v1 + v2 * v2;
  } while (s > 1.0 || s == 0.0);
  // With the point uniform on the disc, v1*r is a standard normal variate.
  r = std::sqrt((std::log(s) * -2.0) / s);
}

constexpr double LN_4 = 1.3862943611198906;
constexpr double ONE_PLUS_LN_4_5 = 2.504077396776274;
constexpr double E = 2.718281828459045;

}  // namespace

// The generator is created here and deleted in the destructor.
Distributions::Distributions() : generator(new LaggedFibonacci()) {}

Distributions::~Distributions()
{
  delete generator;
}

double Distributions::Exponential(double rate)
{
  if (rate <= 0)
    invalid("rate is non-positive");
  const double u = generator->rnd();
  // This is inversion: -ln u is a unit exponential, scaled by 1/rate. For example, rate 2 and u
  // 0.5 give about 0.347.
  return (-std::log(u)) / rate;
}

double Distributions::Deterministic(double value)
{
  if (value <= 0)
    invalid("value is non-positive");
  // No uniform is consumed, so a deterministic delay leaves the stream unchanged.
  return value;
}

double Distributions::Geometric(double p)
{
  if (p <= 0 || p >= 1)
    invalid("p is not in the range (0,1)");
  const double u = generator->rnd();
  std::cout << u << std::endl;
  // Counts the failures before the first success. For example, p 0.5 and u 0.2 give ln 0.2 / ln
  // 0.5 ≈ 2.32, floored to 2.
  return std::floor(std::log(u) / std::log(1 - p));
}

double Distributions::Weibull(double alpha, double beta)
{
  if (beta <= 0)
    invalid("Beta is non-positive");
  if (alpha == 0)
    invalid("Alpha is zero");
  const double u = generator->rnd();
  // Inverts the Weibull survival exp(-(x/beta)^alpha).
  return std::pow(-std::log(u), 1 / alpha) * beta;
}

double Distributions::ConditionalWeibull(double alpha, double beta, double t)
{
  if (beta <= 0)
    invalid("Beta is non-positive");
  if (alpha <= 0)
    invalid("Alpha is less than zero");
  // c is the survival probability at t, so u*c is uniform on (0,c). The inverted time therefore
  // lies beyond t, and subtracting t leaves the remaining time.
  const double c = std::exp(-(std::pow(t / beta, alpha)));
  const double u = generator->rnd();
  return std::pow(-std::log(u * c), 1 / alpha) * beta - t;
}

double Distributions::Normal(double mean, double variance)
{
  if (variance < 0)
    invalid("variance is negative");
  const double sd = std::sqrt(variance);
  for (;;) {
    double v1, r;
    polarDraw(generator, v1, r);
    const double x = (sd * v1) * r + mean;
    // Delays are never negative: a negative value is drawn again.
    if (!(x < 0))
      return x;
  }
}

double Distributions::Lognormal(double mu, double sigma2)
{
  if (sigma2 < 0)
    invalid("Alpha_Squared is negative");
  double v1, r;
  polarDraw(generator, v1, r);
  // The exponent is normal with mean mu and variance sigma2. Unlike Normal, no draw is rejected
  // here.
  return std::exp((std::sqrt(sigma2) * v1) * r + mu);
}

double Distributions::Erlang(double m, double beta)
{
  if (m <= 0)
    invalid("m is non-positive");
  if (!isWhole(m))
    invalid("m is non-integer");
  if (beta <= 0)
    invalid("Beta is non-positive");
  const std::int32_t count = static_cast<std::int32_t>(m);
  double prod = 1.0;
  for (std::int32_t i = 0; i < count; i++)
    prod = generator->rnd() * prod;
  // The product of m uniforms is a unit Gamma of order m in log form, scaled by beta/m. For
  // example, m 2, beta 4 and uniforms 0.5 and 0.5 give -2·ln 0.25 ≈ 2.77.
  return ((-beta) / m) * std::log(prod);
}

double Distributions::Triangular(double A, double B, double C)
{
  if (A > B)
    invalid("A is larger than B");
  if (A > C || C > B)
    invalid("C is not in the range [A,B]");
  // A degenerate range returns A without drawing.
  if (A == B)
    return A;
  // F is the mode's share of the range. For example, A 0, B 10 and C 5 give F 0.5, and u 0.5
  // returns sqrt(0.25)·10 = 5, the mode.
  const double F = (C - A) / (B - A);
  const double u = generator->rnd();
  if (u <= F)
    return std::sqrt(u * F) * (B - A) + A;
  return (1 - std::sqrt((1 - u) * (1 - F))) * (B - A) + A;
}

double Distributions::Gamma(double alpha, double beta)
{
  if (beta <= 0)
    invalid("Beta is non-positive");
  if (alpha <= 0)
    invalid("Alpha is non-positive");

  double y;
  if (alpha > 1) {
    // Cheng's rejection algorithm GB.
    const double a = std::pow(2 * alpha - 1, -0.5);
    const double b = alpha - LN_4;
    const double q = alpha + 1 / a;
    const double theta = 4.5;
    const double d = ONE_PLUS_LN_4_5;
    for (;;) {
      const double u1 = generator->rnd();
      const double u2 = generator->rnd();
      const double v = a * std::log(u1 / (1 - u1));
      y = alpha * std::exp(v);
      const double z = u2 * (u1 * u1);
      const double w = (v * q + b) - y;
      // This cheap test accepts most candidates; the logarithmic test below runs only when it
      // fails.
      if ((d + w) - theta * z >= 0)
        break;
      if (w >= std::log(z))
        break;
    }
  } else if (alpha < 1) {
    // Ahrens-Dieter rejection algorithm GS.
    const double b = (alpha + E) / E;
    for (;;) {
      const double u1 = generator->rnd();
      const double p = u1 * b;
      if (p <= 1) {
        y = std::pow(p, 1 / alpha);
        const double u2 = generator->rnd();
        if (u2 <= std::exp(-y))
          break;
      } else {
        y = -std::log((b - p) / alpha);
        const double u2 = generator->rnd();
        if (std::pow(y, alpha - 1) >= u2)
          break;
      }
    }
  } else {
    // alpha == 1: exponential.  (A NaN alpha also lands here rather than in
    // a rejection loop that could never accept.)
    y = -std::log(generator->rnd());
  }
  // Every branch yields a unit-scale variate, which beta scales.
  return y * beta;
}

double Distributions::Beta(double a, double b)
{
  // Both parameter sets are checked before anything is drawn.
  if (a <= 0)
    invalid("Alpha is non-positive");
  if (b <= 0)
    invalid("Alpha is non-positive");
  // a's Gamma is always drawn before b's, which fixes the order of uniforms consumed.
  const double g1 = Gamma(a, 1.0);
  const double g2 = Gamma(b, 1.0);
  return g1 / (g1 + g2);
}

double Distributions::Uniform(double lower, double upper)
{
  if (lower < 0)
    invalid("LowerBound is negative");
  if (lower > upper)
    invalid("LowerBound is larger than UpperBound");
  const double u = generator->rnd();
  // Equal bounds return lower but still consume one uniform.
  return u * (upper - lower) + lower;
}

double Distributions::Binomial(double t, double p)
{
  if (p < 0 || p > 1)
    invalid("p is not in the range [0,l]");
  if (!isWhole(t))
    invalid("t is non-integer");
  const std::int32_t trials = static_cast<std::int32_t>(t);
  std::int32_t successes = 0;
  // Negative t leaves the loop empty and returns 0. For example, t 3, p 0.5 and uniforms 0.2, 0.7,
  // 0.5 give 2 successes.
  for (std::int32_t i = 0; i < trials; i++) {
    if (generator->rnd() <= p)
      successes++;
  }
  return static_cast<double>(successes);
}

double Distributions::NegativeBinomial(double s, double p)
{
  if (p < 0 || p >= 1)
    invalid("p is not in the range [0,l)");
  if (!isWhole(s))
    invalid("s is non-integer");
  const std::int32_t count = static_cast<std::int32_t>(s);
  double total = 0.0;
  for (std::int32_t i = 0; i < count; i++) {
    const double u = generator->rnd();
    // Sums s geometric failure counts, each drawn as in Geometric with one uniform; s of 0 or less
    // gives 0.
    total = std::floor(std::log(u) / std::log(1 - p)) + total;
  }
  return total;
}

double Distributions::HyperExponential(int n, double* params)
{
  if (n < 1)
    invalid("Phases is less than 1");
  // u1 is drawn before the weights are checked, so an invalid weight still consumes one uniform.
  const double u1 = generator->rnd();

  double total = 0.0;
  for (int i = 0; i < n; i++) {
    const double p = params[2 * i + 1];
    if (p <= 0)
      invalid("p" + std::to_string(i) + " is non-positive");
    total = total + p;
  }

  // Rounding of the shares, or u1 == 1.0, can leave u1 above the last share:
  // the search then stops at the last phase.
  int k = n - 1;
  double running = 0.0;
  // Picks the first phase whose cumulative share exceeds u1. For example, weights 1 and 3 with u1
  // 0.3 skip 0.25 and stop at 1.0, so phase 1 is chosen.
  for (int i = 0; i < n; i++) {
    running = running + params[2 * i + 1];
    if (u1 < running / total) {
      k = i;
      break;
    }
  }

  const double rate = params[2 * k];
  // Only the chosen phase's rate is checked, and only after selection.
  if (rate <= 0)
    invalid("Rate" + std::to_string(k) + " is non-positive");
  const double u2 = generator->rnd();
  return (-std::log(u2)) / rate;
}

double Distributions::HypoExponential(int n, double* rates)
{
  // No phases gives 0 with no draw, whereas HyperExponential throws.
  if (n < 1)
    return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; i++) {
    // Each rate is checked just before its own draw, so an invalid later rate is reported after
    // the earlier uniforms are consumed.
    if (rates[i] <= 0)
      invalid("rate is non-positive");
    const double u = generator->rnd();
    sum = sum + (-std::log(u)) / rates[i];
  }
  return sum;
}

double Distributions::Pareto(double lower, double shape)
{
  if (lower <= 0)
    invalid("LowerBound is non-positive");
  if (shape <= 0)
    invalid("Shape is non-positive");
  const double L = std::log(lower);
  const double u = generator->rnd();
  // This equals lower·u^(-1/shape). For example, lower 2, shape 1 and u 0.5 give 4.
  return std::exp(L - std::log(u) / shape);
}
