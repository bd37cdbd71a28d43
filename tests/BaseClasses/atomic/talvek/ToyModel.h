/*
 * Builds a TALVEKModel from RowDef descriptions so that tests can script each step's
 * preconditions, outcome probabilities, detection and effects with lambdas. The constructor
 * creates the state variables first. It then makes one ScriptedDecision per row and one
 * ScriptedStep per outcome, followed by a PostselectGroup per row plus one group holding every
 * decision, and passes these arrays to commonInit. ScriptedDecision::Fire moves one unit out of
 * MakeDecision and the row's weight into the row's chosen variable, and ScriptedStep::Enabled
 * reads that chosen variable. The call counters and weightedRow let tests see which row was
 * weighted and how often preconditions ran.
 */
#ifndef ZILVEX_TESTS_BASECLASSES_ATOMIC_TALVEK_TOYMODEL_H
#define ZILVEX_TESTS_BASECLASSES_ATOMIC_TALVEK_TOYMODEL_H

// A small hand-built adversary model for the tests: a goal worth 80000, a
// flag the scripted effects may raise, the decision flag, a chosen and a
// weight variable per attack step, one scripted outcome per listed outcome,
// one decision per attack step in a decision group and a group per step.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/atomic/talvek/Access.h"
#include "BaseClasses/atomic/talvek/AdversaryDecision.h"
#include "BaseClasses/atomic/talvek/BeginAdversaryDecision.h"
#include "BaseClasses/atomic/talvek/Goal.h"
#include "BaseClasses/atomic/talvek/Step.h"
#include "BaseClasses/atomic/talvek/StepChosen.h"
#include "BaseClasses/atomic/talvek/StepWeight.h"
#include "BaseClasses/atomic/talvek/TALVEKModel.h"

class ToyModel;

// One outcome of a row: p is its probability, d its detection value, and effect an optional change
// to the model run when the step executes. A null effect does nothing.
struct OutcomeDef {
  double p;
  double d;
  std::function<void(ToyModel&)> effect;
};

// One attack step: cost is shared by all of its outcomes, and pre is the applicability test, where
// a null pre counts as always applicable.
struct RowDef {
  std::string name;
  double cost;
  std::function<bool(ToyModel&)> pre;
  std::vector<OutcomeDef> outcomes;
};

// An outcome whose behaviour is scripted; it counts the calls the tests watch.
class ScriptedStep : public Step {
public:
  std::function<bool()> pre;
  std::function<void()> effect;
  double cost = 0;
  double p = 1;
  double d = 0;
  int preconditionCalls = 0;
  int effectCalls = 0;
  int enabledCalls = 0;

  // An outcome is enabled only while its row's chosen variable is positive, which
  // ScriptedDecision::Fire brings about; enabledBefore keeps the previous result.
  bool Enabled() override
  {
    enabledCalls++;
    enabledBefore = enabledNow;
    enabledNow = *chosenSV->secondValue > 0;
    return enabledNow;
  }
  // Weight and getOutcomeProbability both return p, so goalRow's two outcomes report 0.5 each.
  double Weight() override { return p; }
  int Rank() override { return 1; }
  double SampleDistribution() override { return 1.0; }
  bool ReactivationPredicate() override { return false; }
  bool ReactivationFunction() override { return false; }
  void LinkVariables() override {}
  bool preconditionsMet() override
  {
    preconditionCalls++;
    return pre();
  }
  void executeEffects() override
  {
    effectCalls++;
    effect();
  }
  double getCost() override { return cost; }
  double getOutcomeProbability() override { return p; }
  double getDetection() override { return d; }
};

// A decision as the generated models make them.
class ScriptedDecision : public AdversaryDecision {
public:
  BeginAdversaryDecision* begin = nullptr;
  StepChosen* chosen = nullptr;
  StepWeight* weight = nullptr;

  // Every row's decision reads the same MakeDecision variable, so one positive value enables all
  // of them at once.
  bool Enabled() override
  {
    enabledBefore = enabledNow;
    enabledNow = *begin->secondValue > 0;
    return enabledNow;
  }
  // The decision's weight is read directly from the row's StepWeight value.
  double Weight() override { return *weight->secondValue; }
  int Rank() override { return 1; }
  double SampleDistribution() override { return 0.0; }
  bool ReactivationPredicate() override { return false; }
  bool ReactivationFunction() override { return false; }
  // Example: MakeDecision 1, weight 1 and chosen 0 become 0, 0 and 1. This disables every decision
  // and enables this row's outcomes; the casts keep the arithmetic in short.
  BaseActionClass* Fire() override
  {
    *begin->secondValue = static_cast<short>(*begin->secondValue - 1);
    *weight->secondValue = static_cast<short>(*weight->secondValue - 1);
    *chosen->secondValue = static_cast<short>(*chosen->secondValue + 1);
    return this;
  }
  void LinkVariables() override {}
};

class ToyModel : public TALVEKModel {
public:
  Goal* goal;
  Access* flag;
  BeginAdversaryDecision* makeDecision;
  std::vector<StepChosen*> chosen;
  std::vector<StepWeight*> weights;
  std::vector<std::vector<ScriptedStep*>> outcomes;  // per row
  // These stores keep the steps, decisions and groups alive for the model's lifetime, while the
  // arrays given to commonInit hold raw pointers into them.
  std::vector<std::unique_ptr<ScriptedStep>> stepStore;
  std::vector<std::unique_ptr<ScriptedDecision>> decisions;
  std::vector<std::unique_ptr<PostselectGroup>> groupStore;
  // A deque is used because emplace_back at its end never moves earlier strings, so the c_str
  // pointers handed to constructors and to attackStepName stay valid; a vector could reallocate
  // and leave them dangling.
  std::deque<std::string> names;

  // h becomes the horizon and weight the detectionWeight. Passing decide as false skips the
  // initial recalculateAdversaryDecisionWeights, so a test can call it itself.
  ToyModel(const std::vector<RowDef>& rows, int h, int weight, bool decide = true,
           const char* modelName = "Toy")
  {
    goal = new Goal("Goal", 0);
    goal->payoff = 80000.0;
    flag = new Access("Flag", 0);
    makeDecision = new BeginAdversaryDecision("MakeDecision", 0);
    // The state-variable order is goal, flag, MakeDecision, then a chosen/weight pair per row, and
    // this order fixes the byte layout that state() returns.
    std::vector<BaseStateVariableClass*> svs{goal, flag, makeDecision};
    for (const RowDef& row : rows) {
      chosen.push_back(new StepChosen((names.emplace_back(row.name + "Chosen")).c_str(), 0));
      weights.push_back(new StepWeight((names.emplace_back(row.name + "Weight")).c_str(), 0));
      svs.push_back(chosen.back());
      svs.push_back(weights.back());
    }

    std::vector<BaseTALVEKAction*> actionArray;
    std::vector<Step*> stepArray;
    std::vector<int> counts;
    for (size_t r = 0; r < rows.size(); r++) {
      const RowDef& row = rows[r];
      names.emplace_back(row.name);
      const char* stepName = names.back().c_str();
      auto decision = std::make_unique<ScriptedDecision>();
      decision->commonInit((row.name + "AdversaryDecision").c_str(), static_cast<int>(rows.size()),
                           DistributionInstantaneous, ExecutionPolicyDefault, 2, 1, false);
      decision->begin = makeDecision;
      decision->chosen = chosen[r];
      decision->weight = weights[r];
      decision->talvekModel = this;
      actionArray.push_back(decision.get());
      decisions.push_back(std::move(decision));

      outcomes.emplace_back();
      for (size_t o = 0; o < row.outcomes.size(); o++) {
        auto step = std::make_unique<ScriptedStep>();
        step->commonInit((row.name + "Outcome" + std::to_string(o)).c_str(), static_cast<int>(r),
                         DistributionDeterministic, ExecutionPolicyDefault, 1, 1, false);
        step->attackStepName = stepName;
        step->talvekModel = this;
        step->weightSV = weights[r];
        step->chosenSV = chosen[r];
        step->cost = row.cost;
        step->p = row.outcomes[o].p;
        step->d = row.outcomes[o].d;
        auto pre = row.pre;
        // The lambdas copy pre and effect and capture this, so they run against this model; an
        // empty pre yields true.
        step->pre = [this, pre] { return pre ? pre(*this) : true; };
        auto effect = row.outcomes[o].effect;
        step->effect = [this, effect] {
          if (effect)
            effect(*this);
        };
        outcomes.back().push_back(step.get());
        stepArray.push_back(step.get());
        stepStore.push_back(std::move(step));
      }
      // counts[r] is the number of outcomes in row r. stepArray lists the outcomes row by row in
      // the same order, so commonInit can split it per row.
      counts.push_back(static_cast<int>(row.outcomes.size()));
    }
    // Steps are appended only after the loop, so actionArray holds every row's decision first and
    // then every outcome in row order.
    for (auto& s : stepStore)
      actionArray.push_back(s.get());

    std::vector<BaseGroupClass*> groupArray;
    for (size_t r = 0; r < rows.size(); r++) {
      auto g = std::make_unique<PostselectGroup>();
      g->initialize(static_cast<int>(outcomes[r].size()), (rows[r].name + "Group").c_str());
      for (ScriptedStep* s : outcomes[r])
        g->appendGroup(s);
      groupArray.push_back(g.get());
      groupStore.push_back(std::move(g));
    }
    // The final group holds one decision per row.
    auto decisionGroup = std::make_unique<PostselectGroup>();
    decisionGroup->initialize(static_cast<int>(rows.size()), "AdversaryDecisionGroup");
    for (auto& d : decisions)
      decisionGroup->appendGroup(d.get());
    groupArray.push_back(decisionGroup.get());
    groupStore.push_back(std::move(decisionGroup));

    Goal* goalArray[] = {goal};
    commonInit(modelName, svs.size(), svs.data(), actionArray.size(), actionArray.data(),
               groupArray.size(), groupArray.data(), rows.size(), counts.data(), stepArray.data(),
               1, goalArray);
    horizon = h;
    detectionWeight = weight;
    beginDecision = makeDecision;
    if (decide)
      recalculateAdversaryDecisionWeights();
  }

  double convertCostToUtility(double c) override { return c; }
  double convertPayoffToUtility(double v) override { return v; }
  double convertDetectionToUtility(double d) override { return d; }

  // Copies the model's whole state, sized by StateSize, into a new byte vector.
  std::vector<unsigned char> state()
  {
    std::vector<unsigned char> bytes(static_cast<size_t>(StateSize()));
    CurrentState(bytes.data());
    return bytes;
  }

  // Sums the precondition calls over every outcome of every row.
  int totalPreconditionCalls() const
  {
    int n = 0;
    for (auto& s : stepStore)
      n += s->preconditionCalls;
    return n;
  }

  // The row whose weight is set, or -1 when none is.
  int weightedRow() const
  {
    // Returns the first row whose weight is nonzero.
    for (size_t r = 0; r < weights.size(); r++)
      if (*weights[r]->secondValue != 0)
        return static_cast<int>(r);
    return -1;
  }
};

// The rows the decision tests share.
inline RowDef doNothingRow()
{
  // DoNothing costs 0, is always applicable, and has one certain outcome with no detection and no
  // effect.
  return {"DoNothing", 0.0, nullptr, {{1.0, 0.0, nullptr}}};
}

// Applicable while the goal is not reached; success reaches it.
inline RowDef goalRow(const char* name = "A", double detection = 0.0, double cost = 100.0)
{
  // Both outcomes have probability 0.5 and the given detection, but only the second sets the goal
  // to 1; after that, pre is false and the row no longer applies.
  return {
      name,
      cost,
      [](ToyModel& m) { return *m.goal->secondValue == 0; },
      {{0.5, detection, nullptr}, {0.5, detection, [](ToyModel& m) { *m.goal->secondValue = 1; }}}};
}

#endif  // ZILVEX_TESTS_BASECLASSES_ATOMIC_TALVEK_TOYMODEL_H
