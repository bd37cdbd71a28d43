#ifndef ZILVEX_BASECLASSES_DISTRIBUTION_H
#define ZILVEX_BASECLASSES_DISTRIBUTION_H

// Code of an action's delay law.  Only stored, printed and passed through;
// the delay itself comes from the action's SampleDistribution.  Other codes
// may be given with static_cast<Distribution>(n).
enum Distribution : int {
  DistributionDefault = 1,
  DistributionDeterministic = 2,
  DistributionNormal = 5,
  DistributionInstantaneous = 18
};

#endif  // ZILVEX_BASECLASSES_DISTRIBUTION_H
