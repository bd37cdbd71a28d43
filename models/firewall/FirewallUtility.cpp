#include "models/firewall/FirewallUtility.h"

#include <cmath>

// e^2 and e^(10/3), each rounded to nine decimals, and those values less 1.
// The ordinary comparisons let a NaN through to the curve, which returns NaN.

double FirewallUtility::costToUtility(double cost)
{
  if (cost < 0)
    return 1.0;
  if (cost > 100.0)
    return 0.0;
  return (7.389056099 - std::exp(cost / 50.0)) / 6.389056099;
}

double FirewallUtility::payoffToUtility(double payoff)
{
  if (payoff < 0)
    return 0.0;
  if (payoff > 1000.0)
    return 1.0;
  const double x = std::exp(payoff / 300.0);
  return (28.031624895 - 28.031624895 / x) / 27.031624895;
}

double FirewallUtility::detectionToUtility(double detection)
{
  if (detection < 0)
    return 1.0;
  if (detection > 1.0)
    return 0.0;
  const double x = std::exp(detection + detection);
  return (1.0 - 7.389056099 / x) / -6.389056099;
}
