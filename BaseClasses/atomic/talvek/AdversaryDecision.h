#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_ADVERSARYDECISION_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_ADVERSARYDECISION_H

// Commits the adversary to one attack step; the generated decision classes
// supply Fire and the rest.

#include "BaseClasses/atomic/talvek/BaseTALVEKAction.h"

class AdversaryDecision : public BaseTALVEKAction {
public:
  AdversaryDecision();
  ~AdversaryDecision() override;
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_ADVERSARYDECISION_H
