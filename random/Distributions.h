#ifndef ZILVEX_RANDOM_DISTRIBUTIONS_H
#define ZILVEX_RANDOM_DISTRIBUTIONS_H

#include "random/RandomNumberGenerator.h"

// Variates of the delay laws over one uniform generator.  Every operation
// checks its parameters before it draws (except where noted) and reports an
// invalid one with std::invalid_argument whose text begins
// "INVALID_DIST_PARAMS: ".  The number and order of the uniforms drawn, and
// the order of the floating-point operations, are part of the result: runs
// must be reproducible to the bit.
class Distributions {
public:
  Distributions();
  ~Distributions();
  Distributions(const Distributions&) = delete;
  Distributions& operator=(const Distributions&) = delete;

  double Exponential(double rate);
  double Deterministic(double value);
  double Geometric(double p);
  double Weibull(double alpha, double beta);
  double ConditionalWeibull(double alpha, double beta, double t);
  // Normal variate conditioned on being non-negative (by rejection).
  double Normal(double mean, double variance);
  double Lognormal(double mu, double sigma2);
  double Erlang(double m, double beta);
  // Lower A, upper B, mode C.
  double Triangular(double A, double B, double C);
  double Gamma(double alpha, double beta);
  double Beta(double a, double b);
  double Uniform(double lower, double upper);
  double Binomial(double t, double p);
  double NegativeBinomial(double s, double p);
  // params: n pairs rate_0, p_0, rate_1, p_1, ...
  double HyperExponential(int n, double* params);
  double HypoExponential(int n, double* rates);
  double Pareto(double lower, double shape);

  // The uniform generator in use, owned.  Whoever replaces it deletes the
  // previous one and seeds the new one.
  RandomNumberGenerator* generator;
};

// The program's one variate object (points at TheGenerator).
extern Distributions* TheDistribution;

#endif  // ZILVEX_RANDOM_DISTRIBUTIONS_H
