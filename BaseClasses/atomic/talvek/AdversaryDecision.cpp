/*
 * Construction and destruction are both left entirely to BaseTALVEKAction.
 */
#include "BaseClasses/atomic/talvek/AdversaryDecision.h"

AdversaryDecision::AdversaryDecision() : BaseTALVEKAction() {}

AdversaryDecision::~AdversaryDecision() = default;
