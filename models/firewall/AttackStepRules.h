#ifndef ZILVEX_MODELS_FIREWALL_ATTACKSTEPRULES_H
#define ZILVEX_MODELS_FIREWALL_ATTACKSTEPRULES_H

// The rules of the firewall model's attack steps: precondition, effects,
// outcome probability, cost, detection and time law, as functions of the
// current values of a step's own state variables.
//
// The rules read the variables through an accessor V that the caller
// supplies, addressed by slot index (the position of the variable in the
// outcome's slot list):
//   short s(int slot) const;  float f(int slot) const;
//   char  c(int slot) const;  bool  b(int slot) const;
//   void  set(int slot, short value) const;
// so the same code serves the model's outcome classes and plain tests.
//
// Every expression keeps the grouping of the model's rules, since the
// grouping fixes the rounding; "single precision" parts are computed on
// floats with float constants and widened at the end.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "models/firewall/FirewallModelDescription.h"

// Which outcome of a step is evaluated; the idle step has a single outcome.
enum class OutcomeKind : unsigned char { Failure, Success, Single };

// The part a state variable plays in a step's rules.
enum class RuleRole : int {
  HasCredentials,
  AuthType,
  Strength,
  Basic,  // BasicCyberOffense
  Penetration,  // NetworkPenetration
  Kinetic,  // KineticEquipmentAttack
  Attribution,  // cyberAttackAttribution
  HourlyRate,  // hourlyRateAdversary
  Insider,  // InsiderAccess
  GeneralKnowledge,  // FirewallConfigKnowledge
  LogicalAccess,
  UIAccess,
  Monitoring,
  ExtraGrant,  // the further access a logical access grants
  PhysicalAccess,
  PhysicalAttribution,
  DeviceLogicalAccess,  // the workstation's logical access (local UI on the OS)
  HardwareExpertise,
  Hardening,
  NetworkAccess,
  AnomalyDetection,
  Protection,
  WhiteList,
  RogueControl,
  RogueDetection,
  Lan1Access,
  Lan2Access,
  ConfigControl,
  ConfigDetection,
  OwnKnowledge,  // <FW>_FirewallConfigKnowledge
  Expertise,  // <FW>_SpecializedTechnicalExpertise
  ResponseStrength,
  Goal,
  ScadaAccess,  // SCADALAN_NetworkAccess, which the goal copies
  List0,  // the device's networks' access / the LAN's nodes' logical access
  List1,
  List2,
  List3,
  ListDetection0,  // anomaly detection of the device's networks
  ListDetection1,
  Count
};

constexpr int kRuleRoleCount = static_cast<int>(RuleRole::Count);

// A step's rules with every role resolved to a slot index (-1: unused).
struct AttackStepRuleBinding {
  RuleFamily family = RuleFamily::Idle;
  TimeLaw law = TimeLaw::Deterministic;
  GoalEffect goal = GoalEffect::None;
  int listCount = 0;
  int role[kRuleRoleCount];

  int at(RuleRole r) const { return role[static_cast<int>(r)]; }
};

// The state variables a step's rules use, by role, named after the step's
// subject (the layout resolves them to slots).
std::vector<std::pair<RuleRole, std::string>> ruleVariables(const AttackStepDescription& step);

// The time law for an authentication letter; throws std::invalid_argument
// ("INVALID_DIST_PARAMS: ...") for a letter that has none.
double credentialTime(char type);

namespace attack_rules {

template <class V>
inline double sv(const V& v, const AttackStepRuleBinding& r, RuleRole role)
{
  return static_cast<double>(v.s(r.at(role)));
}

template <class V>
inline double fv(const V& v, const AttackStepRuleBinding& r, RuleRole role)
{
  return static_cast<double>(v.f(r.at(role)));
}

// The probability of the outcome asked for, given that of the failure.
inline double ofOutcome(bool failure, double pFailure)
{
  return failure ? pFailure : 1.0 - pFailure;
}

template <class V>
inline bool anyListAccess(const V& v, const AttackStepRuleBinding& r)
{
  for (int i = 0; i < r.listCount; ++i)
    if (v.s(r.role[static_cast<int>(RuleRole::List0) + i]) != 0)
      return true;
  return false;
}

}  // namespace attack_rules

template <class V>
bool stepPrecondition(const AttackStepRuleBinding& r, const V& v)
{
  using R = RuleRole;
  switch (r.family) {
  case RuleFamily::Credentials:
    return v.c(r.at(R::AuthType)) != 'N' && v.s(r.at(R::HasCredentials)) == 0;
  case RuleFamily::LogicalAccess:
    return (v.s(r.at(R::HasCredentials)) != 0 || v.c(r.at(R::AuthType)) == 'N')
           && v.s(r.at(R::UIAccess)) != 0 && v.s(r.at(R::LogicalAccess)) == 0;
  case RuleFamily::LocalUIDevice:
    return v.s(r.at(R::PhysicalAccess)) != 0 && v.s(r.at(R::UIAccess)) == 0;
  case RuleFamily::LocalUIOS:
    return v.s(r.at(R::PhysicalAccess)) != 0 && v.s(r.at(R::DeviceLogicalAccess)) != 0
           && v.s(r.at(R::UIAccess)) == 0;
  case RuleFamily::RemoteUIDevice:
    return attack_rules::anyListAccess(v, r) && v.s(r.at(R::UIAccess)) == 0;
  case RuleFamily::RemoteUIOS:
    return v.s(r.at(R::NetworkAccess)) != 0 && v.s(r.at(R::UIAccess)) == 0;
  case RuleFamily::NetworkViaNode:
    return attack_rules::anyListAccess(v, r) && v.s(r.at(R::NetworkAccess)) == 0;
  case RuleFamily::ConnectedNetwork:
    return false;
  case RuleFamily::RogueHost:
    return v.s(r.at(R::PhysicalAccess)) != 0 && v.s(r.at(R::NetworkAccess)) == 0;
  case RuleFamily::FirewallOpening:
    return v.s(r.at(R::LogicalAccess)) != 0 && attack_rules::sv(v, r, R::Penetration) >= 0.6
           && !(v.s(r.at(R::Lan1Access)) != 0 && v.s(r.at(R::Lan2Access)) != 0);
  case RuleFamily::FirewallCircumvention:
    return (v.s(r.at(R::Lan1Access)) != 0) != (v.s(r.at(R::Lan2Access)) != 0);
  case RuleFamily::Idle:
    return true;
  }
  return false;
}

template <class V>
void stepEffects(const AttackStepRuleBinding& r, OutcomeKind outcome, const V& v)
{
  using R = RuleRole;
  if (outcome == OutcomeKind::Success) {
    switch (r.family) {
    case RuleFamily::Credentials:
      v.set(r.at(R::HasCredentials), 1);
      break;
    case RuleFamily::LogicalAccess:
      v.set(r.at(R::LogicalAccess), 1);
      if (r.at(R::ExtraGrant) >= 0)
        v.set(r.at(R::ExtraGrant), 1);
      break;
    case RuleFamily::LocalUIDevice:
      v.set(r.at(R::UIAccess), 1);
      if (v.c(r.at(R::AuthType)) == 'N')
        v.set(r.at(R::LogicalAccess), 1);
      break;
    case RuleFamily::LocalUIOS:
    case RuleFamily::RemoteUIDevice:
    case RuleFamily::RemoteUIOS:
      v.set(r.at(R::UIAccess), 1);
      break;
    case RuleFamily::NetworkViaNode:
    case RuleFamily::ConnectedNetwork:
    case RuleFamily::RogueHost:
      v.set(r.at(R::NetworkAccess), 1);
      break;
    case RuleFamily::FirewallOpening:
    case RuleFamily::FirewallCircumvention:
      v.set(r.at(R::Lan1Access), 1);
      v.set(r.at(R::Lan2Access), 1);
      break;
    case RuleFamily::Idle:
      break;
    }
    // The goal follows the access writes, so a copy sees them.
    if (r.goal == GoalEffect::SetOne)
      v.set(r.at(R::Goal), 1);
    else if (r.goal == GoalEffect::CopyScada)
      v.set(r.at(R::Goal), v.s(r.at(R::ScadaAccess)));
  } else if (outcome == OutcomeKind::Failure && r.goal != GoalEffect::None) {
    v.set(r.at(R::Goal), v.s(r.at(R::ScadaAccess)));
  }
}

template <class V>
double stepOutcomeProbability(const AttackStepRuleBinding& r, OutcomeKind outcome, const V& v)
{
  using R = RuleRole;
  using attack_rules::fv;
  using attack_rules::sv;
  const bool failure = outcome == OutcomeKind::Failure;
  switch (r.family) {
  case RuleFamily::Credentials: {
    const double S = fv(v, r, R::Strength);
    const double B = sv(v, r, R::Basic);
    return attack_rules::ofOutcome(failure, (S * 0.1) * (0.5 / B));
  }
  case RuleFamily::LogicalAccess: {
    return attack_rules::ofOutcome(failure, fv(v, r, R::Monitoring) * 0.1);
  }
  case RuleFamily::RemoteUIDevice: {
    if (sv(v, r, R::HardwareExpertise) >= 0.25)
      return failure ? 0.0 : 1.0;
    const double B = sv(v, r, R::Basic);
    return failure ? 1.0 - (B * 0.1) : B * 0.1;
  }
  case RuleFamily::RemoteUIOS: {
    const double B = sv(v, r, R::Basic);
    const double RH = fv(v, r, R::Hardening);
    return failure ? ((0.5 / B) * 0.1) * RH : 1.0 - (RH * ((0.5 / B) * 0.1));
  }
  case RuleFamily::RogueHost: {
    const double NP = sv(v, r, R::Penetration);
    const double RC = fv(v, r, R::RogueControl);
    const double WL = static_cast<double>(v.b(r.at(R::WhiteList)));
    const double Q = NP > 0.2 ? (0.5 / NP) * 0.1 : ((0.5 / NP) * WL) * 0.1;
    return failure ? Q * RC : 1.0 - (RC * Q);
  }
  case RuleFamily::FirewallOpening: {
    return attack_rules::ofOutcome(failure, fv(v, r, R::ConfigControl) * 0.1);
  }
  case RuleFamily::FirewallCircumvention: {
    const double RS = fv(v, r, R::ResponseStrength);
    const double FC = fv(v, r, R::ConfigControl);
    const double NP = sv(v, r, R::Penetration);
    const double exact = (((RS * 0.1) + (FC * 0.1)) - ((0.1 * (FC * 0.1)) * RS)) * (0.5 / NP);
    return attack_rules::ofOutcome(failure, static_cast<double>(static_cast<float>(exact)));
  }
  case RuleFamily::LocalUIDevice:
  case RuleFamily::LocalUIOS:
  case RuleFamily::NetworkViaNode:
  case RuleFamily::ConnectedNetwork:
    return failure ? 0.0 : 1.0;
  case RuleFamily::Idle:
    return 1.0;
  }
  return 0.0;
}

template <class V>
double stepCost(const AttackStepRuleBinding& r, const V& v)
{
  using R = RuleRole;
  using attack_rules::fv;
  using attack_rules::sv;
  switch (r.family) {
  case RuleFamily::Credentials:
    return static_cast<double>(1000.0f * v.f(r.at(R::Strength)));
  case RuleFamily::RogueHost: {
    const double NP = sv(v, r, R::Penetration);
    const double HR = fv(v, r, R::HourlyRate);
    const double PNP = fv(v, r, R::Protection);
    if (v.s(r.at(R::Insider)) != 0)
      return ((((0.5 / NP) * HR) * 4.0) * PNP) + 500.0;
    return (500.0 + (((25.0 * (0.5 / NP)) * 16.0) * PNP)) + ((16.0 * ((0.5 / NP) * HR)) * PNP);
  }
  case RuleFamily::FirewallCircumvention: {
    const float HR = v.f(r.at(R::HourlyRate));
    const float FC = v.f(r.at(R::ConfigControl));
    const float single = ((HR + HR) * 4.0f) + (FC * (HR + HR));
    double cost = static_cast<double>(single);
    if (v.s(r.at(R::GeneralKnowledge)) != 0)
      cost = cost * 0.33;
    return cost;
  }
  default:
    return 0.0;
  }
}

template <class V>
double stepDetection(const AttackStepRuleBinding& r, OutcomeKind outcome, const V& v)
{
  using R = RuleRole;
  using attack_rules::fv;
  using attack_rules::sv;
  const bool failure = outcome == OutcomeKind::Failure;
  switch (r.family) {
  case RuleFamily::Credentials: {
    const double B = sv(v, r, R::Basic);
    if (v.f(r.at(R::Strength)) >= 5.0f)
      return fv(v, r, R::Strength) * ((0.5 / B) * 0.01);
    if (B < 0.5)
      return 0.2;
    return 0.0;
  }
  case RuleFamily::LogicalAccess: {
    const double CAA = fv(v, r, R::Attribution);
    if (failure)
      return CAA * 0.1;
    return ((0.5 / sv(v, r, R::Basic)) * 0.1) * CAA;
  }
  case RuleFamily::LocalUIDevice:
  case RuleFamily::LocalUIOS:
    if (failure)
      return 0.0;
    return ((0.5 / sv(v, r, R::Kinetic)) * 0.1) * fv(v, r, R::PhysicalAttribution);
  case RuleFamily::RemoteUIDevice: {
    float M = 0.0f;
    for (int i = 0; i < r.listCount; ++i) {
      const float d = v.f(r.role[static_cast<int>(RuleRole::ListDetection0) + i]);
      if (d > M)
        M = d;
    }
    const double m = static_cast<double>(M);
    const double CAA = fv(v, r, R::Attribution);
    const double NP = sv(v, r, R::Penetration);
    if (r.listCount > 1)
      return (0.5 / NP) * (((m * 0.1) * 0.1) * CAA);
    return (CAA * ((m * 0.1) * 0.1)) * (0.5 / NP);
  }
  case RuleFamily::RemoteUIOS:
    return (fv(v, r, R::Attribution) * 0.0) * (0.5 / sv(v, r, R::Penetration));
  case RuleFamily::NetworkViaNode: {
    const double D = fv(v, r, R::AnomalyDetection);
    const double B = sv(v, r, R::Basic);
    const double NP = sv(v, r, R::Penetration);
    return fv(v, r, R::Attribution)
           * (((0.5 / B) * (((1.0 + D * 0.1) - D * 0.1) * (0.5 / NP))) * 0.1);
  }
  case RuleFamily::ConnectedNetwork: {
    const double D = fv(v, r, R::AnomalyDetection);
    const double NP = sv(v, r, R::Penetration);
    return fv(v, r, R::Attribution) * (0.1 * (((0.5 / NP) * 0.1) * D));
  }
  case RuleFamily::RogueHost: {
    const double PAA = fv(v, r, R::PhysicalAttribution);
    if (failure)
      return PAA;
    const double NP = sv(v, r, R::Penetration);
    return PAA * (0.1 * (((0.5 / NP) * 0.1) * fv(v, r, R::RogueDetection)));
  }
  case RuleFamily::FirewallOpening: {
    const double CAA = fv(v, r, R::Attribution);
    if (failure)
      return CAA * 0.1;
    return CAA * (0.1 * (fv(v, r, R::ConfigDetection) * 0.1));
  }
  case RuleFamily::FirewallCircumvention: {
    const double NP = sv(v, r, R::Penetration);
    const double dF = ((((0.5 / NP) * 0.2) + ((0.5 / NP) * 0.2)) * 0.1) * fv(v, r, R::Attribution);
    return failure ? dF : dF * 5.0;
  }
  case RuleFamily::Idle:
    return 0.0;
  }
  return 0.0;
}

// The current parameter of the step's time law: the delay of a
// deterministic law, or the mean (and the variance, which equals it) of a
// normal one.
template <class V>
double stepTimeParameter(const AttackStepRuleBinding& r, const V& v)
{
  using R = RuleRole;
  using attack_rules::fv;
  using attack_rules::sv;
  switch (r.family) {
  case RuleFamily::Credentials:
    return credentialTime(v.c(r.at(R::AuthType)));
  case RuleFamily::NetworkViaNode:
    return 1.0;
  case RuleFamily::ConnectedNetwork:
  case RuleFamily::RemoteUIDevice:
  case RuleFamily::RemoteUIOS:
    return 2.0;
  case RuleFamily::LocalUIDevice:
  case RuleFamily::LocalUIOS:
  case RuleFamily::LogicalAccess:
    return 0.5;
  case RuleFamily::FirewallCircumvention: {
    const float FC = v.f(r.at(R::ConfigControl));
    double m = static_cast<double>((FC + FC) + 8.0f);
    if (v.s(r.at(R::GeneralKnowledge)) != 0)
      m = m * 0.33;
    return m;
  }
  case RuleFamily::FirewallOpening: {
    // Each bound is divided in double and rounded to single precision; a
    // zero expertise makes its bound infinite, so the other one wins.
    const float a = static_cast<float>(0.5 / sv(v, r, R::Penetration));
    const float b = static_cast<float>(0.25 / sv(v, r, R::Expertise));
    const float t = a < b ? a : b;
    const float delay = v.s(r.at(R::OwnKnowledge)) != 0 ? t + t : t * 6.0f;
    return static_cast<double>(delay);
  }
  case RuleFamily::RogueHost: {
    double x = 0.5 / sv(v, r, R::Penetration);
    if (v.s(r.at(R::Insider)) != 0)
      x = x * 0.004;
    else
      x = x * 0.016;
    return x * fv(v, r, R::Protection);
  }
  case RuleFamily::Idle:
    return 1.0;
  }
  return 1.0;
}

#endif  // ZILVEX_MODELS_FIREWALL_ATTACKSTEPRULES_H
