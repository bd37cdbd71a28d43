#ifndef ZILVEX_TALVEKMODEL_H
#define ZILVEX_TALVEKMODEL_H

// The atomic model of the formalism: an adversary attacking a system,
// described by state variables, adversary decisions, attack-step outcomes
// and goals.  A generated model derives from it, hands its parts over with
// commonInit, sets the horizon and detection weight, wires its actions and
// asks for the first decision.
//
// The model's state is the concatenation, in `stateVariables` order, of each
// state variable's value bytes; it is what CurrentState writes, SetState
// reads, CompareState compares and the decision cache uses as key.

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

class BaseGroupClass;
class BaseStateVariableClass;

// The first 256 primes in ascending order; they weight the snapshot hash.
extern const std::int32_t primes[256];

class TALVEKModel : public BaseModelClass
{
public:
  std::vector<std::vector<Step*>> attackSteps;   // row per attack step; entry 0 stands for it
  std::vector<Goal*> goals;
  StateLookAheadTree searchTree;
  StateLookAheadTree decisionTree;
  int horizon;
  int detectionWeight;
  std::vector<BaseStateVariableClass*> stateVariables;   // owned
  BeginAdversaryDecision* beginDecision;                  // set by the concrete model

  // Decision cache shared by every model of the program: the row of the
  // attack step chosen in a state, keyed by the state's bytes.  Never
  // cleared by the system; tests may clear it.
  static std::map<std::string, int, std::less<>> cache;

  // A snapshot of the model's flat state (the bytes of CurrentState).
  // Written to a stream as a 32-bit little-endian size, then the bytes.
  class LocalState : public State
  {
  public:
    char* data;   // owned
    int size;     // bytes in use: the model's StateSize() unless a read changed it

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
    int capacity;   // bytes allocated for `data`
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

  // Chooses the adversary's next attack step: the cached look-ahead.
  virtual void recalculateAdversaryDecisionWeights();
  // 3: the cached look-ahead.  0: the same search without the cache.  1: the
  // full outcome tree in `decisionTree`, evaluated over it.  2: attractiveness
  // bounds of whole paths first, then only the steps that may be best.  With
  // horizon 1 every mode but 3 decides as 0; other modes change nothing.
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
  // caller) receives the idle depth of the step taken.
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

  // Snapshot buffers, one per search level (level 0 for the decision), so
  // that the search allocates nothing per call.
  std::vector<std::vector<unsigned char>> scratch;
  int scratchBytes;

  // How the state walks reach each state variable: a plain state variable
  // (one whose state operations are exactly a copy of its value cell) by
  // the address of its value pointer, which sharing keeps current; any
  // other through its virtual operations.  The map is rebuilt whenever the
  // state-variable list no longer matches it; a search, during which
  // nothing can share or replace a state variable, checks it only once.
  enum class CellKind : unsigned char { Other, Bool, Char, Short, Float };
  // A run of consecutive state variables of one kind, in state order.
  struct CellRun
  {
    CellKind kind;
    int first;
    int count;
  };
  std::vector<BaseStateVariableClass*> cellSVs;   // the list the map was made for
  std::vector<void*> valuePointers;   // per state variable: its T**, null for Other
  std::vector<CellRun> cellRuns;
  // Without Other state variables the walks go kind by kind: per kind the
  // value pointers and the byte offsets of the values in the state, in
  // state order (state variables that share a value are of one kind, so
  // the later one is still written last).
  struct KindCells
  {
    std::vector<void*> pointers;
    std::vector<int> offsets;
  };
  KindCells shortCells, floatCells, charCells, boolCells;
  int plainBytes;             // bytes of the plain state variables
  bool otherCells;            // some state variable is not plain
  // When every state variable is plain and owns its cell alone, the cells
  // are moved once into one block, in state order and each aligned for its
  // type, so that a state walk is one copy per run of adjacent values.  The
  // block lives as long as the model, since registered pointers may still
  // reach into it after a later remap.
  struct BlockCopy
  {
    int stateOffset;
    int blockOffset;
    int bytes;
  };
  std::unique_ptr<std::max_align_t[]> cellBlock;
  int cellBlockBytes;
  std::vector<BlockCopy> blockCopies;   // the runs, in state order
  bool cellsInBlock;          // the current map has every cell at its place in the block
  unsigned long mappedCellMoves;   // SharableCellMoves::count when the map was made
  bool valueCellsStale;       // the list was replaced since the map was made
  bool valueCellsActive;      // a search runs: the map is known to match
  class ValueCellScope;
  void mapValueCells();
  void placeCellsInBlock();
  bool valueCellsMatch() const;
  void ensureValueCells();

  // Solved continuation searches, kept across decisions, and what they were
  // solved under besides the state.
  LookAheadMemo memo;
  std::vector<const void*> memoSteps;
  std::vector<double> memoPayoffs;
  int memoDetectionWeight;

  void initMembers();
  void prepareScratch(int bytes, int levels);
  unsigned char* scratchLevel(int level);
  Step* searchFromCurrentState();
  void decideCached();
  void decideBounded(int mode);
  Step* searchWithoutCache();
  // The continuation search with every (state, remaining horizon) pair
  // solved once per model: the cached decision's search.
  void exploreMemo(int h, Step** bestStep, double* payoff, double* cost, double* detection,
                   StateLookAheadNode* node, int depth, int* idleDepth);
  // Empties the memo when what its results depend on besides the state
  // (state size, attack-step table, goal payoffs, detection weight) changed.
  void prepareMemo();
  bool isIdleRow(int row);
  // Expected cost, detection, payoff and idle depth of the attack step whose
  // children below a node run from `first` up to (not including) `last`.
  void evaluateChildren(StateLookAheadNode::Children::iterator first,
                        StateLookAheadNode::Children::iterator last, int h, double* cost,
                        double* detection, double* payoff, int* idle);
  void explore(int h, Step** bestStep, double* payoff, double* cost, double* detection,
               StateLookAheadNode* node, int depth, int* idleDepth);
  void collectGlobalActions(std::vector<BaseActionClass*>& found);
};

#endif
