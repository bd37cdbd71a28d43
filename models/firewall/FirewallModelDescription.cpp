/*
 * Supplies the firewall model's fixed description as static tables: 105 state variables, each with
 * a kind and an initial value, and 45 attack steps. Each step names its outcome and decision
 * classes, rule family, time law, goal effect, subject, related nodes and two lists of its
 * variables. Two configuration variants are built over these tables: the strong one uses step
 * order 0..44 and changes nothing, while the weak one swaps steps 23 and 24, gives 30 positions
 * other variables and overrides six initial values. Accessors hand out the tables, and two helpers
 * map a variable kind to its stored type and byte width.
 */
#include "models/firewall/FirewallModelDescription.h"

namespace {

// The tables are laid out by hand, one entry or field group a line.
// clang-format off

// Positions 0..104 of the strong configuration's state-variable table.
const StateVariableDescription kBaseVariableTable[FirewallModelDescription::kBaseVariables] = {
    {"SSHServer_UIAccess", SVKind::Access, 1},  // 0
    {"EngrWorkstation_UIAccess", SVKind::Access, 1},  // 1
    {"CorpLAN_NetworkAccess", SVKind::Access, 0},  // 2
    {"InsiderAccess", SVKind::Access, 1},  // 3
    {"CorpLanScadaLanFW_HasUserCredentials", SVKind::Access, 0},  // 4
    {"SSHServer_LogicalAccess", SVKind::Access, 1},  // 5
    {"CorpLanScadaLanFW_LogicalAccess", SVKind::Access, 0},  // 6
    {"SCADALAN_NetworkAccess", SVKind::Access, 0},  // 7
    {"LinuxOS_LogicalAccess", SVKind::Access, 1},  // 8
    {"EngrWorkstation_PhysicalAccess", SVKind::Access, 1},  // 9
    {"EngrWorkstation_HasUserCredentials", SVKind::Access, 0},  // 10
    {"LinuxOS_UIAccess", SVKind::Access, 1},  // 11
    {"EngrLanScadaLanFW_HasUserCredentials", SVKind::Access, 0},  // 12
    {"CorpLanEngrLanFW_LogicalAccess", SVKind::Access, 0},  // 13
    {"EngrLanScadaLanFW_UIAccess", SVKind::Access, 0},  // 14
    {"CorpLAN_PhysicalAccess", SVKind::Access, 1},  // 15
    {"EngrLAN_NetworkAccess", SVKind::Access, 1},  // 16
    {"CorpLanScadaLanFW_UIAccess", SVKind::Access, 0},  // 17
    {"HMI_HasUserCredentials", SVKind::Access, 0},  // 18
    {"SSHServer_HasUserCredentials", SVKind::Access, 1},  // 19
    {"CorpLanEngrLanFW_UIAccess", SVKind::Access, 0},  // 20
    {"EngrLAN_PhysicalAccess", SVKind::Access, 1},  // 21
    {"LinuxOS_HasUserCredentials", SVKind::Access, 1},  // 22
    {"EngrLanScadaLanFW_LogicalAccess", SVKind::Access, 0},  // 23
    {"EngrWorkstation_LogicalAccess", SVKind::Access, 1},  // 24
    {"CorpLanScadaLanFW_PhysicalAccess", SVKind::Access, 1},  // 25
    {"HMI_PhysicalAccess", SVKind::Access, 1},  // 26
    {"HMI_LogicalAccess", SVKind::Access, 0},  // 27
    {"CorpLanEngrLanFW_PhysicalAccess", SVKind::Access, 1},  // 28
    {"EngrLanScadaLanFW_PhysicalAccess", SVKind::Access, 1},  // 29
    {"SCADALAN_PhysicalAccess", SVKind::Access, 1},  // 30
    {"CorpLanEngrLanFW_HasUserCredentials", SVKind::Access, 0},  // 31
    {"HMI_UIAccess", SVKind::Access, 0},  // 32
    {"CorpLanEngrLanFW_FirewallConfigKnowledge", SVKind::Knowledge, 0},  // 33
    {"FirewallConfigKnowledge", SVKind::Knowledge, 0},  // 34
    {"EngrLanScadaLanFW_FirewallConfigKnowledge", SVKind::Knowledge, 0},  // 35
    {"CorpLanScadaLanFW_FirewallConfigKnowledge", SVKind::Knowledge, 0},  // 36
    {"CorpLanScadaLanFW_SpecializedTechnicalHardwareExpertise", SVKind::Skill, 0},  // 37
    {"CorpLanEngrLanFW_SpecializedTechnicalExpertise", SVKind::Skill, 0},  // 38
    {"EngrWorkstation_SpecializedTechnicalHardwareExpertise", SVKind::Skill, 0},  // 39
    {"EngrLanScadaLanFW_SpecializedTechnicalHardwareExpertise", SVKind::Skill, 0},  // 40
    {"CorpLanScadaLanFW_SpecializedTechnicalExpertise", SVKind::Skill, 0},  // 41
    {"HMI_SpecializedTechnicalHardwareExpertise", SVKind::Skill, 0},  // 42
    {"NetworkPenetration", SVKind::Skill, 1},  // 43
    {"KineticEquipmentAttack", SVKind::Skill, 1},  // 44
    {"CorpLanEngrLanFW_SpecializedTechnicalHardwareExpertise", SVKind::Skill, 0},  // 45
    {"EngrLanScadaLanFW_SpecializedTechnicalExpertise", SVKind::Skill, 0},  // 46
    {"BasicCyberOffense", SVKind::Skill, 1},  // 47
    {"SSHServer_userAuthenticationType", SVKind::SystemChar, float('S')},  // 48
    {"HMI_strengthOfUserAuthentication", SVKind::SystemFloat, 0.0f},  // 49
    {"CorpLanEngrLanFW_firewallConfigDetection", SVKind::SystemFloat, 5.0f},  // 50
    {"LinuxOS_strengthOfUserAuthentication", SVKind::SystemFloat, 4.0f},  // 51
    {"EngrLanScadaLanFW_userAuthenticationType", SVKind::SystemChar, float('T')},  // 52
    {"CorpLAN_networkAnomalyResponseStrength", SVKind::SystemFloat, 2.0f},  // 53
    {"CorpLanScadaLanFW_credentialMonitoring", SVKind::SystemFloat, 0.0f},  // 54
    {"SCADALAN_physicalAttackAttribution", SVKind::SystemFloat, 2.0f},  // 55
    {"CorpLAN_rogueDeviceDetection", SVKind::SystemFloat, 3.0f},  // 56
    {"EngrWorkstation_strengthOfUserAuthentication", SVKind::SystemFloat, 0.0f},  // 57
    {"HMI_userAuthenticationType", SVKind::SystemChar, float('N')},  // 58
    {"LinuxOS_userAuthenticationType", SVKind::SystemChar, float('S')},  // 59
    {"CorpLAN_physicalAttackAttribution", SVKind::SystemFloat, 2.0f},  // 60
    {"EngrLanScadaLanFW_strengthOfUserAuthentication", SVKind::SystemFloat, 8.0f},  // 61
    {"EngrLAN_networkAnomalyDetectionStrength", SVKind::SystemFloat, 2.0f},  // 62
    {"EngrLAN_physicalNetworkProtection", SVKind::SystemFloat, 4.0f},  // 63
    {"EngrLAN_networkWhiteList", SVKind::SystemBool, 0.0f},  // 64
    {"CorpLanEngrLanFW_strengthOfUserAuthentication", SVKind::SystemFloat, 8.0f},  // 65
    {"CorpLanScadaLanFW_strengthOfUserAuthentication", SVKind::SystemFloat, 8.0f},  // 66
    {"SSHServer_strengthOfUserAuthentication", SVKind::SystemFloat, 4.0f},  // 67
    {"HMI_credentialMonitoring", SVKind::SystemFloat, 0.0f},  // 68
    {"EngrWorkstation_credentialMonitoring", SVKind::SystemFloat, 0.0f},  // 69
    {"SSHServer_credentialMonitoring", SVKind::SystemFloat, 0.0f},  // 70
    {"SCADALAN_rogueDeviceControl", SVKind::SystemFloat, 2.0f},  // 71
    {"CorpLAN_networkWhiteList", SVKind::SystemBool, 0.0f},  // 72
    {"SCADALAN_networkAnomalyResponseStrength", SVKind::SystemFloat, 2.0f},  // 73
    {"EngrLAN_rogueDeviceDetection", SVKind::SystemFloat, 3.0f},  // 74
    {"CorpLanEngrLanFW_physicalAttackAttribution", SVKind::SystemFloat, 2.0f},  // 75
    {"EngrLanScadaLanFW_firewallConfigControl", SVKind::SystemFloat, 2.0f},  // 76
    {"CorpLAN_networkAnomalyDetectionStrength", SVKind::SystemFloat, 2.0f},  // 77
    {"SCADALAN_rogueDeviceDetection", SVKind::SystemFloat, 3.0f},  // 78
    {"LinuxOS_credentialMonitoring", SVKind::SystemFloat, 0.0f},  // 79
    {"EngrLAN_rogueDeviceControl", SVKind::SystemFloat, 2.0f},  // 80
    {"hourlyRateAdversary", SVKind::SystemFloat, 40.0f},  // 81
    {"CorpLanScadaLanFW_userAuthenticationType", SVKind::SystemChar, float('T')},  // 82
    {"CorpLanEngrLanFW_credentialMonitoring", SVKind::SystemFloat, 0.0f},  // 83
    {"CorpLanScadaLanFW_physicalAttackAttribution", SVKind::SystemFloat, 2.0f},  // 84
    {"HMI_physicalAttackAttribution", SVKind::SystemFloat, 2.0f},  // 85
    {"LinuxOS_remoteAccessHardening", SVKind::SystemFloat, 6.0f},  // 86
    {"SCADALAN_physicalNetworkProtection", SVKind::SystemFloat, 4.0f},  // 87
    {"SCADALAN_networkWhiteList", SVKind::SystemBool, 0.0f},  // 88
    {"EngrLanScadaLanFW_firewallConfigDetection", SVKind::SystemFloat, 5.0f},  // 89
    {"EngrLAN_networkAnomalyResponseStrength", SVKind::SystemFloat, 2.0f},  // 90
    {"CorpLAN_rogueDeviceControl", SVKind::SystemFloat, 2.0f},  // 91
    {"EngrLanScadaLanFW_credentialMonitoring", SVKind::SystemFloat, 0.0f},  // 92
    {"EngrWorkstation_physicalAttackAttribution", SVKind::SystemFloat, 2.0f},  // 93
    {"CorpLanEngrLanFW_userAuthenticationType", SVKind::SystemChar, float('T')},  // 94
    {"EngrLAN_physicalAttackAttribution", SVKind::SystemFloat, 2.0f},  // 95
    {"CorpLanEngrLanFW_firewallConfigControl", SVKind::SystemFloat, 2.0f},  // 96
    {"CorpLAN_physicalNetworkProtection", SVKind::SystemFloat, 4.0f},  // 97
    {"EngrLanScadaLanFW_physicalAttackAttribution", SVKind::SystemFloat, 2.0f},  // 98
    {"cyberAttackAttribution", SVKind::SystemFloat, 0.001f},  // 99
    {"CorpLanScadaLanFW_firewallConfigDetection", SVKind::SystemFloat, 5.0f},  // 100
    {"SCADALAN_networkAnomalyDetectionStrength", SVKind::SystemFloat, 2.0f},  // 101
    {"EngrWorkstation_userAuthenticationType", SVKind::SystemChar, float('N')},  // 102
    {"CorpLanScadaLanFW_firewallConfigControl", SVKind::SystemFloat, 2.0f},  // 103
    {"Goal_GainNetworkAccessOnScadaNetwork", SVKind::Goal, 0},  // 104
};

// The 45 attack steps in the strong configuration's order.
const AttackStepDescription kStepTable[FirewallModelDescription::kSteps] = {
    // 0
    {"CorpLAN_GainNetworkAccessViaNetworkNode",
     "CorpLAN_GainNetworkAccessViaNetworkNodeFailureStep", "CorpLAN_GainNetworkAccessViaNetworkNodeSuccessStep",
     "CorpLAN_GainNetworkAccessViaNetworkNodeAdversaryDecision",
     RuleFamily::NetworkViaNode, TimeLaw::Normal, GoalEffect::None,
     "CorpLAN", nullptr, nullptr, {"CorpLanEngrLanFW", "CorpLanScadaLanFW"},
     {"CorpLAN_NetworkAccess"},
     {"NetworkPenetration",
      "CorpLAN_networkAnomalyDetectionStrength",
      "BasicCyberOffense",
      "cyberAttackAttribution",
      "CorpLanScadaLanFW_LogicalAccess",
      "CorpLanEngrLanFW_LogicalAccess"}},
    // 1
    {"CorpLanScadaLanFW_GainUserCredentials",
     "CorpLanScadaLanFW_GainUserCredentialsFailureStep", "CorpLanScadaLanFW_GainUserCredentialsSuccessStep",
     "CorpLanScadaLanFW_GainUserCredentialsAdversaryDecision",
     RuleFamily::Credentials, TimeLaw::Normal, GoalEffect::None,
     "CorpLanScadaLanFW", nullptr, nullptr, {},
     {"CorpLanScadaLanFW_HasUserCredentials"},
     {"BasicCyberOffense",
      "CorpLanScadaLanFW_userAuthenticationType",
      "CorpLanScadaLanFW_strengthOfUserAuthentication"}},
    // 2
    {"CorpLanEngrLanFW_GainRemoteUIAccessDevice",
     "CorpLanEngrLanFW_GainRemoteUIAccessDeviceFailureStep", "CorpLanEngrLanFW_GainRemoteUIAccessDeviceSuccessStep",
     "CorpLanEngrLanFW_GainRemoteUIAccessDeviceAdversaryDecision",
     RuleFamily::RemoteUIDevice, TimeLaw::Normal, GoalEffect::None,
     "CorpLanEngrLanFW", nullptr, nullptr, {"CorpLAN", "EngrLAN"},
     {"CorpLanEngrLanFW_UIAccess"},
     {"CorpLanEngrLanFW_SpecializedTechnicalHardwareExpertise",
      "BasicCyberOffense",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "CorpLAN_NetworkAccess",
      "EngrLAN_NetworkAccess",
      "CorpLAN_networkAnomalyDetectionStrength",
      "EngrLAN_networkAnomalyDetectionStrength"}},
    // 3
    {"LinuxOS_GainUserCredentials",
     "LinuxOS_GainUserCredentialsFailureStep", "LinuxOS_GainUserCredentialsSuccessStep",
     "LinuxOS_GainUserCredentialsAdversaryDecision",
     RuleFamily::Credentials, TimeLaw::Normal, GoalEffect::None,
     "LinuxOS", nullptr, nullptr, {},
     {"LinuxOS_HasUserCredentials"},
     {"BasicCyberOffense",
      "LinuxOS_userAuthenticationType",
      "LinuxOS_strengthOfUserAuthentication"}},
    // 4
    {"CorpLanScadaLanFW_AdminModifyFWOpen",
     "CorpLanScadaLanFW_AdminModifyFWOpenFailureStep", "CorpLanScadaLanFW_AdminModifyFWOpenSuccessStep",
     "CorpLanScadaLanFW_AdminModifyFWOpenAdversaryDecision",
     RuleFamily::FirewallOpening, TimeLaw::Deterministic, GoalEffect::CopyScada,
     "CorpLanScadaLanFW", "SCADALAN", "CorpLAN", {},
     {"SCADALAN_NetworkAccess", "CorpLAN_NetworkAccess", "Goal_GainNetworkAccessOnScadaNetwork"},
     {"CorpLanScadaLanFW_LogicalAccess",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "CorpLanScadaLanFW_firewallConfigControl",
      "CorpLanScadaLanFW_firewallConfigDetection",
      "CorpLanScadaLanFW_FirewallConfigKnowledge",
      "CorpLanScadaLanFW_SpecializedTechnicalExpertise"}},
    // 5
    {"CorpLAN_GainNetworkAccessViaConnectedNetwork",
     "CorpLAN_GainNetworkAccessViaConnectedNetworkFailureStep", "CorpLAN_GainNetworkAccessViaConnectedNetworkSuccessStep",
     "CorpLAN_GainNetworkAccessViaConnectedNetworkAdversaryDecision",
     RuleFamily::ConnectedNetwork, TimeLaw::Normal, GoalEffect::None,
     "CorpLAN", nullptr, nullptr, {},
     {"CorpLAN_NetworkAccess"},
     {"NetworkPenetration",
      "CorpLAN_networkAnomalyDetectionStrength",
      "cyberAttackAttribution"}},
    // 6
    {"CorpLanEngrLanFW_GainLocalUIAccessDevice",
     "CorpLanEngrLanFW_GainLocalUIAccessDeviceFailureStep", "CorpLanEngrLanFW_GainLocalUIAccessDeviceSuccessStep",
     "CorpLanEngrLanFW_GainLocalUIAccessDeviceAdversaryDecision",
     RuleFamily::LocalUIDevice, TimeLaw::Normal, GoalEffect::None,
     "CorpLanEngrLanFW", nullptr, nullptr, {},
     {"CorpLanEngrLanFW_UIAccess", "CorpLanEngrLanFW_LogicalAccess"},
     {"CorpLanEngrLanFW_PhysicalAccess",
      "CorpLanEngrLanFW_userAuthenticationType",
      "KineticEquipmentAttack",
      "CorpLanEngrLanFW_physicalAttackAttribution"}},
    // 7
    {"EngrLAN_GainNetworkAccessViaNodeOnConnectedNetwork",
     "EngrLAN_GainNetworkAccessViaNodeOnConnectedNetworkFailureStep", "EngrLAN_GainNetworkAccessViaNodeOnConnectedNetworkSuccessStep",
     "EngrLAN_GainNetworkAccessViaNodeOnConnectedNetworkAdversaryDecision",
     RuleFamily::ConnectedNetwork, TimeLaw::Normal, GoalEffect::None,
     "EngrLAN", nullptr, nullptr, {},
     {"EngrLAN_NetworkAccess"},
     {"NetworkPenetration",
      "EngrLAN_networkAnomalyDetectionStrength",
      "cyberAttackAttribution"}},
    // 8
    {"LinuxOS_GainRemoteUIAccessOS",
     "LinuxOS_GainRemoteUIAccessOSFailureStep", "LinuxOS_GainRemoteUIAccessOSSuccessStep",
     "LinuxOS_GainRemoteUIAccessOSAdversaryDecision",
     RuleFamily::RemoteUIOS, TimeLaw::Normal, GoalEffect::None,
     "LinuxOS", nullptr, nullptr, {"EngrLAN"},
     {"LinuxOS_UIAccess"},
     {"BasicCyberOffense",
      "LinuxOS_remoteAccessHardening",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "EngrLAN_NetworkAccess"}},
    // 9
    {"SCADALAN_GainNetworkAccessViaNodeOnConnectedNetwork",
     "SCADALAN_GainNetworkAccessViaNodeOnConnectedNetworkFailureStep", "SCADALAN_GainNetworkAccessViaNodeOnConnectedNetworkSuccessStep",
     "SCADALAN_GainNetworkAccessViaNodeOnConnectedNetworkAdversaryDecision",
     RuleFamily::ConnectedNetwork, TimeLaw::Normal, GoalEffect::SetOne,
     "SCADALAN", nullptr, nullptr, {},
     {"SCADALAN_NetworkAccess", "Goal_GainNetworkAccessOnScadaNetwork"},
     {"NetworkPenetration",
      "SCADALAN_networkAnomalyDetectionStrength",
      "cyberAttackAttribution"}},
    // 10
    {"LinuxOS_GainLocalUIAccessOS",
     "LinuxOS_GainLocalUIAccessOSFailureStep", "LinuxOS_GainLocalUIAccessOSSuccessStep",
     "LinuxOS_GainLocalUIAccessOSAdversaryDecision",
     RuleFamily::LocalUIOS, TimeLaw::Normal, GoalEffect::None,
     "LinuxOS", nullptr, nullptr, {"EngrWorkstation"},
     {"LinuxOS_UIAccess"},
     {"EngrWorkstation_PhysicalAccess",
      "EngrWorkstation_LogicalAccess",
      "KineticEquipmentAttack",
      "EngrWorkstation_physicalAttackAttribution"}},
    // 11
    {"CorpLanScadaLanFW_GainLogicalAccess",
     "CorpLanScadaLanFW_GainLogicalAccessFailureStep", "CorpLanScadaLanFW_GainLogicalAccessSuccessStep",
     "CorpLanScadaLanFW_GainLogicalAccessAdversaryDecision",
     RuleFamily::LogicalAccess, TimeLaw::Normal, GoalEffect::None,
     "CorpLanScadaLanFW", nullptr, nullptr, {},
     {"CorpLanScadaLanFW_LogicalAccess"},
     {"CorpLanScadaLanFW_HasUserCredentials",
      "CorpLanScadaLanFW_UIAccess",
      "CorpLanScadaLanFW_credentialMonitoring",
      "BasicCyberOffense",
      "cyberAttackAttribution",
      "CorpLanScadaLanFW_userAuthenticationType"}},
    // 12
    {"HMI_GainLocalUIAccessDevice",
     "HMI_GainLocalUIAccessDeviceFailureStep", "HMI_GainLocalUIAccessDeviceSuccessStep",
     "HMI_GainLocalUIAccessDeviceAdversaryDecision",
     RuleFamily::LocalUIDevice, TimeLaw::Normal, GoalEffect::None,
     "HMI", nullptr, nullptr, {},
     {"HMI_UIAccess", "HMI_LogicalAccess"},
     {"HMI_PhysicalAccess",
      "HMI_userAuthenticationType",
      "KineticEquipmentAttack",
      "HMI_physicalAttackAttribution"}},
    // 13
    {"EngrLanScadaLanFW_GainRemoteUIAccessDevice",
     "EngrLanScadaLanFW_GainRemoteUIAccessDeviceFailureStep", "EngrLanScadaLanFW_GainRemoteUIAccessDeviceSuccessStep",
     "EngrLanScadaLanFW_GainRemoteUIAccessDeviceAdversaryDecision",
     RuleFamily::RemoteUIDevice, TimeLaw::Normal, GoalEffect::None,
     "EngrLanScadaLanFW", nullptr, nullptr, {"EngrLAN", "SCADALAN"},
     {"EngrLanScadaLanFW_UIAccess"},
     {"EngrLanScadaLanFW_SpecializedTechnicalHardwareExpertise",
      "BasicCyberOffense",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "EngrLAN_NetworkAccess",
      "SCADALAN_NetworkAccess",
      "EngrLAN_networkAnomalyDetectionStrength",
      "SCADALAN_networkAnomalyDetectionStrength"}},
    // 14
    {"EngrLanScadaLanFW_CircumventFWRules",
     "EngrLanScadaLanFW_CircumventFWRulesFailureStep", "EngrLanScadaLanFW_CircumventFWRulesSuccessStep",
     "EngrLanScadaLanFW_CircumventFWRulesAdversaryDecision",
     RuleFamily::FirewallCircumvention, TimeLaw::Normal, GoalEffect::SetOne,
     "EngrLanScadaLanFW", "EngrLAN", "SCADALAN", {"EngrLAN"},
     {"EngrLAN_NetworkAccess", "SCADALAN_NetworkAccess", "Goal_GainNetworkAccessOnScadaNetwork"},
     {"FirewallConfigKnowledge",
      "EngrLanScadaLanFW_firewallConfigControl",
      "hourlyRateAdversary",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "EngrLAN_networkAnomalyResponseStrength"}},
    // 15
    {"SCADALAN_GainNetworkAccessViaNetworkNode",
     "SCADALAN_GainNetworkAccessViaNetworkNodeFailureStep", "SCADALAN_GainNetworkAccessViaNetworkNodeSuccessStep",
     "SCADALAN_GainNetworkAccessViaNetworkNodeAdversaryDecision",
     RuleFamily::NetworkViaNode, TimeLaw::Normal, GoalEffect::SetOne,
     "SCADALAN", nullptr, nullptr, {"HMI", "CorpLanScadaLanFW", "EngrLanScadaLanFW"},
     {"SCADALAN_NetworkAccess", "Goal_GainNetworkAccessOnScadaNetwork"},
     {"NetworkPenetration",
      "SCADALAN_networkAnomalyDetectionStrength",
      "BasicCyberOffense",
      "cyberAttackAttribution",
      "EngrLanScadaLanFW_LogicalAccess",
      "CorpLanScadaLanFW_LogicalAccess",
      "HMI_LogicalAccess"}},
    // 16
    {"CorpLanEngrLanFW_CircumventFWRules",
     "CorpLanEngrLanFW_CircumventFWRulesFailureStep", "CorpLanEngrLanFW_CircumventFWRulesSuccessStep",
     "CorpLanEngrLanFW_CircumventFWRulesAdversaryDecision",
     RuleFamily::FirewallCircumvention, TimeLaw::Normal, GoalEffect::None,
     "CorpLanEngrLanFW", "CorpLAN", "EngrLAN", {"CorpLAN"},
     {"CorpLAN_NetworkAccess", "EngrLAN_NetworkAccess"},
     {"FirewallConfigKnowledge",
      "CorpLanEngrLanFW_firewallConfigControl",
      "hourlyRateAdversary",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "CorpLAN_networkAnomalyResponseStrength"}},
    // 17
    {"EngrLanScadaLanFW_GainUserCredentials",
     "EngrLanScadaLanFW_GainUserCredentialsFailureStep", "EngrLanScadaLanFW_GainUserCredentialsSuccessStep",
     "EngrLanScadaLanFW_GainUserCredentialsAdversaryDecision",
     RuleFamily::Credentials, TimeLaw::Normal, GoalEffect::None,
     "EngrLanScadaLanFW", nullptr, nullptr, {},
     {"EngrLanScadaLanFW_HasUserCredentials"},
     {"BasicCyberOffense",
      "EngrLanScadaLanFW_userAuthenticationType",
      "EngrLanScadaLanFW_strengthOfUserAuthentication"}},
    // 18
    {"DoNothing",
     "DoNothingOutcome1Step", nullptr,
     "DoNothingAdversaryDecision",
     RuleFamily::Idle, TimeLaw::Deterministic, GoalEffect::None,
     nullptr, nullptr, nullptr, {},
     {},
     {}},
    // 19
    {"SSHServer_GainLogicalAccess",
     "SSHServer_GainLogicalAccessFailureStep", "SSHServer_GainLogicalAccessSuccessStep",
     "SSHServer_GainLogicalAccessAdversaryDecision",
     RuleFamily::LogicalAccess, TimeLaw::Normal, GoalEffect::None,
     "SSHServer", nullptr, nullptr, {"LinuxOS_UIAccess"},
     {"SSHServer_LogicalAccess", "LinuxOS_UIAccess"},
     {"SSHServer_HasUserCredentials",
      "SSHServer_UIAccess",
      "SSHServer_credentialMonitoring",
      "BasicCyberOffense",
      "cyberAttackAttribution",
      "SSHServer_userAuthenticationType"}},
    // 20
    {"CorpLanEngrLanFW_GainUserCredentials",
     "CorpLanEngrLanFW_GainUserCredentialsFailureStep", "CorpLanEngrLanFW_GainUserCredentialsSuccessStep",
     "CorpLanEngrLanFW_GainUserCredentialsAdversaryDecision",
     RuleFamily::Credentials, TimeLaw::Normal, GoalEffect::None,
     "CorpLanEngrLanFW", nullptr, nullptr, {},
     {"CorpLanEngrLanFW_HasUserCredentials"},
     {"BasicCyberOffense",
      "CorpLanEngrLanFW_userAuthenticationType",
      "CorpLanEngrLanFW_strengthOfUserAuthentication"}},
    // 21
    {"HMI_GainLogicalAccess",
     "HMI_GainLogicalAccessFailureStep", "HMI_GainLogicalAccessSuccessStep",
     "HMI_GainLogicalAccessAdversaryDecision",
     RuleFamily::LogicalAccess, TimeLaw::Normal, GoalEffect::None,
     "HMI", nullptr, nullptr, {},
     {"HMI_LogicalAccess"},
     {"HMI_HasUserCredentials",
      "HMI_UIAccess",
      "HMI_credentialMonitoring",
      "BasicCyberOffense",
      "cyberAttackAttribution",
      "HMI_userAuthenticationType"}},
    // 22
    {"EngrWorkstation_GainUserCredentials",
     "EngrWorkstation_GainUserCredentialsFailureStep", "EngrWorkstation_GainUserCredentialsSuccessStep",
     "EngrWorkstation_GainUserCredentialsAdversaryDecision",
     RuleFamily::Credentials, TimeLaw::Normal, GoalEffect::None,
     "EngrWorkstation", nullptr, nullptr, {},
     {"EngrWorkstation_HasUserCredentials"},
     {"BasicCyberOffense",
      "EngrWorkstation_userAuthenticationType",
      "EngrWorkstation_strengthOfUserAuthentication"}},
    // 23
    {"EngrLAN_GainNetworkAccessViaConnectedNetwork",
     "EngrLAN_GainNetworkAccessViaConnectedNetworkFailureStep", "EngrLAN_GainNetworkAccessViaConnectedNetworkSuccessStep",
     "EngrLAN_GainNetworkAccessViaConnectedNetworkAdversaryDecision",
     RuleFamily::ConnectedNetwork, TimeLaw::Normal, GoalEffect::None,
     "EngrLAN", nullptr, nullptr, {},
     {"EngrLAN_NetworkAccess"},
     {"NetworkPenetration",
      "EngrLAN_networkAnomalyDetectionStrength",
      "cyberAttackAttribution"}},
    // 24
    {"EngrWorkstation_GainLogicalAccess",
     "EngrWorkstation_GainLogicalAccessFailureStep", "EngrWorkstation_GainLogicalAccessSuccessStep",
     "EngrWorkstation_GainLogicalAccessAdversaryDecision",
     RuleFamily::LogicalAccess, TimeLaw::Normal, GoalEffect::None,
     "EngrWorkstation", nullptr, nullptr, {},
     {"EngrWorkstation_LogicalAccess"},
     {"EngrWorkstation_HasUserCredentials",
      "EngrWorkstation_UIAccess",
      "EngrWorkstation_credentialMonitoring",
      "BasicCyberOffense",
      "cyberAttackAttribution",
      "EngrWorkstation_userAuthenticationType"}},
    // 25
    {"CorpLanEngrLanFW_AdminModifyFWOpen",
     "CorpLanEngrLanFW_AdminModifyFWOpenFailureStep", "CorpLanEngrLanFW_AdminModifyFWOpenSuccessStep",
     "CorpLanEngrLanFW_AdminModifyFWOpenAdversaryDecision",
     RuleFamily::FirewallOpening, TimeLaw::Deterministic, GoalEffect::None,
     "CorpLanEngrLanFW", "CorpLAN", "EngrLAN", {},
     {"CorpLAN_NetworkAccess", "EngrLAN_NetworkAccess"},
     {"CorpLanEngrLanFW_LogicalAccess",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "CorpLanEngrLanFW_firewallConfigControl",
      "CorpLanEngrLanFW_firewallConfigDetection",
      "CorpLanEngrLanFW_FirewallConfigKnowledge",
      "CorpLanEngrLanFW_SpecializedTechnicalExpertise"}},
    // 26
    {"EngrWorkstation_GainLocalUIAccessDevice",
     "EngrWorkstation_GainLocalUIAccessDeviceFailureStep", "EngrWorkstation_GainLocalUIAccessDeviceSuccessStep",
     "EngrWorkstation_GainLocalUIAccessDeviceAdversaryDecision",
     RuleFamily::LocalUIDevice, TimeLaw::Normal, GoalEffect::None,
     "EngrWorkstation", nullptr, nullptr, {},
     {"EngrWorkstation_UIAccess", "EngrWorkstation_LogicalAccess"},
     {"EngrWorkstation_PhysicalAccess",
      "EngrWorkstation_userAuthenticationType",
      "KineticEquipmentAttack",
      "EngrWorkstation_physicalAttackAttribution"}},
    // 27
    {"SSHServer_GainUserCredentials",
     "SSHServer_GainUserCredentialsFailureStep", "SSHServer_GainUserCredentialsSuccessStep",
     "SSHServer_GainUserCredentialsAdversaryDecision",
     RuleFamily::Credentials, TimeLaw::Normal, GoalEffect::None,
     "SSHServer", nullptr, nullptr, {},
     {"SSHServer_HasUserCredentials"},
     {"BasicCyberOffense",
      "SSHServer_userAuthenticationType",
      "SSHServer_strengthOfUserAuthentication"}},
    // 28
    {"HMI_GainUserCredentials",
     "HMI_GainUserCredentialsFailureStep", "HMI_GainUserCredentialsSuccessStep",
     "HMI_GainUserCredentialsAdversaryDecision",
     RuleFamily::Credentials, TimeLaw::Normal, GoalEffect::None,
     "HMI", nullptr, nullptr, {},
     {"HMI_HasUserCredentials"},
     {"BasicCyberOffense",
      "HMI_userAuthenticationType",
      "HMI_strengthOfUserAuthentication"}},
    // 29
    {"CorpLAN_PlaceRogueHostOnNetwork",
     "CorpLAN_PlaceRogueHostOnNetworkFailureStep", "CorpLAN_PlaceRogueHostOnNetworkSuccessStep",
     "CorpLAN_PlaceRogueHostOnNetworkAdversaryDecision",
     RuleFamily::RogueHost, TimeLaw::Deterministic, GoalEffect::None,
     "CorpLAN", nullptr, nullptr, {},
     {"CorpLAN_NetworkAccess"},
     {"CorpLAN_PhysicalAccess",
      "hourlyRateAdversary",
      "NetworkPenetration",
      "CorpLAN_physicalNetworkProtection",
      "CorpLAN_networkWhiteList",
      "CorpLAN_rogueDeviceControl",
      "CorpLAN_rogueDeviceDetection",
      "CorpLAN_physicalAttackAttribution",
      "InsiderAccess"}},
    // 30
    {"CorpLanEngrLanFW_GainLogicalAccess",
     "CorpLanEngrLanFW_GainLogicalAccessFailureStep", "CorpLanEngrLanFW_GainLogicalAccessSuccessStep",
     "CorpLanEngrLanFW_GainLogicalAccessAdversaryDecision",
     RuleFamily::LogicalAccess, TimeLaw::Normal, GoalEffect::None,
     "CorpLanEngrLanFW", nullptr, nullptr, {},
     {"CorpLanEngrLanFW_LogicalAccess"},
     {"CorpLanEngrLanFW_HasUserCredentials",
      "CorpLanEngrLanFW_UIAccess",
      "CorpLanEngrLanFW_credentialMonitoring",
      "BasicCyberOffense",
      "cyberAttackAttribution",
      "CorpLanEngrLanFW_userAuthenticationType"}},
    // 31
    {"CorpLanScadaLanFW_GainRemoteUIAccessDevice",
     "CorpLanScadaLanFW_GainRemoteUIAccessDeviceFailureStep", "CorpLanScadaLanFW_GainRemoteUIAccessDeviceSuccessStep",
     "CorpLanScadaLanFW_GainRemoteUIAccessDeviceAdversaryDecision",
     RuleFamily::RemoteUIDevice, TimeLaw::Normal, GoalEffect::None,
     "CorpLanScadaLanFW", nullptr, nullptr, {"CorpLAN", "SCADALAN"},
     {"CorpLanScadaLanFW_UIAccess"},
     {"CorpLanScadaLanFW_SpecializedTechnicalHardwareExpertise",
      "BasicCyberOffense",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "SCADALAN_NetworkAccess",
      "CorpLAN_NetworkAccess",
      "SCADALAN_networkAnomalyDetectionStrength",
      "CorpLAN_networkAnomalyDetectionStrength"}},
    // 32
    {"EngrLAN_PlaceRogueHostOnNetwork",
     "EngrLAN_PlaceRogueHostOnNetworkFailureStep", "EngrLAN_PlaceRogueHostOnNetworkSuccessStep",
     "EngrLAN_PlaceRogueHostOnNetworkAdversaryDecision",
     RuleFamily::RogueHost, TimeLaw::Deterministic, GoalEffect::None,
     "EngrLAN", nullptr, nullptr, {},
     {"EngrLAN_NetworkAccess"},
     {"EngrLAN_PhysicalAccess",
      "hourlyRateAdversary",
      "NetworkPenetration",
      "EngrLAN_physicalNetworkProtection",
      "EngrLAN_networkWhiteList",
      "EngrLAN_rogueDeviceControl",
      "EngrLAN_rogueDeviceDetection",
      "EngrLAN_physicalAttackAttribution",
      "InsiderAccess"}},
    // 33
    {"EngrLanScadaLanFW_AdminModifyFWOpen",
     "EngrLanScadaLanFW_AdminModifyFWOpenFailureStep", "EngrLanScadaLanFW_AdminModifyFWOpenSuccessStep",
     "EngrLanScadaLanFW_AdminModifyFWOpenAdversaryDecision",
     RuleFamily::FirewallOpening, TimeLaw::Deterministic, GoalEffect::SetOne,
     "EngrLanScadaLanFW", "EngrLAN", "SCADALAN", {},
     {"EngrLAN_NetworkAccess", "SCADALAN_NetworkAccess", "Goal_GainNetworkAccessOnScadaNetwork"},
     {"EngrLanScadaLanFW_LogicalAccess",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "EngrLanScadaLanFW_firewallConfigControl",
      "EngrLanScadaLanFW_firewallConfigDetection",
      "EngrLanScadaLanFW_FirewallConfigKnowledge",
      "EngrLanScadaLanFW_SpecializedTechnicalExpertise"}},
    // 34
    {"EngrLAN_GainNetworkAccessViaNetworkNode",
     "EngrLAN_GainNetworkAccessViaNetworkNodeFailureStep", "EngrLAN_GainNetworkAccessViaNetworkNodeSuccessStep",
     "EngrLAN_GainNetworkAccessViaNetworkNodeAdversaryDecision",
     RuleFamily::NetworkViaNode, TimeLaw::Normal, GoalEffect::None,
     "EngrLAN", nullptr, nullptr, {"LinuxOS", "EngrWorkstation", "CorpLanEngrLanFW", "EngrLanScadaLanFW"},
     {"EngrLAN_NetworkAccess"},
     {"NetworkPenetration",
      "EngrLAN_networkAnomalyDetectionStrength",
      "BasicCyberOffense",
      "cyberAttackAttribution",
      "EngrLanScadaLanFW_LogicalAccess",
      "CorpLanEngrLanFW_LogicalAccess",
      "EngrWorkstation_LogicalAccess",
      "LinuxOS_LogicalAccess"}},
    // 35
    {"LinuxOS_GainLogicalAccess",
     "LinuxOS_GainLogicalAccessFailureStep", "LinuxOS_GainLogicalAccessSuccessStep",
     "LinuxOS_GainLogicalAccessAdversaryDecision",
     RuleFamily::LogicalAccess, TimeLaw::Normal, GoalEffect::None,
     "LinuxOS", nullptr, nullptr, {"SSHServer_UIAccess"},
     {"LinuxOS_LogicalAccess", "SSHServer_UIAccess"},
     {"LinuxOS_HasUserCredentials",
      "LinuxOS_UIAccess",
      "LinuxOS_credentialMonitoring",
      "BasicCyberOffense",
      "cyberAttackAttribution",
      "LinuxOS_userAuthenticationType"}},
    // 36
    {"SCADALAN_PlaceRogueHostOnNetwork",
     "SCADALAN_PlaceRogueHostOnNetworkFailureStep", "SCADALAN_PlaceRogueHostOnNetworkSuccessStep",
     "SCADALAN_PlaceRogueHostOnNetworkAdversaryDecision",
     RuleFamily::RogueHost, TimeLaw::Deterministic, GoalEffect::SetOne,
     "SCADALAN", nullptr, nullptr, {},
     {"SCADALAN_NetworkAccess", "Goal_GainNetworkAccessOnScadaNetwork"},
     {"SCADALAN_PhysicalAccess",
      "hourlyRateAdversary",
      "NetworkPenetration",
      "SCADALAN_physicalNetworkProtection",
      "SCADALAN_networkWhiteList",
      "SCADALAN_rogueDeviceControl",
      "SCADALAN_rogueDeviceDetection",
      "SCADALAN_physicalAttackAttribution",
      "InsiderAccess"}},
    // 37
    {"EngrLanScadaLanFW_GainLocalUIAccessDevice",
     "EngrLanScadaLanFW_GainLocalUIAccessDeviceFailureStep", "EngrLanScadaLanFW_GainLocalUIAccessDeviceSuccessStep",
     "EngrLanScadaLanFW_GainLocalUIAccessDeviceAdversaryDecision",
     RuleFamily::LocalUIDevice, TimeLaw::Normal, GoalEffect::None,
     "EngrLanScadaLanFW", nullptr, nullptr, {},
     {"EngrLanScadaLanFW_UIAccess", "EngrLanScadaLanFW_LogicalAccess"},
     {"EngrLanScadaLanFW_PhysicalAccess",
      "EngrLanScadaLanFW_userAuthenticationType",
      "KineticEquipmentAttack",
      "EngrLanScadaLanFW_physicalAttackAttribution"}},
    // 38
    {"EngrWorkstation_GainRemoteUIAccessDevice",
     "EngrWorkstation_GainRemoteUIAccessDeviceFailureStep", "EngrWorkstation_GainRemoteUIAccessDeviceSuccessStep",
     "EngrWorkstation_GainRemoteUIAccessDeviceAdversaryDecision",
     RuleFamily::RemoteUIDevice, TimeLaw::Normal, GoalEffect::None,
     "EngrWorkstation", nullptr, nullptr, {"EngrLAN"},
     {"EngrWorkstation_UIAccess"},
     {"EngrWorkstation_SpecializedTechnicalHardwareExpertise",
      "BasicCyberOffense",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "EngrLAN_NetworkAccess",
      "EngrLAN_networkAnomalyDetectionStrength"}},
    // 39
    {"EngrLanScadaLanFW_GainLogicalAccess",
     "EngrLanScadaLanFW_GainLogicalAccessFailureStep", "EngrLanScadaLanFW_GainLogicalAccessSuccessStep",
     "EngrLanScadaLanFW_GainLogicalAccessAdversaryDecision",
     RuleFamily::LogicalAccess, TimeLaw::Normal, GoalEffect::None,
     "EngrLanScadaLanFW", nullptr, nullptr, {},
     {"EngrLanScadaLanFW_LogicalAccess"},
     {"EngrLanScadaLanFW_HasUserCredentials",
      "EngrLanScadaLanFW_UIAccess",
      "EngrLanScadaLanFW_credentialMonitoring",
      "BasicCyberOffense",
      "cyberAttackAttribution",
      "EngrLanScadaLanFW_userAuthenticationType"}},
    // 40
    {"CorpLanScadaLanFW_CircumventFWRules",
     "CorpLanScadaLanFW_CircumventFWRulesFailureStep", "CorpLanScadaLanFW_CircumventFWRulesSuccessStep",
     "CorpLanScadaLanFW_CircumventFWRulesAdversaryDecision",
     RuleFamily::FirewallCircumvention, TimeLaw::Normal, GoalEffect::CopyScada,
     "CorpLanScadaLanFW", "SCADALAN", "CorpLAN", {"SCADALAN"},
     {"SCADALAN_NetworkAccess", "CorpLAN_NetworkAccess", "Goal_GainNetworkAccessOnScadaNetwork"},
     {"FirewallConfigKnowledge",
      "CorpLanScadaLanFW_firewallConfigControl",
      "hourlyRateAdversary",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "SCADALAN_networkAnomalyResponseStrength"}},
    // 41
    {"HMI_GainRemoteUIAccessDevice",
     "HMI_GainRemoteUIAccessDeviceFailureStep", "HMI_GainRemoteUIAccessDeviceSuccessStep",
     "HMI_GainRemoteUIAccessDeviceAdversaryDecision",
     RuleFamily::RemoteUIDevice, TimeLaw::Normal, GoalEffect::None,
     "HMI", nullptr, nullptr, {"SCADALAN"},
     {"HMI_UIAccess"},
     {"HMI_SpecializedTechnicalHardwareExpertise",
      "BasicCyberOffense",
      "NetworkPenetration",
      "cyberAttackAttribution",
      "SCADALAN_NetworkAccess",
      "SCADALAN_networkAnomalyDetectionStrength"}},
    // 42
    {"SCADALAN_GainNetworkAccessViaConnectedNetwork",
     "SCADALAN_GainNetworkAccessViaConnectedNetworkFailureStep", "SCADALAN_GainNetworkAccessViaConnectedNetworkSuccessStep",
     "SCADALAN_GainNetworkAccessViaConnectedNetworkAdversaryDecision",
     RuleFamily::ConnectedNetwork, TimeLaw::Normal, GoalEffect::SetOne,
     "SCADALAN", nullptr, nullptr, {},
     {"SCADALAN_NetworkAccess", "Goal_GainNetworkAccessOnScadaNetwork"},
     {"NetworkPenetration",
      "SCADALAN_networkAnomalyDetectionStrength",
      "cyberAttackAttribution"}},
    // 43
    {"CorpLAN_GainNetworkAccessViaNodeOnConnectedNetwork",
     "CorpLAN_GainNetworkAccessViaNodeOnConnectedNetworkFailureStep", "CorpLAN_GainNetworkAccessViaNodeOnConnectedNetworkSuccessStep",
     "CorpLAN_GainNetworkAccessViaNodeOnConnectedNetworkAdversaryDecision",
     RuleFamily::ConnectedNetwork, TimeLaw::Normal, GoalEffect::None,
     "CorpLAN", nullptr, nullptr, {},
     {"CorpLAN_NetworkAccess"},
     {"NetworkPenetration",
      "CorpLAN_networkAnomalyDetectionStrength",
      "cyberAttackAttribution"}},
    // 44
    {"CorpLanScadaLanFW_GainLocalUIAccessDevice",
     "CorpLanScadaLanFW_GainLocalUIAccessDeviceFailureStep", "CorpLanScadaLanFW_GainLocalUIAccessDeviceSuccessStep",
     "CorpLanScadaLanFW_GainLocalUIAccessDeviceAdversaryDecision",
     RuleFamily::LocalUIDevice, TimeLaw::Normal, GoalEffect::None,
     "CorpLanScadaLanFW", nullptr, nullptr, {},
     {"CorpLanScadaLanFW_UIAccess", "CorpLanScadaLanFW_LogicalAccess"},
     {"CorpLanScadaLanFW_PhysicalAccess",
      "CorpLanScadaLanFW_userAuthenticationType",
      "KineticEquipmentAttack",
      "CorpLanScadaLanFW_physicalAttackAttribution"}},
};

// The weak configuration's own places in positions 0..103.
const TablePlacement kWeakPlacements[] = {
    {0, "EngrWorkstation_UIAccess"},
    {1, "SSHServer_UIAccess"},
    {2, "InsiderAccess"},
    {3, "CorpLAN_NetworkAccess"},
    {9, "EngrWorkstation_HasUserCredentials"},
    {10, "LinuxOS_UIAccess"},
    {11, "EngrWorkstation_PhysicalAccess"},
    {12, "CorpLanEngrLanFW_LogicalAccess"},
    {13, "EngrLanScadaLanFW_HasUserCredentials"},
    {30, "HMI_UIAccess"},
    {32, "SCADALAN_PhysicalAccess"},
    {44, "CorpLanEngrLanFW_SpecializedTechnicalHardwareExpertise"},
    {45, "KineticEquipmentAttack"},
    {52, "CorpLanScadaLanFW_credentialMonitoring"},
    {54, "EngrLanScadaLanFW_userAuthenticationType"},
    {64, "CorpLanEngrLanFW_strengthOfUserAuthentication"},
    {65, "CorpLanScadaLanFW_strengthOfUserAuthentication"},
    {66, "SSHServer_strengthOfUserAuthentication"},
    {67, "EngrLAN_networkWhiteList"},
    {69, "SSHServer_credentialMonitoring"},
    {70, "EngrWorkstation_credentialMonitoring"},
    {73, "EngrLAN_rogueDeviceDetection"},
    {74, "SCADALAN_networkAnomalyResponseStrength"},
    {76, "CorpLAN_networkAnomalyDetectionStrength"},
    {77, "SCADALAN_rogueDeviceDetection"},
    {78, "EngrLanScadaLanFW_firewallConfigControl"},
    {89, "EngrLanScadaLanFW_credentialMonitoring"},
    {90, "EngrLanScadaLanFW_firewallConfigDetection"},
    {91, "EngrLAN_networkAnomalyResponseStrength"},
    {92, "CorpLAN_rogueDeviceControl"},
};

// Weak user authentication on the three firewalls.
const InitialValueOverride kWeakOverrides[] = {
    {"CorpLanScadaLanFW_userAuthenticationType", float('W')},
    {"EngrLanScadaLanFW_userAuthenticationType", float('W')},
    {"CorpLanEngrLanFW_userAuthenticationType", float('W')},
    {"CorpLanScadaLanFW_strengthOfUserAuthentication", 1.0f},
    {"EngrLanScadaLanFW_strengthOfUserAuthentication", 1.0f},
    {"CorpLanEngrLanFW_strengthOfUserAuthentication", 1.0f},
};

// Strong variant: the step order lists every index 0..44 once, in table order. Both the placement
// and override pointers are null with counts of zero, so this configuration is the two tables
// exactly as written, and anything walking placements or overrides has to stop at the zero count
// rather than read through the null pointer.
const FirewallVariant kStrong = {
    "SystemConfiguration_StrongFirewalls",
    {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
     15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
     30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44},
    nullptr, 0, nullptr, 0};

// Steps 23 and 24 change places.
const FirewallVariant kWeak = {
    "SystemConfiguration_WeakFirewalls",
    {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
     15, 16, 17, 18, 19, 20, 21, 22, 24, 23, 25, 26, 27, 28, 29,
     30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44},
    kWeakPlacements, sizeof(kWeakPlacements) / sizeof(kWeakPlacements[0]),
    kWeakOverrides, sizeof(kWeakOverrides) / sizeof(kWeakOverrides[0])};

// clang-format on

}  // namespace

// Maps a variable kind to how its value is stored. The three system kinds keep their own type, and
// every other kind falls to the default and is stored as a short. In the tables those are Access,
// Knowledge, Skill and Goal, which is why the rules read them with s() and write them with set().
// A kind later added to SVKind also lands on Short unless it gets a case here.
SVValueType valueTypeOf(SVKind kind)
{
  switch (kind) {
  // Authentication types are held as chars; the tables give their initial values as the float of
  // the letter, as in float('T').
  case SVKind::SystemChar:
    return SVValueType::Char;
  case SVKind::SystemBool:
    // Whitelist flags; the rogue-host rule reads them with b() and widens them to 0.0 or 1.0.
    return SVValueType::Bool;
  case SVKind::SystemFloat:
    return SVValueType::Float;
  default:
    return SVValueType::Short;
  }
}

// Byte width per kind, taken through valueTypeOf: shorts take 2 bytes, floats 4, and chars and
// bools 1 through the default. Counting each entry of the base table once (49 shorts, 46 floats, 7
// chars, 3 bools) gives 98 + 184 + 7 + 3 = 292 bytes.
int snapshotBytesOf(SVKind kind)
{
  switch (valueTypeOf(kind)) {
  case SVValueType::Short:
    return 2;
  case SVValueType::Float:
    return 4;
  // Char and Bool both reach this default; any further value type would also get 1 unless it gets
  // its own case.
  default:
    return 1;
  }
}

// The returned array has FirewallModelDescription::kBaseVariables entries, indexed by position
// 0..104, and has no bound check; it is file-static, so the pointer stays valid for the whole run.
// Positions 0..32 are access flags, 33..36 knowledge, 37..47 skills, 48..103 system parameters,
// and 104 is the goal, which starts at 0.
const StateVariableDescription* FirewallModelDescription::baseVariables()
{
  // The initial values drive the rules directly. With BasicCyberOffense at 1 and a firewall
  // strength of 8, the credentials rule gives a failure probability of (8 × 0.1) × (0.5 / 1) = 0.4
  // and a cost of 1000 × 8 = 8000. cyberAttackAttribution starts at 0.001 and scales each
  // detection rule that reads the Attribution role.
  return kBaseVariableTable;
}

// The returned array has kSteps (45) entries in the strong order. The subject, and the two LAN
// names of a firewall-opening or circumvention step, name the variables the step uses. The braced
// list names the related nodes, up to four as in step 34. Of the last two lists, the first holds
// the variables its success effects set and the second those its rules read besides. Step 18,
// DoNothing, has one outcome name, a null success name, no subject and empty lists, matching the
// idle family's single outcome.
const AttackStepDescription* FirewallModelDescription::steps()
{
  // The family chosen for each step decides which steps can run. ConnectedNetwork's precondition
  // is always false, so steps 5, 7, 9, 23, 42 and 43 never pass stepPrecondition. The credentials
  // precondition rejects an 'N' type, which HMI and EngrWorkstation start with. Goal effects sit
  // on steps 9, 14, 15, 33, 36 and 42 (SetOne) and on 4 and 40 (CopyScada); a success of step 4
  // sets SCADALAN and CorpLAN access to 1 before copying SCADALAN_NetworkAccess, now 1, into the
  // goal.
  return kStepTable;
}

// Returns a reference to a file-static object, valid for the whole run. With its initial values, a
// firewall opening such as step 4 waits min(0.5 / 1, 0.25 / 0) = 0.5, because expertise is zero,
// times 6, because the firewall's own knowledge starts at 0, giving 3.0. A circumvention costs (80
// × 4) + (2 × 80) = 480 with hourly rate 40 and config control 2.
const FirewallVariant& FirewallModelDescription::strongVariant()
{
  // With InsiderAccess at 1, NetworkPenetration at 1 and a physical protection of 4, placing a
  // rogue host costs ((0.5 × 40) × 4) × 4 + 500 = 820 and takes 0.5 × 0.004 × 4 = 0.008.
  return kStrong;
}

// The weak variant keeps the step table but swaps positions 23 and 24, so
// EngrWorkstation_GainLogicalAccess comes before EngrLAN_GainNetworkAccessViaConnectedNetwork. Its
// 30 placements each pair a position with a variable name; positions 0 and 1, for instance, name
// the two UIAccess variables that the base table holds at 1 and 0. Both counts come from sizeof,
// so adding a row to either table updates them.
const FirewallVariant& FirewallModelDescription::weakVariant()
{
  // The six overrides set the three firewalls' authentication type to 'W' and their strength to
  // 1.0, in place of 'T' and 8.0. The credentials failure probability then drops from 0.4 to (1 ×
  // 0.1) × 0.5 = 0.05, and the cost drops from 8000 to 1000.
  return kWeak;
}
