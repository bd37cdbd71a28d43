// The derived layout of both configurations: table, arrays, identifiers,
// slots and arcs, against the counts and telling entries the model must have.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "models/firewall/FirewallModelLayout.h"

namespace {

// Both layouts are bound once, at static initialisation, as const references, so every test reads
// the same two shared objects and none may change them.
const FirewallModelLayout& S = FirewallModelLayout::strong();
const FirewallModelLayout& W = FirewallModelLayout::weak();

// Linear search by name over the outcome list. It returns the index within outcomes, not the
// action index; add kDecisions (45) to get the action index, as the arc checks do. It returns -1
// when no outcome has that name.
int outcomeIndex(const FirewallModelLayout& l, const std::string& name)
{
  for (int k = 0; k < static_cast<int>(l.outcomes.size()); ++k)
    if (name == l.outcomes[k].name)
      return k;
  return -1;
}

// Action indices put the decisions first and the outcomes after them. So action 81 resolves to
// outcomes[81 - 45] = outcomes[36], the idle outcome checked below.
std::string actionName(const FirewallModelLayout& l, int a)
{
  return a < FirewallModelLayout::kDecisions ? l.decisions[a].name
                                             : l.outcomes[a - FirewallModelLayout::kDecisions].name;
}

// Number of slots (outcomes and decisions) that name the variable at p.
int slotsNaming(const FirewallModelLayout& l, int p)
{
  // Every occurrence is counted, including repeats inside one outcome, so the result is a count of
  // references, not of distinct owners.
  int n = 0;
  for (const LayoutOutcome& o : l.outcomes)
    n += static_cast<int>(std::count(o.slots.begin(), o.slots.end(), p));
  // Each decision is read through exactly three slot entries, whatever it holds beyond them.
  for (const LayoutDecision& d : l.decisions)
    n += static_cast<int>(std::count(d.slots, d.slots + 3, p));
  return n;
}

// Collects the actions of the arcs whose variable is p, in table order and with repeats kept.
// Comparisons against fixed vectors therefore also test arc order.
std::vector<int> actionsOf(const std::vector<LayoutArc>& arcs, int p)
{
  std::vector<int> out;
  for (const LayoutArc& a : arcs)
    if (a.first == p)
      out.push_back(a.second);
  return out;
}

}  // namespace

TEST(FirewallLayoutStrong, StateVariableTable)
{
  // ASSERT rather than EXPECT, so that the fixed indices up to 195 below never run past the table.
  ASSERT_EQ(S.variables.size(), 196u);
  EXPECT_EQ(S.modelName, "SystemConfiguration_StrongFirewalls");
  EXPECT_EQ(S.variables[0].name, "SSHServer_UIAccess");
  EXPECT_EQ(S.variables[104].name, "Goal_GainNetworkAccessOnScadaNetwork");
  EXPECT_EQ(S.variables[105].name, "CorpLAN_GainNetworkAccessViaNetworkNodeChosen");
  EXPECT_EQ(S.variables[123].name, "DoNothingChosen");
  EXPECT_EQ(S.variables[149].name, "CorpLanScadaLanFW_GainLocalUIAccessDeviceChosen");
  EXPECT_EQ(S.variables[150].name, "CorpLAN_GainNetworkAccessViaNetworkNodeWeight");
  EXPECT_EQ(S.variables[194].name, "CorpLanScadaLanFW_GainLocalUIAccessDeviceWeight");
  EXPECT_EQ(S.variables[195].name, "MakeDecision");
  EXPECT_EQ(S.stateSize, 474);

  // Kind blocks and counts.
  std::map<SVKind, int> count;
  for (int p = 0; p < 196; ++p) {
    const SVKind k = S.variables[p].kind;
    ++count[k];
    // Positions 0–32 must be Access, 33–36 Knowledge and 37–47 Skill; for example, p = 35 must be
    // Knowledge. Past 47 the expected kind is the actual one, so the check always passes there,
    // and those positions are covered by the counts instead.
    const SVKind block = p <= 32   ? SVKind::Access
                         : p <= 36 ? SVKind::Knowledge
                         : p <= 47 ? SVKind::Skill
                                   : k;
    EXPECT_EQ(k, block) << p;
    // Positions 48–103 are 56 entries, matching the 7 + 3 + 46 system kinds counted below, and
    // none of them may be short-valued.
    if (p >= 48 && p <= 103) {
      EXPECT_NE(valueTypeOf(k), SVValueType::Short) << p;
    }
  }
  EXPECT_EQ(count[SVKind::SystemChar], 7);
  EXPECT_EQ(count[SVKind::SystemBool], 3);
  EXPECT_EQ(count[SVKind::SystemFloat], 46);

  // The initial values, checked by the naming rules of the model rather
  // than position by position.
  const std::set<std::string> accessOne = {"InsiderAccess",
                                           "EngrLAN_NetworkAccess",
                                           "SSHServer_UIAccess",
                                           "LinuxOS_UIAccess",
                                           "EngrWorkstation_UIAccess",
                                           "SSHServer_LogicalAccess",
                                           "LinuxOS_LogicalAccess",
                                           "EngrWorkstation_LogicalAccess",
                                           "SSHServer_HasUserCredentials",
                                           "LinuxOS_HasUserCredentials"};
  // The size test comes first so that s.size() - t.size() cannot wrap around as an unsigned value.
  auto endsWith = [](const std::string& s, const std::string& t) {
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
  };
  for (const LayoutVariable& v : S.variables) {
    if (v.kind == SVKind::Access) {
      // An access variable starts at 1 if it is in the list or its name ends in _PhysicalAccess;
      // every other access variable starts at 0.
      const bool one = accessOne.count(v.name) || endsWith(v.name, "_PhysicalAccess");
      EXPECT_EQ(v.initial, one ? 1.0f : 0.0f) << v.name;
    } else if (v.kind == SVKind::Skill) {
      const bool one = v.name == "NetworkPenetration" || v.name == "KineticEquipmentAttack"
                       || v.name == "BasicCyberOffense";
      EXPECT_EQ(v.initial, one ? 1.0f : 0.0f) << v.name;
    } else if (v.kind == SVKind::SystemChar) {
      // rfind(prefix, 0) == 0 searches only at position 0, so it is a prefix test. SSHServer and
      // LinuxOS names expect 'S', HMI and EngrWorkstation names expect 'N', and all other names
      // expect 'T'. The character is stored as a float and cast back for the comparison.
      const char want = v.name.rfind("SSHServer", 0) == 0 || v.name.rfind("LinuxOS", 0) == 0 ? 'S'
                        : v.name.rfind("HMI", 0) == 0 || v.name.rfind("EngrWorkstation", 0) == 0
                            ? 'N'
                            : 'T';
      EXPECT_EQ(static_cast<char>(v.initial), want) << v.name;
    } else if (v.kind != SVKind::SystemFloat) {
      EXPECT_EQ(v.initial, 0.0f) << v.name;
    }
  }
  const std::map<std::string, float> floats = {
      {"cyberAttackAttribution", 0.001f},
      {"hourlyRateAdversary", 40.0f},
      {"LinuxOS_remoteAccessHardening", 6.0f},
      {"SSHServer_strengthOfUserAuthentication", 4.0f},
      {"HMI_strengthOfUserAuthentication", 0.0f},
      {"CorpLanEngrLanFW_strengthOfUserAuthentication", 8.0f},
      {"EngrLAN_physicalNetworkProtection", 4.0f},
      {"SCADALAN_rogueDeviceDetection", 3.0f},
      {"CorpLanScadaLanFW_firewallConfigDetection", 5.0f},
      {"HMI_physicalAttackAttribution", 2.0f}};
  // Exact float equality holds because both sides come from the same float literals.
  for (const auto& [name, value] : floats)
    EXPECT_EQ(S.variables[S.positionOf(name)].initial, value) << name;
}

TEST(FirewallLayoutStrong, CreationOrder)
{
  ASSERT_EQ(S.creationOrder.size(), 196u);
  // The first 105 positions are created in table order. MakeDecision follows, then each step's
  // weight before its chosen flag. For i = 0 that gives creationOrder[106] = 150 and
  // creationOrder[107] = 105, and the last pair ends at index 195.
  for (int i = 0; i <= 104; ++i)
    EXPECT_EQ(S.creationOrder[i], i);
  EXPECT_EQ(S.creationOrder[105], 195);
  for (int i = 0; i < 45; ++i) {
    EXPECT_EQ(S.creationOrder[106 + 2 * i], 150 + i);
    EXPECT_EQ(S.creationOrder[107 + 2 * i], 105 + i);
  }
}

TEST(FirewallLayoutStrong, StepsOutcomesAndSlots)
{
  const int slots[45] = {54, 51, 56, 51, 57, 51, 53, 51, 53, 52, 52, 54, 53, 56, 56,
                         56, 55, 51, 47, 55, 51, 54, 51, 51, 54, 56, 53, 51, 51, 57,
                         54, 56, 57, 57, 56, 55, 58, 53, 54, 54, 56, 54, 52, 51, 53};
  const int written[45] = {1, 1, 1, 1, 3, 1, 2, 1, 1, 2, 1, 1, 2, 1, 3, 2, 2, 1, 0, 2, 1, 1, 1,
                           1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 3, 1, 2, 2, 2, 1, 1, 3, 1, 2, 1, 2};
  const std::set<int> deterministic = {4, 18, 25, 29, 32, 33, 36};
  ASSERT_EQ(S.steps.size(), 45u);
  ASSERT_EQ(S.outcomes.size(), 89u);
  for (int i = 0; i < 45; ++i) {
    const LayoutStep& st = S.steps[i];
    EXPECT_EQ(st.slotCount, slots[i]) << i;
    EXPECT_EQ(st.writtenCount, written[i]) << i;
    // Every step has two outcomes except the idle step 18, which has one: 44 × 2 + 1 = 89, as
    // asserted above.
    EXPECT_EQ(S.outcomeCounts[i], i == 18 ? 1 : 2);
    for (int k = st.firstOutcome; k < st.firstOutcome + st.outcomeCount; ++k) {
      const LayoutOutcome& o = S.outcomes[k];
      EXPECT_EQ(o.step, i);
      EXPECT_EQ(o.distributionCode, deterministic.count(i) ? 2 : 5) << o.name;
      ASSERT_EQ(static_cast<int>(o.slots.size()), slots[i]);
      // Step-specific variables, own chosen flag, the 45 weights, MakeDecision.
      const int k0 = slots[i] - 47;
      EXPECT_EQ(o.slots[k0], 105 + i);
      for (int j = 0; j < 45; ++j)
        EXPECT_EQ(o.slots[k0 + 1 + j], 150 + j);
      EXPECT_EQ(o.slots.back(), 195);
    }
  }
  // The 18 steps before the idle one have two outcomes each, so its single outcome sits at index
  // 36.
  EXPECT_EQ(S.idleStep, 18);
  EXPECT_STREQ(S.outcomes[36].name, "DoNothingOutcome1Step");
  EXPECT_EQ(S.outcomes[36].kind, OutcomeKind::Single);
  // Within a step the failure outcome precedes the success outcome, as the first and last names
  // show.
  EXPECT_STREQ(S.outcomes[0].name, "CorpLAN_GainNetworkAccessViaNetworkNodeFailureStep");
  EXPECT_STREQ(S.outcomes[88].name, "CorpLanScadaLanFW_GainLocalUIAccessDeviceSuccessStep");
  EXPECT_STREQ(S.decisions[18].name, "DoNothingAdversaryDecision");
  EXPECT_STREQ(S.steps[18].name(), "DoNothing");

  // 4779 outcome slots: 4543 short, 192 float, 38 char and 6 bool.
  std::map<SVValueType, int> byType;
  // Each slot of each outcome is counted, so a variable named by many outcomes adds once per
  // naming.
  for (const LayoutOutcome& o : S.outcomes)
    for (int p : o.slots)
      ++byType[valueTypeOf(S.variables[p].kind)];
  EXPECT_EQ(byType[SVValueType::Short], 4543);
  EXPECT_EQ(byType[SVValueType::Float], 192);
  EXPECT_EQ(byType[SVValueType::Char], 38);
  EXPECT_EQ(byType[SVValueType::Bool], 6);

  // Every variable is named by at least two slots; sharing counts are 2 plus that.
  for (int p = 0; p < 196; ++p)
    EXPECT_GE(slotsNaming(S, p), 2) << S.variables[p].name;
  // 134 references: each of the 89 outcomes ends in MakeDecision, as checked above, and the other
  // 45 come from the decisions.
  EXPECT_EQ(2 + slotsNaming(S, 195), 136);
  // A weight is named in all 89 outcome tails plus one decision, giving 90 references.
  EXPECT_EQ(2 + slotsNaming(S, 150 + 7), 92);
  // A chosen flag appears in its step's two outcomes and one decision, 3 references.
  // DoNothingChosen (123) below has only 2, because the idle step has a single outcome.
  EXPECT_EQ(2 + slotsNaming(S, 105 + 7), 5);
  EXPECT_EQ(2 + slotsNaming(S, 123), 4);
  EXPECT_EQ(2 + slotsNaming(S, S.positionOf("cyberAttackAttribution")), 58);
  EXPECT_EQ(2 + slotsNaming(S, 104), 18);
}

TEST(FirewallLayoutStrong, RulesReadExactlyTheStepSpecificVariables)
{
  for (const LayoutStep& st : S.steps) {
    const LayoutOutcome& o = S.outcomes[st.firstOutcome];
    std::set<int> used;
    // Role entries are slot indices into the outcome's run, and negative entries mark unused
    // roles. A set of distinct values all below `specific` whose size equals `specific` must be
    // exactly {0, …, specific − 1}.
    for (int r : st.rules.role)
      if (r >= 0)
        used.insert(r);
    const int specific = st.slotCount - 47;
    EXPECT_EQ(static_cast<int>(used.size()), specific) << st.name();
    for (int k : used)
      EXPECT_LT(k, specific) << st.name();
    // Written variables are exactly the access variables and the goal the rules may set.
    for (int w = 0; w < st.writtenCount; ++w) {
      // The written variables are the first writtenCount slots of the step's first outcome.
      const SVKind kind = S.variables[o.slots[w]].kind;
      EXPECT_TRUE(kind == SVKind::Access || kind == SVKind::Goal) << st.name();
    }
  }
}

TEST(FirewallLayoutStrong, IdentifiersAndArrays)
{
  // Ids start with the outcomes (action 45 → 2, …, 133 → 90), then the decisions (0 → 91, …, 44 →
  // 135), then the preselect id 136, then the groups. The idle group has no id of its own and
  // reuses the idle outcome's id 38, so groups after 18 shift down by one (19 → 155).
  const int base = 2;  // the reward model's own two actions come first
  EXPECT_EQ(base + S.actionIdOffset(45), 2);  // first outcome
  EXPECT_EQ(base + S.actionIdOffset(81), 38);  // DoNothingOutcome1Step
  EXPECT_EQ(actionName(S, 81), "DoNothingOutcome1Step");
  EXPECT_EQ(base + S.actionIdOffset(133), 90);  // last outcome
  EXPECT_EQ(base + S.actionIdOffset(0), 91);
  EXPECT_EQ(base + S.actionIdOffset(18), 109);
  EXPECT_EQ(base + S.actionIdOffset(44), 135);
  EXPECT_EQ(base + FirewallModelLayout::preselectIdOffset(), 136);
  EXPECT_EQ(base + S.groupIdOffset(0), 137);
  EXPECT_EQ(base + S.groupIdOffset(17), 154);
  EXPECT_EQ(base + S.groupIdOffset(18), 38);  // the idle outcome itself
  EXPECT_EQ(base + S.groupIdOffset(19), 155);
  EXPECT_EQ(base + S.groupIdOffset(44), 180);
  EXPECT_EQ(base + S.groupIdOffset(45), 181);
  EXPECT_EQ(base + FirewallModelLayout::kIdentifiers, 182);
  // Before the idle step, step i's first outcome has id 2 + 2i. After it the id is one lower,
  // because the idle step contributes a single outcome. For example, i = 19 gives firstOutcome 37,
  // action 82 and id 39.
  for (int i = 0; i < 45; ++i) {
    if (i == 18)
      continue;
    EXPECT_EQ(base + S.actionIdOffset(45 + S.steps[i].firstOutcome),
              i < 18 ? 2 + 2 * i : 2 * i + 1);
  }
  EXPECT_EQ(S.groupName(0), "CorpLAN_GainNetworkAccessViaNetworkNodeGroup");
  EXPECT_EQ(S.groupName(18), "DoNothingOutcome1Step");
  EXPECT_EQ(S.groupName(45), "AdversaryDecisionGroup");
}

TEST(FirewallLayoutStrong, Arcs)
{
  const auto& A = S.affectArcs;
  const auto& E = S.enableArcs;
  ASSERT_EQ(A.size(), 4792u);
  ASSERT_EQ(E.size(), 264u);
  for (int d = 0; d < 45; ++d) {
    // Each decision d owns three affect arcs (MakeDecision, its chosen flag 105 + d, its weight
    // 150 + d) and is enabled by MakeDecision alone. These fill affect indices 0–134 and enable
    // indices 0–44.
    EXPECT_EQ(A[3 * d], LayoutArc(195, d));
    EXPECT_EQ(A[3 * d + 1], LayoutArc(105 + d, d));
    EXPECT_EQ(A[3 * d + 2], LayoutArc(150 + d, d));
    EXPECT_EQ(E[d], LayoutArc(195, d));
  }
  // Outcome arcs start at 135 with the outcome's tail variables: 135 + 2 + 45 = 182, where the
  // step-specific arcs begin.
  EXPECT_EQ(A[135], LayoutArc(195, 45));
  EXPECT_EQ(A[136], LayoutArc(105, 45));
  for (int j = 0; j < 45; ++j)
    EXPECT_EQ(A[137 + j], LayoutArc(150 + j, 45));
  const std::vector<LayoutArc> further = {{2, 45}, {77, 45}, {99, 45}, {6, 45}, {13, 45}};
  EXPECT_EQ(std::vector<LayoutArc>(A.begin() + 182, A.begin() + 187), further);
  // The idle outcome, action 81, has 47 arcs: 2007 + 47 − 1 = 2053, ending at the last weight,
  // 194. Action 82 therefore starts at 2054.
  EXPECT_EQ(A[2007], LayoutArc(195, 81));
  EXPECT_EQ(A[2008], LayoutArc(123, 81));
  EXPECT_EQ(A[2053], LayoutArc(194, 81));
  EXPECT_EQ(A[2054].second, 82);
  EXPECT_EQ(A.back(), LayoutArc(84, 133));
  // Each outcome's enable arcs here start with its chosen flag, followed by a step-specific
  // variable.
  const std::vector<LayoutArc> firstEnables = {{105, 45}, {2, 45}, {105, 46}, {2, 46}};
  EXPECT_EQ(std::vector<LayoutArc>(E.begin() + 45, E.begin() + 49), firstEnables);
  EXPECT_EQ(E[135], LayoutArc(123, 81));
  EXPECT_EQ(E.back(), LayoutArc(6, 133));

  // Invariants of the tables.
  const std::set<LayoutArc> affect(A.begin(), A.end());
  // A set of equal size proves the affect table has no duplicates; the same holds for the enable
  // table below.
  EXPECT_EQ(affect.size(), A.size());
  const std::set<LayoutArc> enable(E.begin(), E.end());
  EXPECT_EQ(enable.size(), E.size());
  for (const LayoutArc& e : E)
    EXPECT_TRUE(affect.count(e));
  // Skill variables are never affected. This accounts for the 185 named variables: 196 minus the
  // 11 skill positions 37–47.
  for (const LayoutArc& a : A)
    EXPECT_NE(S.variables[a.first].kind, SVKind::Skill);
  std::set<int> named;
  for (const LayoutArc& a : A)
    named.insert(a.first);
  EXPECT_EQ(named.size(), 185u);
  // With a strict less-than, is_sorted checks that the action indices never decrease, so each
  // action's arcs form one contiguous run.
  EXPECT_TRUE(std::is_sorted(A.begin(), A.end(), [](const LayoutArc& x, const LayoutArc& y) {
    return x.second < y.second;
  }));

  // Resulting per-variable lists.
  EXPECT_EQ(actionsOf(A, 195).size(), 134u);
  EXPECT_EQ(actionsOf(E, 195).size(), 45u);
  for (int j = 0; j < 45; ++j) {
    EXPECT_EQ(actionsOf(A, 150 + j).size(), 90u);
    EXPECT_TRUE(actionsOf(E, 150 + j).empty());
    // The chosen flag affects its decision and its step's outcomes, but enables only the outcomes,
    // because decisions are enabled by MakeDecision.
    EXPECT_EQ(actionsOf(A, 105 + j).size(), j == 18 ? 2u : 3u);
    EXPECT_EQ(actionsOf(E, 105 + j).size(), j == 18 ? 1u : 2u);
  }
  const std::vector<int> goalActions = {53,  54,  63,  64,  73,  74,  75,  76,
                                        110, 111, 116, 117, 124, 125, 128, 129};
  // The goal is affected and enabled by the same 16 actions, which come in failure/success pairs.
  EXPECT_EQ(actionsOf(A, 104), goalActions);
  EXPECT_EQ(actionsOf(E, 104), goalActions);
  const std::vector<int> corpLanAffecting = {45, 46, 49,  50,  53,  54,  55,  56,  77,  78,
                                             94, 95, 102, 103, 106, 107, 124, 125, 130, 131};
  EXPECT_EQ(actionsOf(A, 2), corpLanAffecting);
  EXPECT_EQ(actionsOf(E, 2).size(), 16u);
  EXPECT_EQ(actionsOf(A, 99).size(), 56u);
  EXPECT_TRUE(actionsOf(E, 99).empty());
  // The failure outcome carries the success outcome's enable arcs.
  const int credFailure = 45 + outcomeIndex(S, "CorpLanScadaLanFW_GainUserCredentialsFailureStep");
  // After the 45 decision arcs, the first two outcomes have two enable arcs each. Index 45 + 4 =
  // 49 is therefore the first enable arc of the third outcome, which must be this failure outcome.
  EXPECT_EQ(std::vector<int>({106, 4}),
            std::vector<int>({E[45 + 2 * 2].first, E[45 + 2 * 2 + 1].first}));
  EXPECT_EQ(E[49].second, credFailure);
}

TEST(FirewallLayoutWeak, DiffersOnlyWhereTheConfigurationSays)
{
  EXPECT_EQ(W.modelName, "SystemConfiguration_WeakFirewalls");
  EXPECT_EQ(W.stateSize, 474);
  ASSERT_EQ(W.variables.size(), 196u);

  // 34 positions hold another variable; every variable keeps its kind.
  const std::set<int> moved = {0,  1,  2,  3,  9,  10, 11,  12,  13,  30, 32, 44,
                               45, 52, 54, 64, 65, 66, 67,  69,  70,  73, 74, 76,
                               77, 78, 89, 90, 91, 92, 128, 129, 173, 174};
  for (int p = 0; p < 196; ++p) {
    // A position counts as moved exactly when its name differs from the strong table's name at
    // that position.
    EXPECT_EQ(W.variables[p].name != S.variables[p].name, moved.count(p) == 1) << p;
    // The weak variable is looked up by name in the strong table, so kind and initial value are
    // compared per variable, not per position. The ASSERT stops the test before indexing with -1.
    const int q = S.positionOf(W.variables[p].name);
    ASSERT_GE(q, 0);
    EXPECT_EQ(W.variables[p].kind, S.variables[q].kind);
    const bool weakValue = p == 54 || p == 82 || p == 94 || p == 61 || p == 64 || p == 65;
    EXPECT_EQ(W.variables[p].initial != S.variables[q].initial, weakValue) << W.variables[p].name;
  }
  EXPECT_EQ(static_cast<char>(W.variables[54].initial), 'W');
  EXPECT_EQ(W.variables[61].initial, 1.0f);
  EXPECT_EQ(W.variables[0].name, "EngrWorkstation_UIAccess");
  EXPECT_EQ(W.variables[52].name, "CorpLanScadaLanFW_credentialMonitoring");
  EXPECT_EQ(W.variables[128].name, "EngrWorkstation_GainLogicalAccessChosen");
  EXPECT_EQ(W.variables[174].name, "EngrLAN_GainNetworkAccessViaConnectedNetworkWeight");

  // Steps 23 and 24 change places, with everything that runs over the steps.
  for (int i = 0; i < 45; ++i) {
    // Every lookup that runs over the steps sees steps 23 and 24 exchanged.
    const int expected = i == 23 ? 24 : i == 24 ? 23 : i;
    EXPECT_STREQ(W.steps[i].name(), S.steps[expected].name());
  }
  // Index 45 is the first outcome of step 23: 36 outcomes for steps 0–17, 1 for the idle step, and
  // 8 for steps 19–22.
  EXPECT_STREQ(W.outcomes[45].name, "EngrWorkstation_GainLogicalAccessFailureStep");
  EXPECT_EQ(W.outcomes[45].step, 23);
  EXPECT_EQ(W.outcomes[48].step, 24);
  EXPECT_EQ(actionName(W, 23), "EngrWorkstation_GainLogicalAccessAdversaryDecision");
  EXPECT_EQ(actionName(W, 92), "EngrLAN_GainNetworkAccessViaConnectedNetworkFailureStep");
  EXPECT_EQ(W.groupName(23), "EngrWorkstation_GainLogicalAccessGroup");
  const int base = 2;
  // Action 90 is outcome 45, id 2 + 45 = 47. Decision 23 maps to 91 + 23 = 114, and group 23,
  // after the idle gap, maps to 137 + 23 − 1 = 159.
  EXPECT_EQ(base + W.actionIdOffset(90), 47);
  EXPECT_EQ(base + W.actionIdOffset(91), 48);
  EXPECT_EQ(base + W.actionIdOffset(23), 114);
  EXPECT_EQ(base + W.groupIdOffset(23), 159);
  EXPECT_EQ(base + W.actionIdOffset(92), 49);
  EXPECT_EQ(base + W.actionIdOffset(24), 115);
  EXPECT_EQ(base + W.groupIdOffset(24), 160);

  // Slots: the two weights change places in every outcome's run.
  const LayoutOutcome& idle = W.outcomes[W.steps[18].firstOutcome];
  // The idle outcome has k0 = 0, so slot 1 + j is the weight at position 150 + j. Slots 24 and 25
  // are therefore positions 173 and 174.
  EXPECT_EQ(W.variables[idle.slots[0]].name, "DoNothingChosen");
  EXPECT_EQ(W.variables[idle.slots[19]].name, "DoNothingWeight");
  EXPECT_EQ(W.variables[idle.slots[24]].name, "EngrWorkstation_GainLogicalAccessWeight");
  EXPECT_EQ(W.variables[idle.slots[25]].name, "EngrLAN_GainNetworkAccessViaConnectedNetworkWeight");
  const LayoutOutcome& ewFailure =
      W.outcomes[outcomeIndex(W, "EngrWorkstation_GainLogicalAccessFailureStep")];
  // 54 slots give k0 = 7, so the weights of steps 23 and 24 sit at 8 + 23 = 31 and 32.
  EXPECT_EQ(ewFailure.slots.size(), 54u);
  EXPECT_EQ(W.variables[ewFailure.slots[7]].name, "EngrWorkstation_GainLogicalAccessChosen");
  EXPECT_EQ(W.variables[ewFailure.slots[31]].name, "EngrWorkstation_GainLogicalAccessWeight");
  EXPECT_EQ(W.variables[ewFailure.slots[32]].name,
            "EngrLAN_GainNetworkAccessViaConnectedNetworkWeight");
  const LayoutOutcome& elSuccess =
      W.outcomes[outcomeIndex(W, "EngrLAN_GainNetworkAccessViaConnectedNetworkSuccessStep")];
  // Here the chosen flag at slot 4 means k0 = 4, so the run has 51 slots and slot 50 is
  // MakeDecision.
  EXPECT_EQ(W.variables[elSuccess.slots[4]].name,
            "EngrLAN_GainNetworkAccessViaConnectedNetworkChosen");
  EXPECT_EQ(W.variables[elSuccess.slots[28]].name, "EngrWorkstation_GainLogicalAccessWeight");
  EXPECT_EQ(W.variables[elSuccess.slots[50]].name, "MakeDecision");

  // By action name and slot position, 178 of the 5092 stores differ.
  int differing = 0;
  for (const LayoutOutcome& w : W.outcomes) {
    const LayoutOutcome& s = S.outcomes[outcomeIndex(S, w.name)];
    // The sizes must match before the slots are compared position by position.
    ASSERT_EQ(w.slots.size(), s.slots.size());
    for (std::size_t k = 0; k < w.slots.size(); ++k)
      differing += W.variables[w.slots[k]].name != S.variables[s.slots[k]].name;
  }
  EXPECT_EQ(differing, 178);
}

TEST(FirewallLayoutWeak, Arcs)
{
  const auto& A = W.affectArcs;
  const auto& E = W.enableArcs;
  ASSERT_EQ(A.size(), 4792u);
  ASSERT_EQ(E.size(), 264u);
  const std::vector<LayoutArc> further = {{3, 45}, {76, 45}, {99, 45}, {6, 45}, {12, 45}};
  EXPECT_EQ(std::vector<LayoutArc>(A.begin() + 182, A.begin() + 187), further);
  const std::vector<LayoutArc> firstEnables = {{105, 45}, {3, 45}, {105, 46}, {3, 46}};
  EXPECT_EQ(std::vector<LayoutArc>(E.begin() + 45, E.begin() + 49), firstEnables);
  // Decision 23's three arcs start at 3 × 23 = 69 and name positions 128 and 173.
  EXPECT_EQ(A[69], LayoutArc(195, 23));
  EXPECT_EQ(A[70], LayoutArc(128, 23));
  EXPECT_EQ(A[71], LayoutArc(173, 23));
  for (int a : {90, 91}) {
    // Actions 90 and 91 have 53 arcs each from 2468, so actions 92 and 93 start at 2468 + 2 × 53 =
    // 2574.
    const int first = 2468 + (a - 90) * 53;
    EXPECT_EQ(A[first].second, a);
    EXPECT_EQ(A[first + 52].second, a);
    std::vector<int> last;
    for (int k = first + 47; k < first + 53; ++k)
      last.push_back(A[k].first);
    EXPECT_EQ(last, std::vector<int>({24, 9, 0, 70, 99, 102}));
    EXPECT_EQ(actionsOf(std::vector<LayoutArc>(E.begin(), E.end()), 128).size(), 2u);
  }
  for (int a : {92, 93}) {
    const int first = 2574 + (a - 92) * 50;
    EXPECT_EQ(A[first].second, a);
    std::vector<int> last = {A[first + 47].first, A[first + 48].first, A[first + 49].first};
    EXPECT_EQ(last, std::vector<int>({16, 62, 99}));
  }
  // This is action 93's last arc: 2574 + 50 + 49 = 2673.
  EXPECT_EQ(A[2673].second, 93);
  EXPECT_EQ(A.back(), LayoutArc(84, 133));
  EXPECT_EQ(E.back(), LayoutArc(6, 133));
  std::vector<LayoutArc> ewEnables;
  for (const LayoutArc& e : E)
    if (e.second == 90 || e.second == 92)
      ewEnables.push_back(e);
  EXPECT_EQ(ewEnables, std::vector<LayoutArc>({{128, 90}, {24, 90}, {129, 92}, {16, 92}}));

  // Index form differs from the strong tables in 275 and 44 entries.
  int affectDiff = 0, enableDiff = 0;
  for (std::size_t i = 0; i < A.size(); ++i)
    affectDiff += A[i] != S.affectArcs[i];
  for (std::size_t i = 0; i < E.size(); ++i)
    enableDiff += E[i] != S.enableArcs[i];
  EXPECT_EQ(affectDiff, 275);
  EXPECT_EQ(enableDiff, 44);

  // By name, each action's pairs are the strong ones, but for the exchanged weights.
  auto swapWeights = [](const std::string& n) {
    if (n == "EngrWorkstation_GainLogicalAccessWeight")
      return std::string("EngrLAN_GainNetworkAccessViaConnectedNetworkWeight");
    if (n == "EngrLAN_GainNetworkAccessViaConnectedNetworkWeight")
      return std::string("EngrWorkstation_GainLogicalAccessWeight");
    return n;
  };
  std::map<std::string, std::vector<std::string>> strongByAction, weakByAction;
  for (const LayoutArc& a : S.affectArcs)
    strongByAction[actionName(S, a.second)].push_back(S.variables[a.first].name);
  for (const LayoutArc& a : A) {
    const bool outcome = a.second >= 45;
    const std::string n = W.variables[a.first].name;
    weakByAction[actionName(W, a.second)].push_back(outcome ? swapWeights(n) : n);
  }
  // The maps compare each action's ordered list of variable names, so both membership and order
  // must match.
  EXPECT_EQ(weakByAction, strongByAction);
}
