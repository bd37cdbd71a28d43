// The attack-step rules as functions of a state, with the values they must
// give to the bit, and the utility conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

#include "models/firewall/AttackStepRules.h"
#include "models/firewall/FirewallUtility.h"
#include "tests/models/FirewallTestState.h"

namespace {

// One step's six values: failure and success probability, cost, failure and success detection, and
// the time parameter.
struct Values {
  double pF, pS, cost, dF, dS, time;
};

// Finds the step by name in the state's layout and evaluates each rule function on a SlotView of
// the state bound to that step; the state is not changed.
Values evaluate(FirewallTestState& st, const std::string& stepName)
{
  const LayoutStep& step = st.step(stepName);
  const SlotView v(st, step);
  return {stepOutcomeProbability(step.rules, OutcomeKind::Failure, v),
          stepOutcomeProbability(step.rules, OutcomeKind::Success, v),
          stepCost(step.rules, v),
          stepDetection(step.rules, OutcomeKind::Failure, v),
          stepDetection(step.rules, OutcomeKind::Success, v),
          stepTimeParameter(step.rules, v)};
}

// Checks only the step's precondition, through the same kind of view.
bool applicable(FirewallTestState& st, const std::string& stepName)
{
  const LayoutStep& step = st.step(stepName);
  return stepPrecondition(step.rules, SlotView(st, step));
}

// Applies the success outcome's effects, which write into the test state through the view.
void succeed(FirewallTestState& st, const std::string& stepName)
{
  const LayoutStep& step = st.step(stepName);
  stepEffects(step.rules, OutcomeKind::Success, SlotView(st, step));
}

// Scans step indices 0 to 44, so the layout must hold at least that many steps.
std::set<int> applicableSteps(FirewallTestState& st)
{
  std::set<int> out;
  for (int i = 0; i < 45; ++i)
    if (applicable(st, st.layout->steps[i].name()))
      out.insert(i);
  return out;
}

}  // namespace

TEST(AttackStepRules, ApplicableInTheInitialState)
{
  // Indices into the strong layout's step list.
  const std::set<int> expected = {1, 2, 6, 12, 13, 14, 16, 17, 18, 20, 29, 36, 37, 44};
  FirewallTestState strong(FirewallModelLayout::strong());
  EXPECT_EQ(applicableSteps(strong), expected);
  // The weak letters are not 'N' either, so the same steps apply.
  FirewallTestState weak(FirewallModelLayout::weak());
  std::set<int> weakNames;
  for (int i : applicableSteps(weak))
    weakNames.insert(i == 23 ? 24 : i == 24 ? 23 : i);
  EXPECT_EQ(weakNames, expected);
}

TEST(AttackStepRules, NeverApplicableConnectedNetworkSteps)
{
  FirewallTestState st(FirewallModelLayout::strong());
  // All three LANs start with no network access before the steps are checked.
  for (const char* lan : {"CorpLAN", "EngrLAN", "SCADALAN"})
    st[std::string(lan) + "_NetworkAccess"] = 0;
  for (const char* s : {"CorpLAN_GainNetworkAccessViaConnectedNetwork",
                        "EngrLAN_GainNetworkAccessViaNodeOnConnectedNetwork",
                        "SCADALAN_GainNetworkAccessViaNodeOnConnectedNetwork",
                        "EngrLAN_GainNetworkAccessViaConnectedNetwork",
                        "SCADALAN_GainNetworkAccessViaConnectedNetwork",
                        "CorpLAN_GainNetworkAccessViaNodeOnConnectedNetwork"})
    EXPECT_FALSE(applicable(st, s)) << s;
}

TEST(AttackStepRules, RogueHost)
{
  FirewallTestState st(FirewallModelLayout::strong());
  Values v = evaluate(st, "SCADALAN_PlaceRogueHostOnNetwork");
  // Exact comparisons on doubles: the rules must give these values to the bit, rounding residue
  // included, such as 0.030000000000000006.
  EXPECT_EQ(v.time, 0.008);
  EXPECT_EQ(v.cost, 820.0);
  EXPECT_EQ(v.pF, 0.1);
  EXPECT_EQ(v.pS, 0.9);
  EXPECT_EQ(v.dF, 2.0);
  EXPECT_EQ(v.dS, 0.030000000000000006);
  // Without insider access, the time becomes four times as long (0.008 to 0.032) and the cost
  // rises from 820 to 2580.
  st["InsiderAccess"] = 0;
  v = evaluate(st, "SCADALAN_PlaceRogueHostOnNetwork");
  EXPECT_EQ(v.time, 0.032);
  EXPECT_EQ(v.cost, 2580.0);
  // Success gives the SCADA network and the goal.
  succeed(st, "SCADALAN_PlaceRogueHostOnNetwork");
  EXPECT_EQ(st["SCADALAN_NetworkAccess"], 1.0f);
  EXPECT_EQ(st["Goal_GainNetworkAccessOnScadaNetwork"], 1.0f);
  // Once the SCADA network is reached, the precondition fails, so the step can't be taken again.
  EXPECT_FALSE(applicable(st, "SCADALAN_PlaceRogueHostOnNetwork"));
}

TEST(AttackStepRules, FirewallCredentials)
{
  FirewallTestState st(FirewallModelLayout::strong());
  Values v = evaluate(st, "CorpLanScadaLanFW_GainUserCredentials");
  EXPECT_EQ(v.time, 336.0);
  EXPECT_EQ(v.pF, 0.4);
  EXPECT_EQ(v.pS, 0.6);
  EXPECT_EQ(v.cost, 8000.0);
  EXPECT_EQ(v.dF, 0.04);
  EXPECT_EQ(v.dS, 0.04);
  // A strength of 4 drops failure detection to 0 and halves the failure probability from 0.4 to
  // 0.2.
  st["CorpLanScadaLanFW_strengthOfUserAuthentication"] = 4.0f;
  v = evaluate(st, "CorpLanScadaLanFW_GainUserCredentials");
  EXPECT_EQ(v.dF, 0.0);
  EXPECT_EQ(v.pF, 0.2);
  st["BasicCyberOffense"] = 0;  // below 0.5 and a weak strength: 0.2
  EXPECT_EQ(evaluate(st, "CorpLanScadaLanFW_GainUserCredentials").dS, 0.2);

  // The weak configuration's firewall credentials.
  FirewallTestState weak(FirewallModelLayout::weak());
  // The loop reuses one state, so the credentials gained in earlier rounds stay set.
  for (const char* s :
       {"CorpLanScadaLanFW_GainUserCredentials", "EngrLanScadaLanFW_GainUserCredentials",
        "CorpLanEngrLanFW_GainUserCredentials"}) {
    v = evaluate(weak, s);
    EXPECT_EQ(v.time, 0.5) << s;
    EXPECT_EQ(v.cost, 1000.0);
    EXPECT_EQ(v.pF, 0.05);
    EXPECT_EQ(v.pS, 0.95);
    EXPECT_EQ(v.dF, 0.0);
    succeed(weak, s);
    // Success sets that firewall's credentials and makes its own step inapplicable.
    EXPECT_FALSE(applicable(weak, s));
  }
  EXPECT_EQ(weak["CorpLanScadaLanFW_HasUserCredentials"], 1.0f);
}

TEST(AttackStepRules, CredentialTimeByLetter)
{
  const std::pair<char, double> cases[] = {
      {'W', 0.5}, {'S', 72.0}, {'P', 168.0}, {'T', 336.0}, {'B', 504.0}};
  for (const auto& [letter, time] : cases)
    EXPECT_EQ(credentialTime(letter), time) << letter;
  // 'N' and an unknown letter both throw std::invalid_argument; rfind at position 0 checks only
  // that the message starts with the prefix.
  for (char letter : {'N', 'x'}) {
    try {
      credentialTime(letter);
      ADD_FAILURE() << "no exception for " << letter;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind("INVALID_DIST_PARAMS: ", 0), 0u) << e.what();
    }
  }
}

TEST(AttackStepRules, FirewallCircumvention)
{
  FirewallTestState st(FirewallModelLayout::strong());
  Values v = evaluate(st, "EngrLanScadaLanFW_CircumventFWRules");
  // pF is 0.18 rounded to float and widened to double, and pS is 1 minus it, so both carry float
  // residue.
  EXPECT_EQ(v.pF, 0.18000000715255737);
  EXPECT_EQ(v.pS, 0.8199999928474426);
  EXPECT_EQ(v.cost, 480.0);
  EXPECT_EQ(v.time, 12.0);
  // Success detection is five times failure detection.
  EXPECT_EQ(v.dS, v.dF * 5.0);
  // Only the general knowledge counts, not the firewall's own.
  st["EngrLanScadaLanFW_FirewallConfigKnowledge"] = 1;
  EXPECT_EQ(evaluate(st, "EngrLanScadaLanFW_CircumventFWRules").cost, 480.0);
  // The general knowledge scales cost and time by 0.33: 480 × 0.33 = 158.4 and 12 × 0.33 = 3.96.
  // Each is compared to the bit with the product and nearly with the decimal.
  st["FirewallConfigKnowledge"] = 1;
  v = evaluate(st, "EngrLanScadaLanFW_CircumventFWRules");
  EXPECT_EQ(v.cost, 480.0 * 0.33);
  EXPECT_DOUBLE_EQ(v.cost, 158.4);
  EXPECT_EQ(v.time, 12.0 * 0.33);
  EXPECT_DOUBLE_EQ(v.time, 3.96);

  // Applicable only while exactly one of the two LANs is reached.
  FirewallTestState lans(FirewallModelLayout::strong());
  EXPECT_TRUE(applicable(lans, "EngrLanScadaLanFW_CircumventFWRules"));
  // Trace: at first one LAN is reached and the step applies. With both reached it doesn't; with
  // SCADA alone it does; with neither it doesn't.
  lans["SCADALAN_NetworkAccess"] = 1;
  EXPECT_FALSE(applicable(lans, "EngrLanScadaLanFW_CircumventFWRules"));
  lans["EngrLAN_NetworkAccess"] = 0;
  EXPECT_TRUE(applicable(lans, "EngrLanScadaLanFW_CircumventFWRules"));
  lans["SCADALAN_NetworkAccess"] = 0;
  EXPECT_FALSE(applicable(lans, "EngrLanScadaLanFW_CircumventFWRules"));
}

TEST(AttackStepRules, FirewallOpening)
{
  FirewallTestState st(FirewallModelLayout::strong());
  const std::string step = "CorpLanScadaLanFW_AdminModifyFWOpen";
  struct Case {
    short expertise, knowledge;
    double delay;
  };
  // Expertise halves the delay and knowledge divides it by three: 3.0, 1.0, 1.5 and 0.5.
  const Case cases[] = {{0, 0, 3.0}, {0, 1, 1.0}, {1, 0, 1.5}, {1, 1, 0.5}};
  for (const Case& c : cases) {
    st["CorpLanScadaLanFW_SpecializedTechnicalExpertise"] = c.expertise;
    st["CorpLanScadaLanFW_FirewallConfigKnowledge"] = c.knowledge;
    EXPECT_EQ(evaluate(st, step).time, c.delay) << c.expertise << c.knowledge;
  }
  const Values v = evaluate(st, step);
  EXPECT_EQ(v.pF, 0.2);
  EXPECT_EQ(v.pS, 0.8);
  EXPECT_EQ(v.cost, 0.0);
  // Failure detection is the float 0.001, widened, times 0.1.
  EXPECT_EQ(v.dF, static_cast<double>(0.001f) * 0.1);

  EXPECT_FALSE(applicable(st, step));  // no logical access on the firewall yet
  st["CorpLanScadaLanFW_LogicalAccess"] = 1;
  EXPECT_TRUE(applicable(st, step));
  // Losing network penetration blocks the step, and so does having both LANs already reached.
  st["NetworkPenetration"] = 0;
  EXPECT_FALSE(applicable(st, step));
  st["NetworkPenetration"] = 1;
  st["CorpLAN_NetworkAccess"] = 1;
  st["SCADALAN_NetworkAccess"] = 1;
  EXPECT_FALSE(applicable(st, step));

  // Success opens both LANs, then the goal copies the SCADA network's access.
  FirewallTestState open(FirewallModelLayout::strong());
  succeed(open, step);
  EXPECT_EQ(open["SCADALAN_NetworkAccess"], 1.0f);
  EXPECT_EQ(open["CorpLAN_NetworkAccess"], 1.0f);
  EXPECT_EQ(open["Goal_GainNetworkAccessOnScadaNetwork"], 1.0f);
}

TEST(AttackStepRules, RemoteAndLocalAccessAndNetworkNodes)
{
  FirewallTestState st(FirewallModelLayout::strong());
  Values v = evaluate(st, "LinuxOS_GainRemoteUIAccessOS");
  // pF comes out as 1 − 0.7 in double arithmetic, hence the residue in the last place.
  EXPECT_EQ(v.pF, 0.30000000000000004);
  EXPECT_EQ(v.pS, 0.7);
  EXPECT_EQ(v.dF, 0.0);
  EXPECT_EQ(v.time, 2.0);

  v = evaluate(st, "CorpLAN_GainNetworkAccessViaNetworkNode");
  // The value is a float widened to double, and success detection equals it.
  EXPECT_EQ(v.dF, 2.5000001187436283e-05);
  EXPECT_EQ(v.dS, v.dF);
  EXPECT_EQ(v.pF, 0.0);
  EXPECT_EQ(v.time, 1.0);

  // A device's hardware expertise of at least 0.25 makes the remote access certain.
  v = evaluate(st, "EngrLanScadaLanFW_GainRemoteUIAccessDevice");
  // Without hardware expertise, pF is 1 − 0.1.
  EXPECT_EQ(v.pF, 1.0 - 0.1);
  st["EngrLanScadaLanFW_SpecializedTechnicalHardwareExpertise"] = 1;
  v = evaluate(st, "EngrLanScadaLanFW_GainRemoteUIAccessDevice");
  EXPECT_EQ(v.pF, 0.0);
  EXPECT_EQ(v.pS, 1.0);
  // Two networks: the strongest anomaly detection counts.
  EXPECT_EQ(v.dF, (0.5 / 1.0) * (((2.0 * 0.1) * 0.1) * static_cast<double>(0.001f)));
  // A strength of 3 on the SCADA network replaces the 2.0 factor, because the larger of the two
  // networks' strengths is used.
  st["SCADALAN_networkAnomalyDetectionStrength"] = 3.0f;
  EXPECT_EQ(evaluate(st, "EngrLanScadaLanFW_GainRemoteUIAccessDevice").dF,
            (0.5 / 1.0) * (((3.0 * 0.1) * 0.1) * static_cast<double>(0.001f)));

  // A local UI access grants the logical access only without authentication.
  succeed(st, "HMI_GainLocalUIAccessDevice");
  EXPECT_EQ(st["HMI_UIAccess"], 1.0f);
  EXPECT_EQ(st["HMI_LogicalAccess"], 1.0f);
  succeed(st, "CorpLanScadaLanFW_GainLocalUIAccessDevice");
  EXPECT_EQ(st["CorpLanScadaLanFW_UIAccess"], 1.0f);
  EXPECT_EQ(st["CorpLanScadaLanFW_LogicalAccess"], 0.0f);
  // Success detection is 0.5 × 0.1 × 2.0, failure detection is 0 and the time is 0.5.
  v = evaluate(st, "HMI_GainLocalUIAccessDevice");
  EXPECT_EQ(v.dF, 0.0);
  EXPECT_EQ(v.dS, ((0.5 / 1.0) * 0.1) * 2.0);
  EXPECT_EQ(v.time, 0.5);

  // With the HMI logged in, the SCADA network is reachable through it.
  EXPECT_TRUE(applicable(st, "SCADALAN_GainNetworkAccessViaNetworkNode"));
  // Logical access on a firewall needs its credentials ('T' is not 'N').
  EXPECT_FALSE(applicable(st, "CorpLanScadaLanFW_GainLogicalAccess"));
  st["CorpLanScadaLanFW_HasUserCredentials"] = 1;
  EXPECT_TRUE(applicable(st, "CorpLanScadaLanFW_GainLogicalAccess"));
  v = evaluate(st, "CorpLanScadaLanFW_GainLogicalAccess");
  EXPECT_EQ(v.dF, static_cast<double>(0.001f) * 0.1);
  EXPECT_EQ(v.dS, ((0.5 / 1.0) * 0.1) * static_cast<double>(0.001f));
  // Logical access on the SSH server also gives UI access on the Linux OS.
  succeed(st, "SSHServer_GainLogicalAccess");
  EXPECT_EQ(st["LinuxOS_UIAccess"], 1.0f);
}

TEST(AttackStepRules, IdleStep)
{
  FirewallTestState st(FirewallModelLayout::strong());
  const LayoutStep& idle = st.step("DoNothing");
  const SlotView v(st, idle);
  EXPECT_TRUE(stepPrecondition(idle.rules, v));
  // The idle step has one outcome, so it is evaluated with Single rather than Success or Failure.
  EXPECT_EQ(stepOutcomeProbability(idle.rules, OutcomeKind::Single, v), 1.0);
  EXPECT_EQ(stepCost(idle.rules, v), 0.0);
  EXPECT_EQ(stepDetection(idle.rules, OutcomeKind::Single, v), 0.0);
  EXPECT_EQ(stepTimeParameter(idle.rules, v), 1.0);
  // st.value holds every slot of the test state, so an equal copy afterwards shows the idle
  // effects changed nothing.
  const std::vector<float> before = st.value;
  stepEffects(idle.rules, OutcomeKind::Single, v);
  EXPECT_EQ(st.value, before);
}

// Along random walks of outcomes: the goal always equals the SCADA network's
// access, the outcome probabilities stay in [0, 1] and add up to 1, and no
// outcome writes outside its step's written variables.
TEST(AttackStepRules, InvariantsAlongRandomWalks)
{
  // A fixed seed makes the 400 walks, 200 per layout, the same on every run.
  std::mt19937 rng(12345);
  for (const FirewallModelLayout* layout :
       {&FirewallModelLayout::strong(), &FirewallModelLayout::weak()}) {
    for (int walk = 0; walk < 200; ++walk) {
      FirewallTestState st(*layout);
      for (int n = 0; n < 30; ++n) {
        std::vector<int> candidates;
        for (int i = 0; i < 45; ++i)
          if (applicable(st, layout->steps[i].name()))
            candidates.push_back(i);
        // Stops the test at the first state where no step applies, before rng() % 0 could be
        // taken.
        ASSERT_FALSE(candidates.empty());
        const LayoutStep& step = layout->steps[candidates[rng() % candidates.size()]];
        const SlotView v(st, step);
        // Two-outcome steps pick success or failure by a random bit, not by their computed
        // probabilities, so both branches are exercised.
        const OutcomeKind kind = step.outcomeCount == 1 ? OutcomeKind::Single
                                 : (rng() & 1)          ? OutcomeKind::Success
                                                        : OutcomeKind::Failure;
        if (kind != OutcomeKind::Single) {
          const double pF = stepOutcomeProbability(step.rules, OutcomeKind::Failure, v);
          const double pS = stepOutcomeProbability(step.rules, OutcomeKind::Success, v);
          EXPECT_GE(pF, 0.0);
          EXPECT_LE(pF, 1.0);
          EXPECT_NEAR(pF + pS, 1.0, 1e-7) << step.name();
        }
        std::vector<float> before = st.value;
        stepEffects(step.rules, kind, v);
        // The allowed positions are the first writtenCount slots of the step's first outcome. Any
        // value that changed must sit at one of them.
        const std::vector<int>& slots = layout->outcomes[step.firstOutcome].slots;
        for (std::size_t p = 0; p < st.value.size(); ++p) {
          // Unchanged values pass even when the effect wrote them with the same value.
          if (st.value[p] == before[p])
            continue;
          bool written = false;
          for (int w = 0; w < step.writtenCount; ++w)
            written |= slots[w] == static_cast<int>(p);
          EXPECT_TRUE(written) << step.name() << " wrote " << layout->variables[p].name;
        }
        EXPECT_EQ(st["Goal_GainNetworkAccessOnScadaNetwork"], st["SCADALAN_NetworkAccess"]);
      }
    }
  }
}

TEST(FirewallUtility, Conversions)
{
  struct Case {
    double (*f)(double);
    double in, out;
  };
  // costToUtility is 1 at zero or below and 0 past 100; payoffToUtility is 0 at zero or below and
  // 1 past 1000; detectionToUtility is 1 at zero or below and 0 past 1. Between those bounds the
  // listed values must be matched nearly exactly.
  const Case cases[] = {
      {FirewallUtility::costToUtility, -1, 1.0},
      {FirewallUtility::costToUtility, 0, 1.0},
      {FirewallUtility::costToUtility, 50, 0.731058578632924},
      {FirewallUtility::costToUtility, 100, 1.085447648510395e-11},
      {FirewallUtility::costToUtility, 100.5, 0.0},
      {FirewallUtility::payoffToUtility, -1, 0.0},
      {FirewallUtility::payoffToUtility, 0, 0.0},
      {FirewallUtility::payoffToUtility, 300, 0.6555050413109808},
      {FirewallUtility::payoffToUtility, 1000, 0.9999999999993746},
      {FirewallUtility::payoffToUtility, 1000.5, 1.0},
      {FirewallUtility::detectionToUtility, -0.5, 1.0},
      {FirewallUtility::detectionToUtility, 0, 1.0},
      {FirewallUtility::detectionToUtility, 0.5, 0.2689414213710691},
      {FirewallUtility::detectionToUtility, 1, 1.4689777669099198e-12},
      {FirewallUtility::detectionToUtility, 1.5, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(c.f(c.in), c.out) << c.in;
  // A NaN cost gives NaN, not a clamped value.
  EXPECT_TRUE(std::isnan(FirewallUtility::costToUtility(std::nan(""))));
}
