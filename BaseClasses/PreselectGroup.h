#ifndef ZILVEX_BASECLASSES_PRESELECTGROUP_H
#define ZILVEX_BASECLASSES_PRESELECTGROUP_H

// A group that chooses its member before its timing is asked for and keeps
// that choice until it fires.

#include "BaseClasses/BaseGroupClass.h"

class PreselectGroup : public BaseGroupClass {
public:
  bool needSelection;

  PreselectGroup();
  explicit PreselectGroup(int n);
  ~PreselectGroup() override;

  bool Enabled() override;
  bool ReactivationPredicate() override;
  bool ReactivationFunction() override;
  double SampleDistribution() override;
  BaseActionClass* Fire() override;
  int Rank() override;
  bool SelectAction() override;
};

#endif  // ZILVEX_BASECLASSES_PRESELECTGROUP_H
