#ifndef ZILVEX_BASECLASSES_ATOMIC_TALVEK_TALVEKMODEL_H
#define ZILVEX_BASECLASSES_ATOMIC_TALVEK_TALVEKMODEL_H

// The atomic model of the formalism: an adversary attacking a system,
// described by state variables, adversary decisions, attack-step outcomes
// and goals.  A generated model derives from it, hands its parts over with
// commonInit, sets the horizon and detection weight, wires its actions and
// asks for the first decision.
//
// The model's state is the concatenation, in `stateVariables` order, of each
// state variable's value bytes; it is what CurrentState writes, SetState
// reads, CompareState compares and the decision cache uses as key.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <forward_list>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/atomic/talvek/Access.h"
#include "BaseClasses/atomic/talvek/AdversaryDecision.h"
#include "BaseClasses/atomic/talvek/BeginAdversaryDecision.h"
#include "BaseClasses/atomic/talvek/Goal.h"
#include "BaseClasses/atomic/talvek/Knowledge.h"
#include "BaseClasses/atomic/talvek/LookAheadMemo.h"
#include "BaseClasses/atomic/talvek/Skill.h"
#include "BaseClasses/atomic/talvek/StateLookAheadTree.h"
#include "BaseClasses/atomic/talvek/Step.h"
#include "BaseClasses/atomic/talvek/StepChosen.h"
#include "BaseClasses/atomic/talvek/StepWeight.h"
#include "BaseClasses/atomic/talvek/SystemSV.h"
#include "BaseClasses/atomic/talvek/ValueCellMap.h"

class BaseGroupClass;
class BaseStateVariableClass;

// The first 256 primes in ascending order; they weight the snapshot hash.
extern const std::int32_t primes[256];

class TALVEKModel : public BaseModelClass {
public:
  std::vector<std::vector<Step*>> attackSteps;  // row per attack step; entry 0 stands for it
  std::vector<Goal*> goals;
  StateLookAheadTree searchTree;
  StateLookAheadTree decisionTree;
  int horizon;
  int detectionWeight;
  std::vector<BaseStateVariableClass*> stateVariables;  // owned
  BeginAdversaryDecision* beginDecision;  // set by the concrete model

  // Decision cache shared by every model of the program: the row of the
  // attack step chosen in a state, keyed by the state's bytes.  Never
  // cleared by the system; tests may clear it.
  static std::map<std::string, int, std::less<>> cache;

  // A snapshot of the model's flat state (the bytes of CurrentState).
  // Written to a stream as a 32-bit little-endian size, then the bytes.
  class LocalState : public State {
  public:
    char* data;  // owned
    int size;  // bytes in use: the model's StateSize() unless a read changed it

    explicit LocalState(TALVEKModel* model);
    ~LocalState() override;
    LocalState(const LocalState&) = delete;
    LocalState& operator=(const LocalState& other);

    int hash() override;
    // Byte comparison of the common prefix, then of the sizes.
    int compare(State const& other) const override;
    void print() override;
    // 1 when the snapshot was not written completely, else 0.
    int fwriteState(FILE* f) override;
    // 1 (snapshot unchanged) on a short read or a size that does not fit.
    int freadState(FILE* f) override;
    State& operator=(State const& other) override;
    void SetState(BaseModelClass const* model) override;
    void GetState(BaseModelClass const* model) override;
    void* GetStatePtr() override;

  private:
    int capacity;  // bytes allocated for `data`
  };

  TALVEKModel();
  TALVEKModel(const char* name, unsigned long long nSVs, BaseStateVariableClass** svs,
              unsigned long long nActions, BaseTALVEKAction** actions, unsigned long long nGroups,
              BaseGroupClass** groups, unsigned long long nAttackSteps, const int* outcomesPerStep,
              Step** steps, unsigned long long nGoals, Goal** goals);
  ~TALVEKModel() override;

  void commonInit(const char* name, unsigned long long nSVs, BaseStateVariableClass** svs,
                  unsigned long long nActions, BaseTALVEKAction** actions,
                  unsigned long long nGroups, BaseGroupClass** groups,
                  unsigned long long nAttackSteps, const int* outcomesPerStep, Step** steps,
                  unsigned long long nGoals, Goal** goals);
  void setSVs(BaseStateVariableClass** svs, unsigned long long n);
  void setActions(BaseTALVEKAction** a, unsigned long long n);
  void setGroups(BaseGroupClass** g, unsigned long long n);
  // Fills the first nRows rows, which must already have their sizes.
  void setSteps(Step** steps, unsigned long long nRows);
  void setGoals(Goal** goals, unsigned long long n);

  // First outcome step of attack step i, or null.
  Step* getStep(int i);
  // Outcome j (1 and up) of attack step i, or null.
  Step* getOutcome(int i, int j);

  int StateSize() override;
  void CurrentState(void* buffer) override;
  void SetState(void* buffer) override;
  int CompareState(void* a, void* b) override;

  void listModels(const char* name, List<BaseModelClass>* list) override;
  void listActions(List<BaseActionClass>* list) override;
  void listActions(const char* name, List<BaseActionClass>* list) override;
  void listGroups(List<BaseGroupClass>* list) override;
  void listSVs(const char* modelName, const char* svName, List<BaseStateVariableClass>* svs,
               List<BaseModelClass>* models) override;

  void printState(std::ostream* out) override;
  using BaseModelClass::printState;

  int GetModelType() override;
  int GetNumberOfChildren() override;
  BaseModelClass* GetChild(int i) override;
  void GetLocalActions(std::forward_list<BaseActionClass*>& out) override;
  void GetGlobalActions(std::forward_list<BaseActionClass*>& out) override;

  bool HasLocalState() override;
  void GetLocalState(State* s) override;
  void SetLocalState(State const* s) override;
  void ConstructLocalState(State*& s) override;
  void DestructLocalState(State* s) override;

  // The modes of recalculateAdversaryDecisionWeights(int), by their values.
  // Cached: the cached look-ahead.  Plain: the same search without the
  // cache.  FullTree: the full outcome tree in `decisionTree`, evaluated
  // over it.  Bounded: attractiveness bounds of whole paths first, then only
  // the steps that may be best.  With horizon 1 every mode but Cached
  // decides as Plain; any other value changes nothing.
  enum DecisionMode : int { Plain = 0, FullTree = 1, Bounded = 2, Cached = 3 };

  // Chooses the adversary's next attack step: the cached look-ahead.
  virtual void recalculateAdversaryDecisionWeights();
  // Chooses it in the given DecisionMode.
  virtual void recalculateAdversaryDecisionWeights(int mode);

  virtual double convertCostToUtility(double cost) = 0;
  virtual double convertPayoffToUtility(double payoff) = 0;
  virtual double convertDetectionToUtility(double detection) = 0;

  // Best attack step applicable now, followed by the best continuation of
  // h - 1 further steps; the out-parameters are written only when a
  // candidate is taken.  The state on return equals the state at entry.
  // Every candidate at every level is recorded below `node`.
  void exploreStateSpace(int h, Step** bestStep, double* payoff, double* cost, double* detection,
                         StateLookAheadNode* node, int depth, int* idleDepth);

  // Sum of the payoffs of the goals reached in the current state.
  double calculatePayoff();

  // Builds every outcome of every applicable attack step below `node`, h
  // levels deep, and stores in `node` its best step with that plan's
  // expected cost, detection and payoff.  *idle (set to INT_MAX by the
  // caller) receives the idle depth of the step taken, counted as the
  // horizon remaining where its plan first does nothing (-1: never).
  void buildStateTree(StateLookAheadNode* node, int h, int* idle);
  // The same choice over the children that already exist.
  void traverseStateTree(StateLookAheadNode* node, int h, int* idle);
  // Builds h levels below `node` in `decisionTree` without evaluating them.
  void buildStateTreeNoAttractCalc(StateLookAheadNode* node, int h);
  // Folds the attractiveness of every path end h levels below `node` into
  // the bounds of the first attack step `step`.
  void computeBounds(StateLookAheadNode* node, int h, int step);
  void computePathAttractivenessBounds(int h);
  // Chooses among the first attack steps whose upper bound reaches the best
  // lower bound and records the choice in `decisionTree`.
  void useBoundsToDecide(int h);

private:
  static constexpr double kTieTolerance = 2.220446049250313e-15;

  // The best plan of a search: the row of its first attack step (-1 until
  // a candidate is taken), its idle depth and its expected values.
  using Plan = LookAheadMemo::Result;

  // A plan's attractiveness: expected payoff less cost less the weighted
  // expected detection.
  double attractiveness(double payoff, double cost, double detection) const
  {
    return (payoff - cost) - static_cast<double>(detectionWeight) * detection;
  }

  // Whether a candidate of attractiveness `a` and idle depth `idle` replaces
  // the best so far.  An idle depth is the search depth at which a plan
  // first does nothing, INT_MAX when it never does, -1 before any candidate
  // is taken: of two candidates of equal attractiveness the one that idles
  // later wins, and on equal terms the earlier stays.
  static bool beats(double a, int idle, double best, int bestIdle)
  {
    return a > best || (std::fabs(a - best) <= kTieTolerance && bestIdle < idle);
  }

  // Adds one outcome of a row, of probability p and detection chance d, to
  // the row's plan: at the last level (`next` null) the payoff `reached` in
  // the outcome's state, below it the best continuation `next` from there.
  // The one order of these sums, which the search and the tree modes share,
  // so that they agree to the bit.
  static void addOutcome(Plan& plan, double p, double d, double reached, const Plan* next)
  {
    if (next == nullptr) {
      plan.payoff += p * reached;
      plan.detection += p * d;
      return;
    }
    plan.payoff += p * next->payoff;
    plan.cost += p * next->cost;
    plan.idle = std::min(plan.idle, next->idle);
    plan.detection += p * (1 - (1 - d) * (1 - next->detection));
  }

  // Calls visit(row index, row) for each attack step applicable in the
  // current state, in table order.
  template <class Visit>
  void forEachApplicableStep(Visit&& visit)
  {
    for (std::size_t i = 0; i < attackSteps.size(); i++) {
      const std::vector<Step*>& row = attackSteps[i];
      if (!row.empty() && row[0]->preconditionsMet())
        visit(static_cast<int>(i), row);
    }
  }

  // Applies each outcome of `row` in turn, calls visit(outcome index,
  // probability, detection) in the state it leads to, then restores `state`.
  template <class Visit>
  void forEachOutcome(const std::vector<Step*>& row, void* state, Visit&& visit)
  {
    for (std::size_t j = 0; j < row.size(); j++) {
      Step* o = row[j];
      const double p = o->getOutcomeProbability();
      const double d = o->getDetection();
      o->executeEffects();
      visit(static_cast<int>(j), p, d);
      SetState(state);
    }
  }

  // Snapshot buffers, one per search level (level 0 for the decision), so
  // that the search allocates nothing per call.
  std::vector<std::vector<unsigned char>> scratch;
  int scratchBytes;

  // How the state walks reach the values of `stateVariables`.
  ValueCellMap valueCells{stateVariables};

  // Solved continuation searches, kept across decisions, and what they were
  // solved under besides the state.
  LookAheadMemo memo;
  std::vector<const void*> memoSteps;
  std::vector<double> memoPayoffs;
  int memoDetectionWeight;

  void initMembers();
  void prepareScratch(int bytes, int levels);
  unsigned char* scratchLevel(int level);
  // Both run under the caller's ValueCellMap::Scope; decideBounded serves
  // every mode but Cached.
  void decideCached();
  void decideBounded(int mode);
  // A new search tree and a search of `horizon` steps from the current
  // state; the memo is used when given.  Null when no step applies.
  Step* searchFromCurrentState(LookAheadMemo* solved);
  // The search of exploreStateSpace: the best plan of the steps applicable
  // now, each followed by the best continuation of h - 1 further steps,
  // with every candidate recorded below `node`.  *best is replaced only by
  // a candidate taken, whose idle depth must beat best->idle.  With a memo
  // each (state, remaining horizon) pair below the first level is solved
  // once and reused; results are the same to the bit.
  void explore(int h, StateLookAheadNode* node, int depth, Plan* best, LookAheadMemo* solved);
  // Empties the memo when what its results depend on besides the state
  // (state size, attack-step table, goal payoffs, detection weight) changed.
  void prepareMemo();
  static bool isDoNothing(const Step* s);
  bool isIdleRow(int row);
  // buildStateTree, traverseStateTree and the candidate evaluation with the
  // search's idle depths, `depth` levels below the public call; they return
  // whether they took a candidate.
  bool buildTree(StateLookAheadNode* node, int h, int depth, int* idleDepth);
  bool traverseTree(StateLookAheadNode* node, int h, int depth, int* idleDepth);
  // The best plan recorded in `node`, with the idle depth its evaluation
  // gave, as a continuation for addOutcome.
  static Plan nodePlan(const StateLookAheadNode* node, int idle);
  // Records `plan` as the best of `node` when it beats the best so far.
  bool takeForNode(StateLookAheadNode* node, const Plan& plan, double* best, int* idleDepth);
  // The plan of the attack step whose children below a node run from
  // `first` up to (not including) `last`.
  Plan evaluateChildren(StateLookAheadNode::Children::iterator first,
                        StateLookAheadNode::Children::iterator last, int h, int depth);
  void collectGlobalActions(std::vector<BaseActionClass*>& found);
};

#endif  // ZILVEX_BASECLASSES_ATOMIC_TALVEK_TALVEKMODEL_H
