// The weak-firewall model as its reward model builds it in a fresh process
// (absolute identifiers): what differs from the strong model, and nothing
// else.

#include <gtest/gtest.h>

#include <string>

#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsPVsPVModel.h"
#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsStudRangeStudy.h"
#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsTALVEK.h"

namespace {

// Linear search over the model's actions by name; nullptr when none matches.
BaseActionClass* action(TALVEKModel* m, const std::string& name)
{
  for (int i = 0; i < m->NumActions; ++i)
    if (name == m->actions[i]->name)
      return m->actions[i];
  return nullptr;
}

}  // namespace

TEST(WeakFirewallsBuiltModel, ConfigurationDifferences)
{
  // Nothing may have been built in this process yet, because identifiers are absolute.
  ASSERT_EQ(BaseActionClass::MaxID, 0);
  auto* pv = new SystemConfiguration_WeakFirewallsPVsPVModel(true);
  auto* m = static_cast<SystemConfiguration_WeakFirewallsTALVEK*>(pv->topModel);
  EXPECT_EQ(BaseActionClass::MaxID, 182);
  EXPECT_EQ(m->modelId, 2);
  EXPECT_STREQ(m->name, "SystemConfiguration_WeakFirewalls");
  EXPECT_STREQ(pv->name, "SystemConfiguration_WeakFirewallsPVsPVModel");
  EXPECT_EQ(m->StateSize(), 474);
  EXPECT_EQ(m->NumActions, 134);
  EXPECT_EQ(m->NumGroups, 46);
  EXPECT_EQ(m->horizon, 5);
  EXPECT_EQ(m->detectionWeight, 20000);

  // Steps 23 and 24 exchanged: identifiers, group ids, arrays, table rows.
  struct Expect {
    // entry is the index in m->actions where the action must sit.
    const char* name;
    int id;
    int groupId;
    int entry;
  };
  // Outcomes sit at 45 + 2 * step, one fewer past the single-outcome idle step 18. So step 23's
  // failure is at 45 + 46 - 1 = 90, and the idle outcome at 45 + 36 = 81. Decisions sit at their
  // step index.
  const Expect expected[] = {
      {"EngrWorkstation_GainLogicalAccessFailureStep", 47, 23, 90},
      {"EngrWorkstation_GainLogicalAccessSuccessStep", 48, 23, 91},
      {"EngrWorkstation_GainLogicalAccessAdversaryDecision", 114, 45, 23},
      {"EngrLAN_GainNetworkAccessViaConnectedNetworkFailureStep", 49, 24, 92},
      {"EngrLAN_GainNetworkAccessViaConnectedNetworkSuccessStep", 50, 24, 93},
      {"EngrLAN_GainNetworkAccessViaConnectedNetworkAdversaryDecision", 115, 45, 24},
      {"DoNothingOutcome1Step", 38, 18, 81},
  };
  for (const Expect& e : expected) {
    BaseActionClass* a = action(m, e.name);
    ASSERT_NE(a, nullptr) << e.name;
    EXPECT_EQ(a->actionId, e.id) << e.name;
    EXPECT_EQ(a->groupId, e.groupId) << e.name;
    EXPECT_EQ(m->actions[e.entry], a) << e.name;
  }
  EXPECT_STREQ(m->groups[23]->name, "EngrWorkstation_GainLogicalAccessGroup");
  EXPECT_EQ(m->groups[23]->actionId, 159);
  EXPECT_STREQ(m->groups[24]->name, "EngrLAN_GainNetworkAccessViaConnectedNetworkGroup");
  EXPECT_EQ(m->groups[24]->actionId, 160);
  // getStep returns a step's first outcome, the failure.
  EXPECT_EQ(m->getStep(23), action(m, "EngrWorkstation_GainLogicalAccessFailureStep"));
  EXPECT_STREQ(m->getStep(23)->attackStepName, "EngrWorkstation_GainLogicalAccess");
  EXPECT_STREQ(m->groups[45]->members[23]->name,
               "EngrWorkstation_GainLogicalAccessAdversaryDecision");

  // The weak table order and values.
  EXPECT_STREQ(m->stateVariables[0]->name, "EngrWorkstation_UIAccess");
  EXPECT_STREQ(m->stateVariables[128]->name, "EngrWorkstation_GainLogicalAccessChosen");
  EXPECT_STREQ(m->stateVariables[54]->name, "EngrLanScadaLanFW_userAuthenticationType");
  EXPECT_EQ(*static_cast<TALVEKStateVariable<char>*>(m->stateVariables[54])->secondValue, 'W');
  EXPECT_EQ(*static_cast<TALVEKStateVariable<float>*>(m->stateVariables[65])->secondValue, 1.0f);

  // Slots follow the weak step order.
  FirewallOutcomeStep& idle = m->outcome(m->layout().steps[18].firstOutcome);
  // Slot 24 holds step 23's weight and slot 25 step 24's, matching the exchanged order.
  EXPECT_STREQ(idle.slot(24).variable.s->name, "EngrWorkstation_GainLogicalAccessWeight");
  EXPECT_STREQ(idle.slot(25).variable.s->name,
               "EngrLAN_GainNetworkAccessViaConnectedNetworkWeight");
  // stateVariables[173] is step 23's weight (150 + 23), shared as widely as every weight in the
  // strong model.
  EXPECT_EQ(m->stateVariables[173]->getSharingCount(), 92);

  // A firewall's credentials are quick, cheap, likely and undetected.
  auto* failure = static_cast<FirewallOutcomeStep*>(
      action(m, "CorpLanScadaLanFW_GainUserCredentialsFailureStep"));
  EXPECT_EQ(failure->getCost(), 1000.0);
  EXPECT_EQ(failure->Weight(), 0.05);
  EXPECT_EQ(failure->getDetection(), 0.0);
  EXPECT_EQ(failure->timeDistributionParameter0(), 0.5);

  // The first decision, and the reward variable on this model's goal.
  EXPECT_EQ(*m->beginDecision->secondValue, 1);
  int ones = 0;
  for (int i = 0; i < 45; ++i)
    ones += *static_cast<TALVEKStateVariable<short>*>(m->stateVariables[150 + i])->secondValue;
  // The weights add to 1 at the first decision.
  EXPECT_EQ(ones, 1);
  ASSERT_EQ(pv->numNodes, 13);
  EXPECT_EQ(pv->nodes[12]->numWorkers, 1);
  EXPECT_EQ(pv->nodes[12]->stop, 24.0);
  // Deleted before the study is generated, so the study check runs with no model alive.
  delete pv;

  // The weak study names itself in its messages.
  BaseStudyClass* study = GenerateStudy();
  testing::internal::CaptureStderr();
  study->overrideGVs("d:x:1");
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "!! SystemConfiguration_WeakFirewallsStudRangeStudy::OverrideGVValue: Global Variable x does not exist.\n");
  DestructStudy();
}
