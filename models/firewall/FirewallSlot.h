#ifndef ZILVEX_MODELS_FIREWALL_FIREWALLSLOT_H
#define ZILVEX_MODELS_FIREWALL_FIREWALLSLOT_H

// How the firewall model's actions reach its state variables.
//
// FirewallVariableRef is the model's typed pointer to one state variable.
// FirewallSlot is an action's record for one variable it uses: the variable
// pointer (set by the model's assignSVsToAttackSteps) and the value pointer
// (set and registered by the action's LinkVariables, so that sharing would
// re-point it).  The value type of a slot is fixed by the variable's kind,
// which the layout knows; only the matching member of each union is used.

#include "BaseClasses/atomic/talvek/TALVEKStateVariable.h"
#include "models/firewall/FirewallModelDescription.h"

struct FirewallVariableRef {
  SVValueType type = SVValueType::Short;
  union {
    TALVEKStateVariable<short>* s;
    TALVEKStateVariable<char>* c;
    TALVEKStateVariable<bool>* b;
    TALVEKStateVariable<float>* f;
  };

  FirewallVariableRef() : s(nullptr) {}

  BaseStateVariableClass* base() const
  {
    switch (type) {
    case SVValueType::Char:
      return c;
    case SVValueType::Bool:
      return b;
    case SVValueType::Float:
      return f;
    default:
      return s;
    }
  }
};

struct FirewallSlot {
  FirewallVariableRef variable;
  union {
    short* s;
    char* c;
    bool* b;
    float* f;
  } value;

  FirewallSlot() : value{nullptr} {}

  // Registers the value pointer with the variable: it receives the
  // variable's current value cell and follows it through any later sharing.
  void link()
  {
    switch (variable.type) {
    case SVValueType::Char:
      variable.c->Register(&value.c);
      break;
    case SVValueType::Bool:
      variable.b->Register(&value.b);
      break;
    case SVValueType::Float:
      variable.f->Register(&value.f);
      break;
    default:
      variable.s->Register(&value.s);
      break;
    }
  }
};

#endif  // ZILVEX_MODELS_FIREWALL_FIREWALLSLOT_H
