#ifndef ZILVEX_MODELS_FIREWALL_FIREWALLMODELDESCRIPTION_H
#define ZILVEX_MODELS_FIREWALL_FIREWALLMODELDESCRIPTION_H

// The one description of the firewall adversary model that both system
// configurations are generated from: its state variables, its attack steps
// with their rule families and state-variable lists, and the record of what
// a configuration changes (model name, step order, table order, initial
// values).  Everything here is constant data; FirewallModelLayout derives
// the arrays, identifiers, slots and arcs of one configuration from it.

#include <cstddef>

// The kind of a state variable; it fixes the class the model creates and the
// value type (short for the first seven kinds).
enum class SVKind : unsigned char {
  Access,
  Knowledge,
  Skill,
  Goal,
  StepChosen,
  StepWeight,
  BeginDecision,
  SystemChar,
  SystemBool,
  SystemFloat
};

enum class SVValueType : unsigned char { Short, Char, Bool, Float };

SVValueType valueTypeOf(SVKind kind);
// Bytes the variable takes in the model's state snapshot.
int snapshotBytesOf(SVKind kind);

// One state variable of the first 105 table positions (the flags of the
// decision cycle are derived from the attack steps).  The initial value is
// held as a float: every value of the model (0/1, letters, the
// single-precision system values) is exact in it.
struct StateVariableDescription {
  const char* name;
  SVKind kind;
  float initial;
};

// Sets of rules an attack step applies to its own host, firewall or LAN.
enum class RuleFamily : unsigned char {
  Credentials,  // GainUserCredentials
  LogicalAccess,  // GainLogicalAccess
  LocalUIDevice,  // GainLocalUIAccessDevice
  LocalUIOS,  // LinuxOS_GainLocalUIAccessOS
  RemoteUIDevice,  // GainRemoteUIAccessDevice
  RemoteUIOS,  // LinuxOS_GainRemoteUIAccessOS
  NetworkViaNode,  // GainNetworkAccessViaNetworkNode
  ConnectedNetwork,  // GainNetworkAccessVia(NodeOn)ConnectedNetwork
  RogueHost,  // PlaceRogueHostOnNetwork
  FirewallOpening,  // AdminModifyFWOpen
  FirewallCircumvention,  // CircumventFWRules
  Idle  // DoNothing
};

enum class TimeLaw : unsigned char { Normal, Deterministic };

// What the outcomes do to the goal: nothing; success sets it to 1; success
// copies SCADALAN_NetworkAccess into it.  With either of the last two every
// failure copies SCADALAN_NetworkAccess into it.
enum class GoalEffect : unsigned char { None, SetOne, CopyScada };

struct AttackStepDescription {
  const char* name;
  // The action names, written out so that each can be found in the source;
  // the layout checks them against the naming rule.
  const char* failureName;  // "<Step>FailureStep", or the single outcome
  const char* successName;  // "<Step>SuccessStep", null for the idle step
  const char* decisionName;  // "<Step>AdversaryDecision"
  RuleFamily family;
  TimeLaw law;
  GoalEffect goal;
  // What the family's rules apply to: the host, device, LAN or firewall;
  // a firewall's two LANs; the LANs of a device, the nodes of a LAN, the
  // response-strength LAN of a circumvention or the extra grant of a logical
  // access (null-terminated).
  const char* subject;
  const char* lan1;
  const char* lan2;
  const char* list[5];
  // The step-specific state variables in slot order: first those its
  // outcomes write, then those its rules only read (null-terminated).
  const char* written[4];
  const char* further[10];
};

// A state variable that a configuration places at another table position.
struct TablePlacement {
  int position;
  const char* name;
};

struct InitialValueOverride {
  const char* name;
  float value;
};

// What one system configuration makes of the description.
struct FirewallVariant {
  const char* modelName;
  // stepOrder[i] is the description index of the configuration's step i.
  int stepOrder[45];
  // Positions 0..103 of the state-variable table that differ from the
  // description's order; the flag blocks follow the step order.
  const TablePlacement* placements;
  std::size_t placementCount;
  const InitialValueOverride* overrides;
  std::size_t overrideCount;
};

struct FirewallModelDescription {
  static constexpr int kBaseVariables = 105;  // positions 0..104
  static constexpr int kSteps = 45;
  static constexpr int kIdleStep = 18;
  static constexpr const char* kGoalName = "Goal_GainNetworkAccessOnScadaNetwork";
  static constexpr const char* kMakeDecisionName = "MakeDecision";
  static constexpr const char* kIdleStepName = "DoNothing";
  static constexpr double kGoalPayoff = 80000.0;
  static constexpr int kHorizon = 5;
  static constexpr int kDetectionWeight = 20000;

  // Positions 0..104 of the strong configuration's table.
  static const StateVariableDescription* baseVariables();
  // The 45 attack steps in the strong configuration's order.
  static const AttackStepDescription* steps();

  static const FirewallVariant& strongVariant();
  static const FirewallVariant& weakVariant();
};

#endif  // ZILVEX_MODELS_FIREWALL_FIREWALLMODELDESCRIPTION_H
