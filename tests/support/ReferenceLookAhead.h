#ifndef ZILVEX_TESTS_SUPPORT_REFERENCELOOKAHEAD_H
#define ZILVEX_TESTS_SUPPORT_REFERENCELOOKAHEAD_H

// The adversary's look-ahead written out plainly from its rules, for the
// tests to hold the model's searches against: every applicable attack step,
// every outcome and the best continuation to the horizon, searched again
// wherever it comes up, with no memo, no tree and no code of the model's
// own search.  It reaches the model only through its state walks, its goals
// and the steps' operations, and puts the state back as it found it.  Its
// work grows exponentially with the horizon: for small models or horizons.
//
// The sums are written in the order the rules give them, so a search that
// follows the rules matches this one to the bit.

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "BaseClasses/atomic/talvek/TALVEKModel.h"

class ReferenceLookAhead {
public:
  // A first step with its plan's values.
  struct Candidate {
    int row;
    double attractiveness, payoff, cost, detection;
  };

  struct Decision {
    int row;  // the chosen first step's row, -1 when nothing applies
    double payoff, cost, detection;  // its plan's expected values
    std::vector<Candidate> firstLevel;  // every applicable first step, in row order
  };

  explicit ReferenceLookAhead(TALVEKModel& model) : m(model) {}

  // The decision in the model's current state with `horizon` steps.
  Decision decide(int horizon)
  {
    Decision d{-1, 0, 0, 0, {}};
    const Plan best = search(horizon, 0, &d.firstLevel);
    d.row = best.row;
    d.payoff = best.payoff;
    d.cost = best.cost;
    d.detection = best.detection;
    return d;
  }

private:
  static constexpr double kTieTolerance = 2.220446049250313e-15;

  struct Plan {
    int row;
    int idle;  // depth where the plan first does nothing, INT_MAX: never
    double payoff, cost, detection;
  };

  TALVEKModel& m;

  double goalPayoff() const
  {
    double sum = 0.0;
    for (Goal* g : m.goals)
      if (*g->secondValue > 0)
        sum += g->payoff;
    return sum;
  }

  // The best of the steps applicable now, each followed by its best
  // continuation of h - 1 steps; the first step lies `depth` levels below
  // the decision.
  Plan search(int h, int depth, std::vector<Candidate>* firstLevel)
  {
    std::vector<unsigned char> entry(static_cast<size_t>(m.StateSize()));
    m.CurrentState(entry.data());
    Plan best{-1, -1, 0, 0, 0};  // idle -1: any candidate idles later
    double bestA = -DBL_MAX;
    for (size_t i = 0; i < m.attackSteps.size(); i++) {
      const std::vector<Step*>& row = m.attackSteps[i];
      if (row.empty() || !row[0]->preconditionsMet())
        continue;
      const bool idles = row[0]->attackStepName != nullptr
                         && std::strcmp(row[0]->attackStepName, "DoNothing") == 0;
      Plan plan{static_cast<int>(i), idles ? depth : INT_MAX, 0, row[0]->getCost(), 0};
      for (Step* outcome : row) {
        const double p = outcome->getOutcomeProbability();
        const double d = outcome->getDetection();
        outcome->executeEffects();
        if (h == 1) {
          plan.payoff += p * goalPayoff();
          plan.detection += p * d;
        } else {
          const Plan next = search(h - 1, depth + 1, nullptr);
          plan.payoff += p * next.payoff;
          plan.cost += p * next.cost;
          if (next.idle < plan.idle)
            plan.idle = next.idle;
          plan.detection += p * (1 - (1 - d) * (1 - next.detection));
        }
        m.SetState(entry.data());
      }
      const double a =
          (plan.payoff - plan.cost) - static_cast<double>(m.detectionWeight) * plan.detection;
      if (firstLevel != nullptr)
        firstLevel->push_back({plan.row, a, plan.payoff, plan.cost, plan.detection});
      if (a > bestA || (std::fabs(a - bestA) <= kTieTolerance && best.idle < plan.idle)) {
        bestA = a;
        best = plan;
      }
    }
    return best;
  }
};

#endif  // ZILVEX_TESTS_SUPPORT_REFERENCELOOKAHEAD_H
