#ifndef ZILVEX_BASECLASSES_POSTSELECTGROUP_H
#define ZILVEX_BASECLASSES_POSTSELECTGROUP_H

// A group that chooses its member when it fires and takes its timing from
// its first member.

#include "BaseClasses/BaseGroupClass.h"

class PostselectGroup : public BaseGroupClass {
public:
  PostselectGroup();
  explicit PostselectGroup(int n);
  ~PostselectGroup() override;

  double Weight() override;
  bool ReactivationPredicate() override;
  bool ReactivationFunction() override;
  double SampleDistribution() override;
  BaseActionClass* Fire() override;
  int Rank() override;
};

#endif  // ZILVEX_BASECLASSES_POSTSELECTGROUP_H
