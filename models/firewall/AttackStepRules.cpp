/*
 * Maps attack-step descriptions to the state variables their rules read. credentialTime turns an
 * authentication-type letter into a fixed time and throws for any other letter. ruleVariables
 * chooses by the step's rule family and returns a list of (role, variable name) pairs. Most names
 * join an element name and a property with an underscore. Every step whose goal effect is not None
 * also gets the goal and SCADA LAN access variables.
 */
#include "models/firewall/AttackStepRules.h"

namespace {

// Example: joined("LAN2", "NetworkAccess") gives "LAN2_NetworkAccess".
std::string joined(const char* element, const char* property)
{
  return std::string(element) + "_" + property;
}

}  // namespace

double credentialTime(char type)
{
  // Five letters have times: W gives 0.5, S 72, P 168, T 336 and B 504.
  switch (type) {
  case 'W':
    return 0.5;
  case 'S':
    return 72.0;
  case 'P':
    return 168.0;
  case 'T':
    return 336.0;
  case 'B':
    return 504.0;
  default:
    // No configuration holds such a letter on a step that can be chosen;
    // refuse it rather than draw from an invented law.
    throw std::invalid_argument(
        std::string("INVALID_DIST_PARAMS: no credential time for authentication type '") + type
        + "'");
  }
}

std::vector<std::pair<RuleRole, std::string>> ruleVariables(const AttackStepDescription& step)
{
  using R = RuleRole;
  std::vector<std::pair<RuleRole, std::string>> out;
  // Pairs keep the order in which they are added.
  auto add = [&out](RuleRole role, std::string name) { out.emplace_back(role, std::move(name)); };
  // Most names are built from the step's subject. Global properties such as "BasicCyberOffense"
  // are used as they stand.
  const char* X = step.subject;

  switch (step.family) {
  case RuleFamily::Credentials:
    add(R::HasCredentials, joined(X, "HasUserCredentials"));
    add(R::AuthType, joined(X, "userAuthenticationType"));
    add(R::Strength, joined(X, "strengthOfUserAuthentication"));
    add(R::Basic, "BasicCyberOffense");
    break;
  case RuleFamily::LogicalAccess:
    add(R::LogicalAccess, joined(X, "LogicalAccess"));
    add(R::HasCredentials, joined(X, "HasUserCredentials"));
    add(R::UIAccess, joined(X, "UIAccess"));
    add(R::Monitoring, joined(X, "credentialMonitoring"));
    add(R::AuthType, joined(X, "userAuthenticationType"));
    add(R::Basic, "BasicCyberOffense");
    add(R::Attribution, "cyberAttackAttribution");
    // The extra grant is added only when the first list entry is set.
    if (step.list[0])
      add(R::ExtraGrant, step.list[0]);
    break;
  case RuleFamily::LocalUIDevice:
    add(R::UIAccess, joined(X, "UIAccess"));
    add(R::LogicalAccess, joined(X, "LogicalAccess"));
    add(R::PhysicalAccess, joined(X, "PhysicalAccess"));
    add(R::AuthType, joined(X, "userAuthenticationType"));
    add(R::Kinetic, "KineticEquipmentAttack");
    add(R::PhysicalAttribution, joined(X, "physicalAttackAttribution"));
    break;
  case RuleFamily::LocalUIOS:
    // The OS is reached through the device named first in the list.
    add(R::UIAccess, joined(X, "UIAccess"));
    // Here list[0] must be set, since it names the device whose access and attribution variables
    // are read.
    add(R::PhysicalAccess, joined(step.list[0], "PhysicalAccess"));
    add(R::DeviceLogicalAccess, joined(step.list[0], "LogicalAccess"));
    add(R::Kinetic, "KineticEquipmentAttack");
    add(R::PhysicalAttribution, joined(step.list[0], "physicalAttackAttribution"));
    break;
  case RuleFamily::RemoteUIDevice:
    add(R::UIAccess, joined(X, "UIAccess"));
    add(R::HardwareExpertise, joined(X, "SpecializedTechnicalHardwareExpertise"));
    add(R::Basic, "BasicCyberOffense");
    add(R::Penetration, "NetworkPenetration");
    add(R::Attribution, "cyberAttackAttribution");
    // The list is read up to its first null entry, and at most two entries. Entry i takes roles
    // List0 + i and ListDetection0 + i, so those enum values must be consecutive.
    for (int i = 0; i < 2 && step.list[i]; ++i) {
      add(static_cast<R>(static_cast<int>(R::List0) + i), joined(step.list[i], "NetworkAccess"));
      add(static_cast<R>(static_cast<int>(R::ListDetection0) + i),
          joined(step.list[i], "networkAnomalyDetectionStrength"));
    }
    break;
  case RuleFamily::RemoteUIOS:
    add(R::UIAccess, joined(X, "UIAccess"));
    add(R::Basic, "BasicCyberOffense");
    add(R::Hardening, joined(X, "remoteAccessHardening"));
    add(R::Penetration, "NetworkPenetration");
    add(R::Attribution, "cyberAttackAttribution");
    add(R::NetworkAccess, joined(step.list[0], "NetworkAccess"));
    break;
  case RuleFamily::NetworkViaNode:
    add(R::NetworkAccess, joined(X, "NetworkAccess"));
    add(R::Penetration, "NetworkPenetration");
    add(R::AnomalyDetection, joined(X, "networkAnomalyDetectionStrength"));
    add(R::Basic, "BasicCyberOffense");
    add(R::Attribution, "cyberAttackAttribution");
    // Takes up to four list entries, stopping at the first null. For example, {"A", "B", null}
    // adds roles List0 and List1 with "A_LogicalAccess" and "B_LogicalAccess".
    for (int i = 0; i < 4 && step.list[i]; ++i)
      add(static_cast<R>(static_cast<int>(R::List0) + i), joined(step.list[i], "LogicalAccess"));
    break;
  case RuleFamily::ConnectedNetwork:
    add(R::NetworkAccess, joined(X, "NetworkAccess"));
    add(R::Penetration, "NetworkPenetration");
    add(R::AnomalyDetection, joined(X, "networkAnomalyDetectionStrength"));
    add(R::Attribution, "cyberAttackAttribution");
    break;
  case RuleFamily::RogueHost:
    add(R::NetworkAccess, joined(X, "NetworkAccess"));
    add(R::PhysicalAccess, joined(X, "PhysicalAccess"));
    add(R::HourlyRate, "hourlyRateAdversary");
    add(R::Penetration, "NetworkPenetration");
    add(R::Protection, joined(X, "physicalNetworkProtection"));
    add(R::WhiteList, joined(X, "networkWhiteList"));
    add(R::RogueControl, joined(X, "rogueDeviceControl"));
    add(R::RogueDetection, joined(X, "rogueDeviceDetection"));
    add(R::PhysicalAttribution, joined(X, "physicalAttackAttribution"));
    add(R::Insider, "InsiderAccess");
    break;
  case RuleFamily::FirewallOpening:
    // Firewall steps read network access on lan1 and lan2 rather than on the list entries.
    add(R::Lan1Access, joined(step.lan1, "NetworkAccess"));
    add(R::Lan2Access, joined(step.lan2, "NetworkAccess"));
    add(R::LogicalAccess, joined(X, "LogicalAccess"));
    add(R::Penetration, "NetworkPenetration");
    add(R::Attribution, "cyberAttackAttribution");
    add(R::ConfigControl, joined(X, "firewallConfigControl"));
    add(R::ConfigDetection, joined(X, "firewallConfigDetection"));
    add(R::OwnKnowledge, joined(X, "FirewallConfigKnowledge"));
    add(R::Expertise, joined(X, "SpecializedTechnicalExpertise"));
    break;
  case RuleFamily::FirewallCircumvention:
    add(R::Lan1Access, joined(step.lan1, "NetworkAccess"));
    add(R::Lan2Access, joined(step.lan2, "NetworkAccess"));
    // Circumvention reads the global FirewallConfigKnowledge, whereas opening reads the subject's
    // own.
    add(R::GeneralKnowledge, "FirewallConfigKnowledge");
    add(R::ConfigControl, joined(X, "firewallConfigControl"));
    add(R::HourlyRate, "hourlyRateAdversary");
    add(R::Penetration, "NetworkPenetration");
    add(R::Attribution, "cyberAttackAttribution");
    // The response strength comes from the element named first in the list.
    add(R::ResponseStrength, joined(step.list[0], "networkAnomalyResponseStrength"));
    break;
  // Idle steps read nothing of their own; only a goal effect adds variables.
  case RuleFamily::Idle:
    break;
  }
  // Any family, Idle included, gets the goal and SCADA LAN access variables appended last when the
  // step has a goal effect.
  if (step.goal != GoalEffect::None) {
    add(R::Goal, FirewallModelDescription::kGoalName);
    add(R::ScadaAccess, "SCADALAN_NetworkAccess");
  }
  return out;
}
