#ifndef ZILVEX_MODELS_FIREWALL_FIREWALLUTILITY_H
#define ZILVEX_MODELS_FIREWALL_FIREWALLUTILITY_H

// The firewall model's curves that turn a cost, a payoff and a detection
// probability into utilities between 0 and 1.  The model's three utility
// conversions return these; the look-ahead itself weighs the raw values.
struct FirewallUtility {
  // 1 for a low cost, falling to 0 at a cost of 100.
  static double costToUtility(double cost);
  // 0 for no payoff, rising to 1 at a payoff of 1000.
  static double payoffToUtility(double payoff);
  // 1 for a detection probability of 0, falling to 0 at 1.
  static double detectionToUtility(double detection);
};

#endif  // ZILVEX_MODELS_FIREWALL_FIREWALLUTILITY_H
