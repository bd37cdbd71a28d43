// The strong-firewall model as its reward model builds it in a fresh
// process.  Identifiers are absolute, so this executable builds nothing
// else before the model; the model is built once per process (its first
// decision is a full look-ahead search).

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BaseClasses/BaseGroupClass.h"
#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsPVsPVModel.h"
#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsPVsPVNodes.h"
#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsStudRangeStudy.h"
#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsTALVEK.h"
#include "random/Distributions.h"

namespace {

// Counts the uniforms drawn, from a fixed sequence.
class CountingGenerator : public RandomNumberGenerator {
public:
  int draws = 0;
  double rnd() override
  {
    ++draws;
    // A 64-bit linear congruential step; unsigned overflow wraps the product modulo 2^64.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the top 53 bits and scales them by 2^-53, so each result lies in [0, 1).
    return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
  }
  // The seed replaces the state outright, so reseeding with the same value repeats the sequence.
  void srnd(std::uint32_t seed) override { state = seed; }

private:
  std::uint64_t state = 1;
};

class StrongFirewallsBuiltModel : public ::testing::Test {
protected:
  // Builds the model once for the whole suite. MaxID is read before and after construction so the
  // test can check how many identifiers the build allocated.
  static void SetUpTestSuite()
  {
    idsBefore = BaseActionClass::MaxID;
    pv = new SystemConfiguration_StrongFirewallsPVsPVModel(true);
    model = static_cast<SystemConfiguration_StrongFirewallsTALVEK*>(pv->topModel);
    idsAfter = BaseActionClass::MaxID;
    // Snapshots the state bytes right after construction; SetUp writes them back before every
    // test.
    initial.assign(model->StateSize(), 0);
    model->CurrentState(initial.data());
  }
  // Every test starts from the state the model was built in.
  void SetUp() override { model->SetState(initial.data()); }
  static void TearDownTestSuite()
  {
    delete pv;
    pv = nullptr;
  }

  // Linear search by name that returns nullptr when no variable matches. value and setValue
  // dereference the result without a check, so their names must exist and be short-typed.
  static BaseStateVariableClass* sv(const std::string& name)
  {
    for (BaseStateVariableClass* v : model->stateVariables)
      if (name == v->name)
        return v;
    return nullptr;
  }
  static short value(const std::string& name)
  {
    return *static_cast<TALVEKStateVariable<short>*>(sv(name))->secondValue;
  }
  static void setValue(const std::string& name, short v)
  {
    *static_cast<TALVEKStateVariable<short>*>(sv(name))->secondValue = v;
  }
  static BaseActionClass* action(const std::string& name)
  {
    for (int i = 0; i < model->NumActions; ++i)
      if (name == model->actions[i]->name)
        return model->actions[i];
    return nullptr;
  }
  // The step whose weight is 1 (the adversary's current choice), or -1.
  static int chosenStep()
  {
    // The weights are stateVariables[150..194], one per attack step. The function returns -1 when
    // no weight is 1 or when more than one is, so a single 1 at index 14 gives 14.
    int chosen = -1, ones = 0;
    for (int i = 0; i < 45; ++i)
      if (*static_cast<TALVEKStateVariable<short>*>(model->stateVariables[150 + i])->secondValue
          == 1) {
        chosen = i;
        ++ones;
      }
    return ones == 1 ? chosen : -1;
  }

  // Suite-wide statics, set in SetUpTestSuite and shared by every test of the fixture.
  static int idsBefore, idsAfter;
  static std::vector<unsigned char> initial;
  static SystemConfiguration_StrongFirewallsPVsPVModel* pv;
  static SystemConfiguration_StrongFirewallsTALVEK* model;
};

int StrongFirewallsBuiltModel::idsBefore = 0;
int StrongFirewallsBuiltModel::idsAfter = 0;
std::vector<unsigned char> StrongFirewallsBuiltModel::initial;
SystemConfiguration_StrongFirewallsPVsPVModel* StrongFirewallsBuiltModel::pv = nullptr;
SystemConfiguration_StrongFirewallsTALVEK* StrongFirewallsBuiltModel::model = nullptr;

}  // namespace

// One process builds one model (a full look-ahead search), so the checks of
// the built structure share a test.
TEST_F(StrongFirewallsBuiltModel, StructureArcsLinksAndRewards)
{
  // Identifiers are absolute, so anything built earlier in the process would shift every expected
  // id below.
  ASSERT_EQ(idsBefore, 0);
  EXPECT_EQ(idsAfter, 182);
  EXPECT_EQ(pv->modelId, 1);
  EXPECT_EQ(model->modelId, 2);
  EXPECT_STREQ(model->name, "SystemConfiguration_StrongFirewalls");
  EXPECT_STREQ(pv->name, "SystemConfiguration_StrongFirewallsPVsPVModel");
  EXPECT_EQ(model->getNumStateVariables(), 196);
  EXPECT_EQ(model->NumActions, 134);
  EXPECT_EQ(model->NumGroups, 46);
  EXPECT_EQ(model->StateSize(), 474);
  EXPECT_EQ(model->horizon, 5);
  EXPECT_EQ(model->detectionWeight, 20000);
  EXPECT_EQ(model->Goal_GainNetworkAccessOnScadaNetwork->payoff, 80000.0);
  // The decision flag is the last of the 196 variables.
  EXPECT_EQ(model->beginDecision, model->stateVariables[195]);

  BaseActionClass* first = action("CorpLAN_GainNetworkAccessViaNetworkNodeFailureStep");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->actionId, 2);
  EXPECT_EQ(first->groupId, 0);
  // actions[0..44] are the 45 adversary decisions, and the 89 outcome steps start at actions[45].
  EXPECT_EQ(model->actions[45], first);
  BaseActionClass* idle = action("DoNothingOutcome1Step");
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->actionId, 38);
  EXPECT_EQ(idle->groupId, 18);
  EXPECT_EQ(idle->DistributionType, DistributionDeterministic);
  EXPECT_STREQ(static_cast<Step*>(idle)->attackStepName, "DoNothing");
  // The idle step has a single outcome, and that outcome itself stands in groups[18].
  EXPECT_EQ(model->groups[18], idle);
  EXPECT_EQ(action("CorpLanScadaLanFW_GainLocalUIAccessDeviceSuccessStep")->actionId, 90);
  BaseActionClass* idleDecision = action("DoNothingAdversaryDecision");
  EXPECT_EQ(idleDecision->actionId, 109);
  EXPECT_EQ(model->actions[18], idleDecision);
  EXPECT_EQ(model->groups[45]->actionId, 181);
  EXPECT_STREQ(model->groups[45]->name, "AdversaryDecisionGroup");
  EXPECT_EQ(model->groups[45]->memberCount, 45);
  EXPECT_STREQ(model->groups[1]->name, "CorpLanScadaLanFW_GainUserCredentialsGroup");
  EXPECT_EQ(model->groups[1]->actionId, 138);
  EXPECT_EQ(model->groups[1]->members[0],
            action("CorpLanScadaLanFW_GainUserCredentialsFailureStep"));
  EXPECT_EQ(model->groups[1]->members[1],
            action("CorpLanScadaLanFW_GainUserCredentialsSuccessStep"));
  // The preselect group (id 136) must not appear in the 46 listed groups, which the loop below
  // checks.
  EXPECT_EQ(model->unusedPreselectGroup().actionId, 136);
  EXPECT_STREQ(model->unusedPreselectGroup().name, "default");

  List<BaseGroupClass> groups;
  model->listGroups(&groups);
  ASSERT_EQ(groups.getNumItems(), 46);
  for (int g = 0; g < 46; ++g)
    EXPECT_NE(groups.getItem(g)->actionId, 136);

  for (int i = 0; i < 45; ++i) {
    BaseActionClass* d = model->actions[i];
    EXPECT_EQ(d->groupId, 45);
    EXPECT_EQ(d->DistributionType, DistributionInstantaneous);
    // Decision identifiers run contiguously from 91 to 135 in step order.
    EXPECT_EQ(d->actionId, 91 + i);
    EXPECT_EQ(static_cast<BaseTALVEKAction*>(d)->talvekModel, model);
  }
  for (int a = 45; a < 134; ++a) {
    Step* o = static_cast<Step*>(model->actions[a]);
    EXPECT_EQ(o->model, model);
    EXPECT_EQ(o->talvekModel, model);
    EXPECT_EQ(o->attackStepIndex, o->groupId);
    EXPECT_STREQ(o->attackStepName, model->layout().steps[o->groupId].name());
    // Each outcome's weight and chosen variables are found by step index: weight at 150 + step,
    // chosen at 105 + step.
    EXPECT_EQ(o->weightSV, model->stateVariables[150 + o->groupId]);
    EXPECT_EQ(o->chosenSV, model->stateVariables[105 + o->groupId]);
  }

  // The first decision: MakeDecision 1, exactly one weight 1, nothing chosen.
  EXPECT_EQ(value("MakeDecision"), 1);
  EXPECT_EQ(chosenStep(), 14);  // circumventing the engineering/SCADA firewall
  for (int i = 0; i < 45; ++i)
    EXPECT_EQ(
        *static_cast<TALVEKStateVariable<short>*>(model->stateVariables[105 + i])->secondValue, 0);
  // The decision is cached under the state it was made in, before the
  // weight and MakeDecision were raised.
  std::vector<unsigned char> state(474);
  model->CurrentState(state.data());
  EXPECT_EQ(state[0], 1);  // SSHServer_UIAccess, the first two bytes
  EXPECT_EQ(state[472], 1);  // MakeDecision, the last two
  // Each variable takes two bytes, and the weights start at byte 382, so step 14's weight is at
  // 410. Clearing only the first byte is enough because state[0] == 1 shows a value of 1 sits in
  // the first byte. Together with clearing MakeDecision, this rebuilds the key the decision was
  // cached under.
  state[382 + 2 * 14] = 0;
  state[472] = 0;
  // The cache key is the raw state bytes taken as a string.
  auto hit = TALVEKModel::cache.find(std::string(state.begin(), state.end()));
  ASSERT_NE(hit, TALVEKModel::cache.end());
  EXPECT_EQ(hit->second, 14);

  // Arcs, sharing and the slots' value pointers.
  BaseStateVariableClass* md = sv("MakeDecision");
  // Every action affects MakeDecision, but only the 45 decisions are enabled by it.
  EXPECT_EQ(md->getNumAffectingActions(), 134);
  EXPECT_EQ(md->getNumEnabledActions(), 45);
  for (int i = 0; i < 134; ++i)
    EXPECT_EQ(md->getAffectingAction(i), model->actions[i]);
  for (int i = 0; i < 45; ++i) {
    BaseStateVariableClass* w = model->stateVariables[150 + i];
    EXPECT_EQ(w->getNumAffectingActions(), 90);
    EXPECT_EQ(w->getNumEnabledActions(), 0);
    EXPECT_EQ(w->getSharingCount(), 92);
    BaseStateVariableClass* c = model->stateVariables[105 + i];
    // The idle step (18) has one outcome rather than two, so its chosen variable has one fewer
    // sharer and enables one action instead of two.
    EXPECT_EQ(c->getSharingCount(), i == 18 ? 4 : 5);
    EXPECT_EQ(c->getNumEnabledActions(), i == 18 ? 1 : 2);
  }
  EXPECT_EQ(md->getSharingCount(), 136);
  EXPECT_EQ(sv("cyberAttackAttribution")->getSharingCount(), 58);
  EXPECT_EQ(sv("Goal_GainNetworkAccessOnScadaNetwork")->getSharingCount(), 18);
  EXPECT_EQ(sv("Goal_GainNetworkAccessOnScadaNetwork")->getNumAffectingActions(), 16);
  EXPECT_EQ(sv("NetworkPenetration")->getNumAffectingActions(), 0);
  EXPECT_EQ(sv("NetworkPenetration")->getNumEnabledActions(), 0);

  // The first outcome's affected and enabling lists, in arc order.
  std::vector<std::string> affected;
  for (int i = 0; i < first->affectedSVs.getNumItems(); ++i)
    affected.push_back(first->affectedSVs.getItem(i)->name);
  // The list holds 52 entries: MakeDecision, this step's chosen variable, all 45 weights (indices
  // 2..46), then 5 step-specific variables.
  ASSERT_EQ(affected.size(), 52u);
  EXPECT_EQ(affected[0], "MakeDecision");
  EXPECT_EQ(affected[1], "CorpLAN_GainNetworkAccessViaNetworkNodeChosen");
  EXPECT_EQ(affected[2], "CorpLAN_GainNetworkAccessViaNetworkNodeWeight");
  EXPECT_EQ(affected[46], "CorpLanScadaLanFW_GainLocalUIAccessDeviceWeight");
  EXPECT_EQ(
      std::vector<std::string>(affected.begin() + 47, affected.end()),
      std::vector<std::string>({"CorpLAN_NetworkAccess", "CorpLAN_networkAnomalyDetectionStrength",
                                "cyberAttackAttribution", "CorpLanScadaLanFW_LogicalAccess",
                                "CorpLanEngrLanFW_LogicalAccess"}));
  ASSERT_EQ(first->enablingSVs.getNumItems(), 2);
  EXPECT_STREQ(first->enablingSVs.getItem(1)->name, "CorpLAN_NetworkAccess");

  // Every slot's value pointer is the variable's own value, each read
  // through the union member of the variable's type.
  auto cells = [](const FirewallSlot& s) -> std::pair<const void*, const void*> {
    switch (s.variable.type) {
    case SVValueType::Char:
      return {s.value.c, s.variable.c->secondValue};
    case SVValueType::Bool:
      return {s.value.b, s.variable.b->secondValue};
    case SVValueType::Float:
      return {s.value.f, s.variable.f->secondValue};
    default:
      return {s.value.s, s.variable.s->secondValue};
    }
  };
  for (int k = 0; k < 89; ++k) {
    FirewallOutcomeStep& o = model->outcome(k);
    for (int j = 0; j < o.slotCount(); ++j) {
      const FirewallSlot& s = o.slot(j);
      ASSERT_NE(s.variable.base(), nullptr);
      const auto [value, cell] = cells(s);
      EXPECT_EQ(value, cell) << o.name << " slot " << j;
    }
  }
  // Writing through the variable and reading through step 36's slot shows the two share storage.
  // The old value is put back afterwards.
  const short before = value("Goal_GainNetworkAccessOnScadaNetwork");
  setValue("Goal_GainNetworkAccessOnScadaNetwork", 7);
  FirewallOutcomeStep& rogue = model->outcome(model->layout().steps[36].firstOutcome);
  EXPECT_EQ(*rogue.slot(1).value.s, 7);  // its second written variable is the goal
  setValue("Goal_GainNetworkAccessOnScadaNetwork", before);

  // The reward variable.
  ASSERT_EQ(pv->numNodes, 13);
  // There are 13 instant-of-time nodes at times 0, 2, ..., 24, and each has one worker on this
  // model.
  for (int i = 0; i < 13; ++i) {
    PerformanceVariableNode* node = pv->nodes[i];
    EXPECT_STREQ(node->name, "GoalAchieved");
    EXPECT_EQ(node->start, 2.0 * i);
    EXPECT_EQ(node->stop, 2.0 * i);
    EXPECT_EQ(node->rewardType, InstantOfTimeReward);
    ASSERT_EQ(node->numWorkers, 1);
    auto* worker = static_cast<SystemConfiguration_StrongFirewallsPVsPV0Worker*>(node->workers[0]);
    EXPECT_EQ(worker->model, model);
    EXPECT_EQ(static_cast<SystemConfiguration_StrongFirewallsPVsPV0*>(node)->model, model);
    EXPECT_EQ(node->numAffectingActions, 16);
    // The reward reads the goal variable directly: 0 while the goal is unset, 1 once it is set.
    EXPECT_EQ(worker->Reward_Function(), 0.0);
  }
  setValue("Goal_GainNetworkAccessOnScadaNetwork", 1);
  EXPECT_EQ(pv->nodes[0]->workers[0]->Reward_Function(), 1.0);
  setValue("Goal_GainNetworkAccessOnScadaNetwork", 0);
  // Only node index 0 through the reward model's own construction is shown; this index/argument
  // pair yields no node.
  EXPECT_EQ(pv->createPVNode(1, 0), nullptr);
}

TEST_F(StrongFirewallsBuiltModel, DecisionCycle)
{
  // Installs a counting generator in place of the global one, deleting the previous generator so
  // only one is owned.
  auto* gen = new CountingGenerator();
  delete TheDistribution->generator;
  TheDistribution->generator = gen;

  const int step = chosenStep();
  ASSERT_GE(step, 0);
  BaseGroupClass* decisions = model->groups[45];
  EXPECT_TRUE(decisions->Enabled());
  for (int i = 0; i < 45; ++i) {
    EXPECT_TRUE(model->actions[i]->Enabled());
    // The chosen step's decision has weight 1 and all others 0. A single uniform therefore selects
    // it whatever value the draw takes.
    EXPECT_EQ(model->actions[i]->Weight(), i == step ? 1.0 : 0.0);
    EXPECT_EQ(model->actions[i]->SampleDistribution(), 0.0);
    EXPECT_EQ(model->actions[i]->ReturnDistributionParameters(), nullptr);
  }
  EXPECT_EQ(gen->draws, 0);
  // The group's draw picks the chosen step's decision whatever the variate.
  BaseActionClass* fired = decisions->Fire();
  EXPECT_EQ(fired, model->actions[step]);
  EXPECT_EQ(gen->draws, 1);
  // Firing the decision lowers MakeDecision, clears the step's weight and sets its chosen flag.
  EXPECT_EQ(value("MakeDecision"), 0);
  EXPECT_EQ(
      *static_cast<TALVEKStateVariable<short>*>(model->stateVariables[150 + step])->secondValue, 0);
  EXPECT_EQ(
      *static_cast<TALVEKStateVariable<short>*>(model->stateVariables[105 + step])->secondValue, 1);
  // With MakeDecision at 0 the decisions are no longer enabled.
  EXPECT_FALSE(model->actions[0]->Enabled());
  EXPECT_TRUE(model->actions[0]->EnablingChange() == false);

  // The chosen step's outcomes are enabled; their weights are the outcome probabilities.
  const LayoutStep& st = model->layout().steps[step];
  FirewallOutcomeStep& failure = model->outcome(st.firstOutcome);
  FirewallOutcomeStep& success = model->outcome(st.firstOutcome + 1);
  EXPECT_TRUE(failure.Enabled());
  EXPECT_FALSE(failure.EnablingChange());
  EXPECT_EQ(failure.Weight(), failure.getOutcomeProbability());
  // These are the float probabilities 0.18f and 0.82f widened to double, so the comparison is
  // exact.
  EXPECT_EQ(failure.Weight(), 0.18000000715255737);
  EXPECT_EQ(success.Weight(), 0.8199999928474426);
  EXPECT_EQ(failure.Rank(), 1);
  EXPECT_FALSE(failure.ReactivationPredicate());
  double* params = failure.ReturnDistributionParameters();
  EXPECT_EQ(params, failure.distributionParameters);
  EXPECT_EQ(params[0], 12.0);
  EXPECT_EQ(params[1], 12.0);
  const int drawsBefore = gen->draws;
  // Sampling the step's group takes at least two uniforms, unlike the decisions, which sample 0
  // without drawing.
  const double delay = model->groups[step]->SampleDistribution();
  EXPECT_GE(delay, 0.0);
  EXPECT_GE(gen->draws - drawsBefore, 2);
  FirewallOutcomeStep& idle = model->outcome(model->layout().steps[18].firstOutcome);
  EXPECT_FALSE(idle.Enabled());
  const int drawsIdle = gen->draws;
  // The idle outcome is deterministic at 1.0 and consumes no uniform, even while disabled.
  EXPECT_EQ(idle.SampleDistribution(), 1.0);
  EXPECT_EQ(gen->draws, drawsIdle);
  EXPECT_EQ(idle.ReturnDistributionParameters()[0], 1.0);
  EXPECT_EQ(idle.Weight(), 1.0);

  // A success reaches the SCADA network and the goal; the model decides again.
  EXPECT_EQ(success.Fire(), &success);
  EXPECT_EQ(value("SCADALAN_NetworkAccess"), 1);
  EXPECT_EQ(value("Goal_GainNetworkAccessOnScadaNetwork"), 1);
  EXPECT_EQ(
      *static_cast<TALVEKStateVariable<short>*>(model->stateVariables[105 + step])->secondValue, 0);
  EXPECT_FALSE(success.Enabled());
  EXPECT_EQ(value("MakeDecision"), 1);
  EXPECT_GE(chosenStep(), 0);
}

// The study needs no model of its own; it builds nothing here.
TEST(StrongFirewallsStudy, FactoryAndMessages)
{
  BaseStudyClass* study = GenerateStudy();
  ASSERT_NE(study, nullptr);
  // A second call returns the same instance rather than building another.
  EXPECT_EQ(GenerateStudy(), study);
  EXPECT_STREQ(study->GetCurrentExpName(), "Experiment 1");
  EXPECT_EQ(study->GetNumGVs(), 0u);
  EXPECT_EQ(study->GetNumExps(), 1u);
  EXPECT_EQ(study->pvModel, nullptr);

  testing::internal::CaptureStdout();
  study->PrintGlobalValues(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "There are no global variables.\n");
  testing::internal::CaptureStderr();
  // An unknown name in the override string is reported on stderr and otherwise ignored.
  study->overrideGVs("d:x:1");
  char name[] = "rate";
  EXPECT_EQ(study->GetGVValue(name), nullptr);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "!! SystemConfiguration_StrongFirewallsStudRangeStudy::OverrideGVValue: Global Variable x does not exist.\n"
      "!! SystemConfiguration_StrongFirewallsStudRangeStudy::GetGVValue: Global Variable rate does not exist.\n");

  // Destruction clears GlobalStudyPtr, so a second call finds nothing and a later GenerateStudy
  // builds a fresh study.
  DestructStudy();
  EXPECT_EQ(GlobalStudyPtr, nullptr);
  DestructStudy();  // nothing left to release
  BaseStudyClass* again = GenerateStudy();
  ASSERT_NE(again, nullptr);
  DestructStudy();
}
