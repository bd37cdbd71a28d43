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

#include <forward_list>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/atomic/talvek/Access.h"
#include "BaseClasses/atomic/talvek/AdversaryDecision.h"
#include "BaseClasses/atomic/talvek/BeginAdversaryDecision.h"
#include "BaseClasses/atomic/talvek/Goal.h"
#include "BaseClasses/atomic/talvek/Knowledge.h"
#include "BaseClasses/atomic/talvek/Skill.h"
#include "BaseClasses/atomic/talvek/StateLookAheadTree.h"
#include "BaseClasses/atomic/talvek/Step.h"
#include "BaseClasses/atomic/talvek/StepChosen.h"
#include "BaseClasses/atomic/talvek/StepWeight.h"
#include "BaseClasses/atomic/talvek/SystemSV.h"

class BaseGroupClass;
class BaseStateVariableClass;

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

  // Chooses the adversary's next attack step: the cached look-ahead.
  virtual void recalculateAdversaryDecisionWeights();
  // Mode 3 is the cached look-ahead; the other modes leave everything as it is.
  virtual void recalculateAdversaryDecisionWeights(int mode);

  virtual double convertCostToUtility(double cost) = 0;
  virtual double convertPayoffToUtility(double payoff) = 0;
  virtual double convertDetectionToUtility(double detection) = 0;

  // Best attack step applicable now, followed by the best continuation of
  // h - 1 further steps; the out-parameters are written only when a
  // candidate is taken.  The state on return equals the state at entry.
  void exploreStateSpace(int h, Step** bestStep, double* payoff, double* cost, double* detection,
                         StateLookAheadNode* node, int depth, int* idleDepth);

  // Sum of the payoffs of the goals reached in the current state.
  double calculatePayoff();

private:
  static constexpr double kTieTolerance = 2.220446049250313e-15;

  // Snapshot buffers, one per search level (level 0 for the decision), so
  // that the search allocates nothing per call.
  std::vector<std::vector<unsigned char>> scratch;
  int scratchBytes;

  // A state variable's value cell, when its state operations are plain
  // copies of it (null otherwise), for the state walks of a search.
  struct ValueCell
  {
    BaseStateVariableClass* sv;
    void* cell;
    int size;
  };
  std::vector<ValueCell> valueCells;
  bool valueCellsActive;
  class ValueCellScope;
  void mapValueCells();

  void initMembers();
  void prepareScratch(int bytes, int levels);
  unsigned char* scratchLevel(int level);
  Step* firstStepOfRow(int row);
  Step* searchFromCurrentState();
  void explore(int h, Step** bestStep, double* payoff, double* cost, double* detection,
               StateLookAheadNode* node, int depth, int* idleDepth);
  void collectGlobalActions(std::vector<BaseActionClass*>& found);
};

#endif
