#ifndef ZILVEX_BASECLASSES_EXECUTIONPOLICYTYPE_H
#define ZILVEX_BASECLASSES_EXECUTIONPOLICYTYPE_H

// Execution-policy code of an action; only stored and printed.
enum ExecutionPolicyType : int { ExecutionPolicyDefault = 1 };

#endif  // ZILVEX_BASECLASSES_EXECUTIONPOLICYTYPE_H
