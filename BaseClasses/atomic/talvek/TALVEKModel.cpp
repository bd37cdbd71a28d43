#include "BaseClasses/atomic/talvek/TALVEKModel.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <ostream>
#include <set>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>

#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/ZilvexAssert.h"

namespace {

bool sameName(const char* a, const char* b)
{
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

}  // namespace

TALVEKModel::TALVEKModel() : BaseModelClass()
{
  initMembers();
}

TALVEKModel::TALVEKModel(const char* name, unsigned long long nSVs, BaseStateVariableClass** svs,
                         unsigned long long nActions, BaseTALVEKAction** actions,
                         unsigned long long nGroups, BaseGroupClass** groups,
                         unsigned long long nAttackSteps, const int* outcomesPerStep, Step** steps,
                         unsigned long long nGoals, Goal** goals)
  : BaseModelClass()
{
  initMembers();
  commonInit(name, nSVs, svs, nActions, actions, nGroups, groups, nAttackSteps, outcomesPerStep,
             steps, nGoals, goals);
}

void TALVEKModel::initMembers()
{
  horizon = 1;
  detectionWeight = 0;
  beginDecision = nullptr;
  scratchBytes = 0;
  plainBytes = 0;
  otherCells = false;
  cellBlockBytes = 0;
  cellsInBlock = false;
  mappedCellMoves = 0;
  valueCellsStale = true;
  valueCellsActive = false;
  memoDetectionWeight = 0;
  NumStateVariables = 0;
  NumSharedStateVariables = 0;
  NumActions = 0;
  NumGroups = 0;
}

TALVEKModel::~TALVEKModel()
{
  for (BaseStateVariableClass* sv : stateVariables)
    delete sv;
  stateVariables.clear();
  delete[] actions;
  actions = nullptr;
  NumActions = 0;
  delete[] groups;
  groups = nullptr;
  NumGroups = 0;
  // The members (state-variable vector, decision tree, search tree, goals,
  // attack-step table) go in reverse declaration order.
}

void TALVEKModel::commonInit(const char* name, unsigned long long nSVs,
                             BaseStateVariableClass** svs, unsigned long long nActions,
                             BaseTALVEKAction** actionArray, unsigned long long nGroups,
                             BaseGroupClass** groupArray, unsigned long long nAttackSteps,
                             const int* outcomesPerStep, Step** steps, unsigned long long nGoals,
                             Goal** goalArray)
{
  DefineName(name);
  NumStateVariables = static_cast<int>(nSVs);
  NumSharedStateVariables = 0;
  NumActions = 0;
  NumGroups = 0;
  stateVariables.assign(svs, svs + nSVs);
  valueCellsStale = true;
  setActions(actionArray, nActions);
  setGroups(groupArray, nGroups);
  attackSteps.assign(nAttackSteps, std::vector<Step*>());
  for (unsigned long long i = 0; i < nAttackSteps; i++)
    attackSteps[i].resize(static_cast<size_t>(std::max(outcomesPerStep[i], 0)));
  setSteps(steps, nAttackSteps);
  setGoals(goalArray, nGoals);
  horizon = 1;
  detectionWeight = 0;
}

void TALVEKModel::setSVs(BaseStateVariableClass** svs, unsigned long long n)
{
  NumStateVariables = static_cast<int>(n);
  stateVariables.assign(svs, svs + n);
  valueCellsStale = true;
}

void TALVEKModel::setActions(BaseTALVEKAction** a, unsigned long long n)
{
  delete[] actions;
  actions = new BaseActionClass*[n];
  NumActions = static_cast<int>(n);
  for (unsigned long long i = 0; i < n; i++) {
    actions[i] = a[i];
    actions[i]->model = this;
  }
}

void TALVEKModel::setGroups(BaseGroupClass** g, unsigned long long n)
{
  delete[] groups;
  groups = new BaseGroupClass*[n];
  NumGroups = static_cast<int>(n);
  for (unsigned long long i = 0; i < n; i++) {
    groups[i] = g[i];
    groups[i]->model = this;
  }
}

void TALVEKModel::setSteps(Step** steps, unsigned long long nRows)
{
  ZILVEX_ASSERT(nRows <= attackSteps.size(), "TALVEKModel", __LINE__);
  size_t next = 0;
  for (unsigned long long row = 0; row < nRows; row++) {
    for (Step*& entry : attackSteps[row]) {
      entry = steps[next++];
      entry->attackStepIndex = static_cast<int>(row);
    }
  }
}

void TALVEKModel::setGoals(Goal** g, unsigned long long n)
{
  goals.assign(g, g + n);
}

Step* TALVEKModel::getStep(int i)
{
  if (i < 0 || static_cast<size_t>(i) >= attackSteps.size() || attackSteps[i].empty())
    return nullptr;
  return attackSteps[i][0];
}

Step* TALVEKModel::getOutcome(int i, int j)
{
  if (i < 0 || static_cast<size_t>(i) >= attackSteps.size())
    return nullptr;
  const std::vector<Step*>& row = attackSteps[i];
  if (j < 1 || static_cast<size_t>(j) >= row.size())
    return nullptr;
  return row[j];
}

// ---------------------------------------------------------------- state

int TALVEKModel::StateSize()
{
  ensureValueCells();
  if (!otherCells)
    return plainBytes;
  int size = plainBytes;
  for (const CellRun& run : cellRuns)
    if (run.kind == CellKind::Other)
      for (int i = run.first; i < run.first + run.count; i++)
        size += cellSVs[static_cast<size_t>(i)]->StateSize();
  return size;
}

namespace {

// The two directions of a state walk: out of the value cells into the state
// bytes (CurrentState), or from the state bytes back into the cells (SetState).
struct OutOfCells {
  static void copy(void* cell, unsigned char* state, size_t n) { std::memcpy(state, cell, n); }
  static void other(BaseStateVariableClass* sv, unsigned char* state) { sv->CurrentState(state); }
};

struct IntoCells {
  static void copy(void* cell, unsigned char* state, size_t n) { std::memcpy(cell, state, n); }
  static void other(BaseStateVariableClass* sv, unsigned char* state) { sv->SetState(state); }
};

// Copies the values of one kind between the cells and the state at their offsets.
template <class Direction, class T>
void gather(const std::vector<void*>& pointers, const std::vector<int>& offsets,
            unsigned char* state)
{
  const size_t n = pointers.size();
  for (size_t i = 0; i < n; i++)
    Direction::copy(*static_cast<T* const*>(pointers[i]), state + offsets[i], sizeof(T));
}

// Copies `count` values of type T between the cells and the state from `at` on.
template <class Direction, class T>
unsigned char* copyRun(void* const* pointers, int count, unsigned char* at)
{
  for (int i = 0; i < count; i++, at += sizeof(T))
    Direction::copy(*static_cast<T* const*>(pointers[i]), at, sizeof(T));
  return at;
}

}  // namespace

template <class Direction>
void TALVEKModel::walkState(unsigned char* at)
{
  ensureValueCells();
  if (cellsInBlock) {
    unsigned char* block = reinterpret_cast<unsigned char*>(cellBlock.get());
    for (const BlockCopy& c : blockCopies)
      Direction::copy(block + c.blockOffset, at + c.stateOffset, static_cast<size_t>(c.bytes));
    return;
  }
  if (!otherCells) {
    gather<Direction, short>(shortCells.pointers, shortCells.offsets, at);
    gather<Direction, float>(floatCells.pointers, floatCells.offsets, at);
    gather<Direction, char>(charCells.pointers, charCells.offsets, at);
    gather<Direction, bool>(boolCells.pointers, boolCells.offsets, at);
    return;
  }
  void* const* pointers = valuePointers.data();
  for (const CellRun& run : cellRuns) {
    void* const* p = pointers + run.first;
    switch (run.kind) {
    case CellKind::Short:
      at = copyRun<Direction, short>(p, run.count, at);
      break;
    case CellKind::Float:
      at = copyRun<Direction, float>(p, run.count, at);
      break;
    case CellKind::Char:
      at = copyRun<Direction, char>(p, run.count, at);
      break;
    case CellKind::Bool:
      at = copyRun<Direction, bool>(p, run.count, at);
      break;
    case CellKind::Other:
      for (int i = run.first; i < run.first + run.count; i++) {
        BaseStateVariableClass* sv = cellSVs[static_cast<size_t>(i)];
        Direction::other(sv, at);
        at += sv->StateSize();
      }
      break;
    }
  }
}

void TALVEKModel::CurrentState(void* buffer)
{
  walkState<OutOfCells>(static_cast<unsigned char*>(buffer));
}

void TALVEKModel::SetState(void* buffer)
{
  walkState<IntoCells>(static_cast<unsigned char*>(buffer));
}

namespace {

template <class T>
bool isPlainValue(const std::type_info& t)
{
  return t == typeid(SharableSV<T>) || t == typeid(TALVEKStateVariable<T>)
         || t == typeid(SystemSV<T>);
}

}  // namespace

void TALVEKModel::mapValueCells()
{
  cellSVs = stateVariables;
  valuePointers.clear();
  cellRuns.clear();
  for (KindCells* k : {&shortCells, &floatCells, &charCells, &boolCells}) {
    k->pointers.clear();
    k->offsets.clear();
  }
  plainBytes = 0;
  otherCells = false;
  for (BaseStateVariableClass* sv : stateVariables) {
    const std::type_info& t = typeid(*sv);
    CellKind kind = CellKind::Other;
    void* pointer = nullptr;
    const int offset = plainBytes;
    if (t == typeid(Access) || t == typeid(Knowledge) || t == typeid(Skill) || t == typeid(Goal)
        || t == typeid(StepChosen) || t == typeid(StepWeight) || t == typeid(BeginAdversaryDecision)
        || isPlainValue<short>(t)) {
      kind = CellKind::Short;
      pointer = &static_cast<SharableSV<short>*>(sv)->sharedValue;
      plainBytes += 2;
    } else if (isPlainValue<float>(t)) {
      kind = CellKind::Float;
      pointer = &static_cast<SharableSV<float>*>(sv)->sharedValue;
      plainBytes += 4;
    } else if (isPlainValue<char>(t)) {
      kind = CellKind::Char;
      pointer = &static_cast<SharableSV<char>*>(sv)->sharedValue;
      plainBytes += 1;
    } else if (isPlainValue<bool>(t)) {
      kind = CellKind::Bool;
      pointer = &static_cast<SharableSV<bool>*>(sv)->sharedValue;
      plainBytes += 1;
    } else {
      otherCells = true;
    }
    KindCells* cells = kind == CellKind::Short   ? &shortCells
                       : kind == CellKind::Float ? &floatCells
                       : kind == CellKind::Char  ? &charCells
                       : kind == CellKind::Bool  ? &boolCells
                                                 : nullptr;
    if (cells != nullptr) {
      cells->pointers.push_back(pointer);
      cells->offsets.push_back(offset);
    }
    const int index = static_cast<int>(valuePointers.size());
    valuePointers.push_back(pointer);
    if (!cellRuns.empty() && cellRuns.back().kind == kind)
      cellRuns.back().count++;
    else
      cellRuns.push_back({kind, index, 1});
  }
  placeCellsInBlock();
  mappedCellMoves = BaseStateVariableClass::cellChanges;
  valueCellsStale = false;
}

namespace {

// A plain state variable as what it is: a value cell of type T.
template <class T>
SharableSV<T>* plainSV(BaseStateVariableClass* sv)
{
  return static_cast<SharableSV<T>*>(sv);
}

}  // namespace

void TALVEKModel::placeCellsInBlock()
{
  cellsInBlock = false;
  blockCopies.clear();
  if (otherCells || plainBytes <= 0)
    return;
  // Calls f(sv, offset in the state) for every state variable, in state
  // order, with sv typed by its value; stops at the first false.
  auto everyCell = [this](auto f) {
    int offset = 0;
    for (const CellRun& run : cellRuns) {
      for (int i = run.first; i < run.first + run.count; i++) {
        BaseStateVariableClass* sv = cellSVs[static_cast<size_t>(i)];
        bool ok = false;
        switch (run.kind) {
        case CellKind::Short:
          ok = f(plainSV<short>(sv), offset);
          offset += 2;
          break;
        case CellKind::Float:
          ok = f(plainSV<float>(sv), offset);
          offset += 4;
          break;
        case CellKind::Char:
          ok = f(plainSV<char>(sv), offset);
          offset += 1;
          break;
        case CellKind::Bool:
          ok = f(plainSV<bool>(sv), offset);
          offset += 1;
          break;
        case CellKind::Other:
          break;
        }
        if (!ok)
          return false;
      }
    }
    return true;
  };
  // The block holds the values in state order, each aligned for its type:
  // a value that would sit misaligned is shifted on, which starts a new
  // run of bytes that the state walks copy in one piece.
  std::vector<int> blockOffsets;
  blockOffsets.reserve(cellSVs.size());
  int shift = 0;
  everyCell([&](auto* sv, int offset) {
    using T = std::remove_reference_t<decltype(*sv->sharedValue)>;
    const int size = static_cast<int>(sizeof(T));
    const int align = static_cast<int>(alignof(T));
    while ((offset + shift) % align != 0)
      shift++;
    const int at = offset + shift;
    if (!blockCopies.empty() && blockCopies.back().blockOffset + blockCopies.back().bytes == at)
      blockCopies.back().bytes += size;
    else
      blockCopies.push_back({offset, at, size});
    blockOffsets.push_back(at);
    return true;
  });
  const int blockBytes = plainBytes + shift;
  size_t next = 0;
  unsigned char* block = reinterpret_cast<unsigned char*>(cellBlock.get());
  if (!cellBlock) {
    if (!everyCell([](auto* sv, int) { return sv->hasLoneCell(); })) {
      blockCopies.clear();
      return;
    }
    const size_t slots =
        (static_cast<size_t>(blockBytes) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    cellBlock = std::make_unique<std::max_align_t[]>(slots);
    cellBlockBytes = blockBytes;
    block = reinterpret_cast<unsigned char*>(cellBlock.get());
    everyCell([&](auto* sv, int) {
      using T = std::remove_reference_t<decltype(*sv->sharedValue)>;
      sv->moveCell(reinterpret_cast<T*>(block + blockOffsets[next++]));
      return true;
    });
  }
  // A later remap (another list, or cells moved by sharing) keeps the block
  // only while every cell is still where it was placed.
  next = 0;
  cellsInBlock = cellBlockBytes == blockBytes && everyCell([&](auto* sv, int) {
                   return sv->hasLoneCell()
                          && static_cast<void*>(sv->sharedValue)
                                 == static_cast<void*>(block + blockOffsets[next++]);
                 });
  if (!cellsInBlock)
    blockCopies.clear();
}

bool TALVEKModel::valueCellsMatch() const
{
  return !valueCellsStale && cellSVs.size() == stateVariables.size()
         && (cellSVs.empty()
             || std::memcmp(cellSVs.data(), stateVariables.data(),
                            cellSVs.size() * sizeof(BaseStateVariableClass*))
                    == 0);
}

void TALVEKModel::ensureValueCells()
{
  if (!valueCellsActive
      && (!valueCellsMatch() || mappedCellMoves != BaseStateVariableClass::cellChanges))
    mapValueCells();
}

int TALVEKModel::CompareState(void* a, void* b)
{
  const int size = StateSize();
  if (size <= 0)
    return 1;
  return std::memcmp(a, b, static_cast<size_t>(size)) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- listing

void TALVEKModel::listModels(const char* modelName, List<BaseModelClass>* list)
{
  if (sameName(modelName, name))
    list->append(this);
}

void TALVEKModel::listActions(List<BaseActionClass>* list)
{
  for (int i = 0; i < NumActions; i++)
    list->append(actions[i]);
}

void TALVEKModel::listActions(const char* actionName, List<BaseActionClass>* list)
{
  for (int i = 0; i < NumActions; i++) {
    if (sameName(actions[i]->name, actionName)) {
      list->append(actions[i]);
      return;
    }
  }
}

void TALVEKModel::listGroups(List<BaseGroupClass>* list)
{
  for (int i = 0; i < NumGroups; i++)
    list->append(groups[i]);
}

void TALVEKModel::listSVs(const char* modelName, const char* svName,
                          List<BaseStateVariableClass>* svs, List<BaseModelClass>* models)
{
  if (!sameName(modelName, name))
    return;
  for (BaseStateVariableClass* sv : stateVariables) {
    if (sameName(sv->name, svName)) {
      svs->append(sv);
      models->append(this);
    }
  }
}

void TALVEKModel::printState(std::ostream* out)
{
  *out << "Model: (" << modelId << ")" << (name != nullptr ? name : "") << std::endl;
  for (BaseStateVariableClass* sv : stateVariables) {
    *out << "  ";
    sv->printState(out);
  }
}

// ---------------------------------------------------------------- hierarchy

int TALVEKModel::GetModelType()
{
  return 1;
}

int TALVEKModel::GetNumberOfChildren()
{
  return 0;
}

BaseModelClass* TALVEKModel::GetChild(int)
{
  ZILVEX_ASSERT(false, "TALVEKModel", 1038);
  return nullptr;
}

void TALVEKModel::collectGlobalActions(std::vector<BaseActionClass*>& found)
{
  std::unordered_set<BaseActionClass*> own(actions, actions + NumActions);
  std::unordered_set<BaseActionClass*> seen;
  auto consider = [&](List<BaseActionClass>* list) {
    if (list == nullptr)
      return;
    for (int i = 0; i < list->getNumItems(); i++) {
      BaseActionClass* a = list->getItem(i);
      if (own.count(a) != 0 && seen.insert(a).second)
        found.push_back(a);
    }
  };
  for (BaseStateVariableClass* sv : stateVariables) {
    if (sv->getStored())
      continue;
    consider(sv->getAffectingActions());
    consider(sv->getEnabledActions());
  }
}

void TALVEKModel::GetGlobalActions(std::forward_list<BaseActionClass*>& out)
{
  std::vector<BaseActionClass*> found;
  collectGlobalActions(found);
  for (BaseActionClass* a : found)
    out.push_front(a);
}

void TALVEKModel::GetLocalActions(std::forward_list<BaseActionClass*>& out)
{
  std::vector<BaseActionClass*> found;
  collectGlobalActions(found);
  std::unordered_set<BaseActionClass*> global(found.begin(), found.end());
  for (int i = 0; i < NumActions; i++)
    if (global.count(actions[i]) == 0)
      out.push_front(actions[i]);
}

// ---------------------------------------------------------------- decision

void TALVEKModel::recalculateAdversaryDecisionWeights()
{
  recalculateAdversaryDecisionWeights(Cached);
}

// While a search runs, the state walks skip checking that the map of value
// cells still matches the state-variable list: a search restores the whole
// state after every outcome it tries, and nothing can share or replace a
// state variable meanwhile.
class TALVEKModel::ValueCellScope {
public:
  explicit ValueCellScope(TALVEKModel& m) : model(m), wasActive(m.valueCellsActive)
  {
    model.ensureValueCells();
    model.valueCellsActive = true;
  }
  ~ValueCellScope() { model.valueCellsActive = wasActive; }
  ValueCellScope(const ValueCellScope&) = delete;
  ValueCellScope& operator=(const ValueCellScope&) = delete;

private:
  TALVEKModel& model;
  bool wasActive;
};

void TALVEKModel::recalculateAdversaryDecisionWeights(int mode)
{
  ValueCellScope cells(*this);
  if (mode == Cached)
    decideCached();
  else
    decideBounded(mode);
}

void TALVEKModel::exploreStateSpace(int h, Step** bestStep, double* payoff, double* cost,
                                    double* detection, StateLookAheadNode* node, int depth,
                                    int* idleDepth)
{
  prepareScratch(StateSize(), depth + 1);
  ValueCellScope cells(*this);
  Plan best{-1, *idleDepth, *payoff, *cost, *detection};
  explore(h, node, depth, &best, nullptr);
  if (best.row < 0)
    return;  // nothing taken: the out-parameters stay as they were
  *bestStep = getStep(best.row);
  *payoff = best.payoff;
  *cost = best.cost;
  *detection = best.detection;
  *idleDepth = best.idle;
}
