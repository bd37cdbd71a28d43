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

std::map<std::string, int, std::less<>> TALVEKModel::cache;

namespace {

bool isDoNothing(const Step* s)
{
  return s->attackStepName != nullptr && std::strcmp(s->attackStepName, "DoNothing") == 0;
}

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
                         unsigned long long nAttackSteps, const int* outcomesPerStep,
                         Step** steps, unsigned long long nGoals, Goal** goals)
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

// Copies the values of one kind into the state at their offsets, or back.
template <class T>
void gatherOut(const std::vector<void*>& pointers, const std::vector<int>& offsets,
               unsigned char* state)
{
  const size_t n = pointers.size();
  for (size_t i = 0; i < n; i++)
    std::memcpy(state + offsets[i], *static_cast<T* const*>(pointers[i]), sizeof(T));
}

template <class T>
void gatherIn(const std::vector<void*>& pointers, const std::vector<int>& offsets,
              const unsigned char* state)
{
  const size_t n = pointers.size();
  for (size_t i = 0; i < n; i++)
    std::memcpy(*static_cast<T* const*>(pointers[i]), state + offsets[i], sizeof(T));
}

// Copies `count` values of type T from the cells into `at`, or back.
template <class T>
unsigned char* copyOut(void* const* pointers, int count, unsigned char* at)
{
  for (int i = 0; i < count; i++, at += sizeof(T))
    std::memcpy(at, *static_cast<T* const*>(pointers[i]), sizeof(T));
  return at;
}

template <class T>
const unsigned char* copyIn(void* const* pointers, int count, const unsigned char* at)
{
  for (int i = 0; i < count; i++, at += sizeof(T))
    std::memcpy(*static_cast<T* const*>(pointers[i]), at, sizeof(T));
  return at;
}

}  // namespace

void TALVEKModel::CurrentState(void* buffer)
{
  ensureValueCells();
  unsigned char* at = static_cast<unsigned char*>(buffer);
  if (cellsInBlock) {
    const unsigned char* block = reinterpret_cast<const unsigned char*>(cellBlock.get());
    for (const BlockCopy& c : blockCopies)
      std::memcpy(at + c.stateOffset, block + c.blockOffset, static_cast<size_t>(c.bytes));
    return;
  }
  if (!otherCells) {
    gatherOut<short>(shortCells.pointers, shortCells.offsets, at);
    gatherOut<float>(floatCells.pointers, floatCells.offsets, at);
    gatherOut<char>(charCells.pointers, charCells.offsets, at);
    gatherOut<bool>(boolCells.pointers, boolCells.offsets, at);
    return;
  }
  void* const* pointers = valuePointers.data();
  for (const CellRun& run : cellRuns) {
    void* const* p = pointers + run.first;
    switch (run.kind) {
    case CellKind::Short:
      at = copyOut<short>(p, run.count, at);
      break;
    case CellKind::Float:
      at = copyOut<float>(p, run.count, at);
      break;
    case CellKind::Char:
      at = copyOut<char>(p, run.count, at);
      break;
    case CellKind::Bool:
      at = copyOut<bool>(p, run.count, at);
      break;
    case CellKind::Other:
      for (int i = run.first; i < run.first + run.count; i++) {
        BaseStateVariableClass* sv = cellSVs[static_cast<size_t>(i)];
        sv->CurrentState(at);
        at += sv->StateSize();
      }
      break;
    }
  }
}

void TALVEKModel::SetState(void* buffer)
{
  ensureValueCells();
  const unsigned char* at = static_cast<const unsigned char*>(buffer);
  if (cellsInBlock) {
    unsigned char* block = reinterpret_cast<unsigned char*>(cellBlock.get());
    for (const BlockCopy& c : blockCopies)
      std::memcpy(block + c.blockOffset, at + c.stateOffset, static_cast<size_t>(c.bytes));
    return;
  }
  if (!otherCells) {
    gatherIn<short>(shortCells.pointers, shortCells.offsets, at);
    gatherIn<float>(floatCells.pointers, floatCells.offsets, at);
    gatherIn<char>(charCells.pointers, charCells.offsets, at);
    gatherIn<bool>(boolCells.pointers, boolCells.offsets, at);
    return;
  }
  void* const* pointers = valuePointers.data();
  for (const CellRun& run : cellRuns) {
    void* const* p = pointers + run.first;
    switch (run.kind) {
    case CellKind::Short:
      at = copyIn<short>(p, run.count, at);
      break;
    case CellKind::Float:
      at = copyIn<float>(p, run.count, at);
      break;
    case CellKind::Char:
      at = copyIn<char>(p, run.count, at);
      break;
    case CellKind::Bool:
      at = copyIn<bool>(p, run.count, at);
      break;
    case CellKind::Other:
      for (int i = run.first; i < run.first + run.count; i++) {
        BaseStateVariableClass* sv = cellSVs[static_cast<size_t>(i)];
        sv->SetState(const_cast<unsigned char*>(at));
        at += sv->StateSize();
      }
      break;
    }
  }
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
        || t == typeid(StepChosen) || t == typeid(StepWeight)
        || t == typeid(BeginAdversaryDecision) || isPlainValue<short>(t)) {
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
  mappedCellMoves = SharableCellMoves::count;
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
    const size_t slots = (static_cast<size_t>(blockBytes) + sizeof(std::max_align_t) - 1)
                         / sizeof(std::max_align_t);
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
  if (!valueCellsActive && (!valueCellsMatch() || mappedCellMoves != SharableCellMoves::count))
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

double TALVEKModel::calculatePayoff()
{
  double sum = 0.0;
  for (Goal* g : goals)
    if (*g->secondValue > 0)
      sum += g->payoff;
  return sum;
}

void TALVEKModel::prepareScratch(int bytes, int levels)
{
  if (bytes != scratchBytes) {
    scratch.clear();
    scratchBytes = bytes;
  }
  if (static_cast<int>(scratch.size()) < levels)
    scratch.resize(static_cast<size_t>(levels), std::vector<unsigned char>(static_cast<size_t>(bytes)));
}

unsigned char* TALVEKModel::scratchLevel(int level)
{
  // Growing the outer vector moves the inner ones, whose buffers (and so the
  // pointers held by the levels above) stay where they are.
  if (static_cast<int>(scratch.size()) <= level)
    prepareScratch(scratchBytes, level + 1);
  return scratch[static_cast<size_t>(level)].data();
}

void TALVEKModel::recalculateAdversaryDecisionWeights()
{
  recalculateAdversaryDecisionWeights(3);
}

void TALVEKModel::recalculateAdversaryDecisionWeights(int mode)
{
  if (mode == 3)
    decideCached();
  else
    decideBounded(mode);
}

// While a search runs, the state walks skip checking that the map of value
// cells still matches the state-variable list: a search restores the whole
// state after every outcome it tries, and nothing can share or replace a
// state variable meanwhile.
class TALVEKModel::ValueCellScope
{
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

void TALVEKModel::decideCached()
{
  ZILVEX_ASSERT(horizon >= 1, "TALVEKModel", __LINE__);
  ValueCellScope cells(*this);

  const int size = StateSize();
  prepareScratch(size, horizon + 1);
  unsigned char* key = scratchLevel(0);
  CurrentState(key);
  const std::string_view keyBytes(reinterpret_cast<const char*>(key), static_cast<size_t>(size));

  auto hit = cache.find(keyBytes);
  Step* chosen = hit != cache.end() ? getStep(hit->second) : nullptr;
  if (chosen == nullptr) {
    // A miss, or another model's entry naming a row this model lacks.
    chosen = searchFromCurrentState();
    if (chosen == nullptr)
      return;   // no applicable attack step: nothing to choose or remember
    if (hit == cache.end())
      cache.emplace(std::string(keyBytes), chosen->attackStepIndex);
  }

  searchTree.bestNextStep(chosen);
  decisionTree.bestNextStep(chosen);
  *chosen->weightSV->secondValue = 1;
  *beginDecision->secondValue = 1;
}

// Runs under the caller's ValueCellScope.
Step* TALVEKModel::searchFromCurrentState()
{
  prepareMemo();
  searchTree.reset(this);
  // The first level is the continuation search at depth 0: an idle step
  // there has idle depth 0, any other INT_MAX.  Its snapshot goes to level
  // 0's buffer, which holds the key: the same bytes again.
  Step* chosen = nullptr;
  double payoff = 0;
  double cost = 0;
  double detection = 0;
  int idle = -1;
  exploreMemo(horizon, &chosen, &payoff, &cost, &detection, searchTree.current, 0, &idle);
  return chosen;
}

void TALVEKModel::prepareMemo()
{
  const int size = StateSize();
  bool same = memo.stateBytes() == size && memoDetectionWeight == detectionWeight
              && memoPayoffs.size() == goals.size();
  for (size_t g = 0; same && g < goals.size(); g++)
    same = memoPayoffs[g] == goals[g]->payoff;
  size_t at = 0;
  for (const std::vector<Step*>& row : attackSteps) {
    for (Step* s : row) {
      same = same && at < memoSteps.size() && memoSteps[at] == s;
      at++;
    }
    same = same && at < memoSteps.size() && memoSteps[at] == nullptr;   // end of the row
    at++;
  }
  if (same && at == memoSteps.size())
    return;
  memo.clear(size);
  memoDetectionWeight = detectionWeight;
  memoPayoffs.clear();
  for (Goal* g : goals)
    memoPayoffs.push_back(g->payoff);
  memoSteps.clear();
  for (const std::vector<Step*>& row : attackSteps) {
    memoSteps.insert(memoSteps.end(), row.begin(), row.end());
    memoSteps.push_back(nullptr);
  }
}

// The cached decision's search.  A continuation search depends only on the
// state it starts in and the remaining horizon h (the step operations read
// nothing but state-variable values), so each (state, h) pair is solved
// once and its result reused wherever the pair comes up again, in this
// search or a later one of this model; the idle depth is kept relative to
// the depth of the call (LookAheadMemo).  Every value is computed by the
// same operations in the same order as the plain search, so a reused result
// carries the same bits.
//
// The search tree records the subtree of a (state, h) pair only where it is
// solved: at a later occurrence the candidate node of the caller gets no
// children from it, and a pair solved in an earlier decision adds none at
// all.  The first level is always searched and recorded in full, so the
// root's children carry every first step's exact values.
void TALVEKModel::exploreMemo(int h, Step** bestStep, double* bestPayoff, double* bestCost,
                              double* bestDetection, StateLookAheadNode* node, int depth,
                              int* idleDepth)
{
  unsigned char* snapshot = scratchLevel(depth);
  CurrentState(snapshot);
  if (depth > 0) {
    if (const LookAheadMemo::Result* known = memo.find(h, snapshot)) {
      if (known->row >= 0) {
        *idleDepth = LookAheadMemo::absoluteIdle(known->idle, depth);
        *bestStep = attackSteps[static_cast<size_t>(known->row)][0];
        *bestPayoff = known->payoff;
        *bestCost = known->cost;
        *bestDetection = known->detection;
      }
      return;
    }
  }
  double best = -DBL_MAX;
  LookAheadMemo::Result result{-1, *idleDepth, 0, 0, 0};

  for (size_t i = 0; i < attackSteps.size(); i++) {
    const std::vector<Step*>& row = attackSteps[i];
    if (row.empty())
      continue;
    Step* s = row[0];
    if (!s->preconditionsMet())
      continue;
    int idle = isDoNothing(s) ? depth : INT_MAX;
    StateLookAheadNode* child = node->addChild(static_cast<int>(i), 0, node->probability,
                                               node->detection, node->cost, node->payoff);
    double cost = s->getCost();
    double payoff = 0;
    double detection = 0;
    for (Step* o : row) {
      const double p = o->getOutcomeProbability();
      const double d = o->getDetection();
      o->executeEffects();
      if (h == 1) {
        payoff += p * calculatePayoff();
        detection += p * d;
      } else {
        Step* nextStep = nullptr;
        double nextPayoff = 0;
        double nextCost = 0;
        double nextDetection = 0;
        int nextIdle = -1;
        exploreMemo(h - 1, &nextStep, &nextPayoff, &nextCost, &nextDetection, child, depth + 1,
                    &nextIdle);
        payoff += p * nextPayoff;
        cost += p * nextCost;
        idle = std::min(idle, nextIdle);
        detection += p * (1 - (1 - d) * (1 - nextDetection));
      }
      SetState(snapshot);
    }
    const double a = (payoff - cost) - static_cast<double>(detectionWeight) * detection;
    child->searchCost = cost;
    child->searchDetection = detection;
    child->searchPayoff = payoff;
    child->attractiveness = a;
    if (a > best || (std::fabs(a - best) <= kTieTolerance && *idleDepth < idle)) {
      best = a;
      *idleDepth = idle;
      *bestStep = s;
      *bestPayoff = payoff;
      *bestCost = cost;
      *bestDetection = detection;
      result = {static_cast<int>(i), idle, payoff, cost, detection};
    }
  }
  if (depth > 0) {
    result.idle = LookAheadMemo::relativeIdle(result.idle, depth);
    memo.insert(h, snapshot, result);
  }
}

void TALVEKModel::exploreStateSpace(int h, Step** bestStep, double* payoff, double* cost,
                                    double* detection, StateLookAheadNode* node, int depth,
                                    int* idleDepth)
{
  prepareScratch(StateSize(), depth + 1);
  ValueCellScope cells(*this);
  explore(h, bestStep, payoff, cost, detection, node, depth, idleDepth);
}

void TALVEKModel::explore(int h, Step** bestStep, double* bestPayoff, double* bestCost,
                          double* bestDetection, StateLookAheadNode* node, int depth,
                          int* idleDepth)
{
  unsigned char* snapshot = scratchLevel(depth);
  CurrentState(snapshot);
  double best = -DBL_MAX;

  for (size_t i = 0; i < attackSteps.size(); i++) {
    const std::vector<Step*>& row = attackSteps[i];
    if (row.empty())
      continue;
    Step* s = row[0];
    if (!s->preconditionsMet())
      continue;
    int idle = isDoNothing(s) ? depth : INT_MAX;
    StateLookAheadNode* child = node->addChild(static_cast<int>(i), 0, node->probability,
                                               node->detection, node->cost, node->payoff);
    double cost = s->getCost();
    double payoff = 0;
    double detection = 0;
    for (Step* o : row) {
      const double p = o->getOutcomeProbability();
      const double d = o->getDetection();
      o->executeEffects();
      if (h == 1) {
        payoff += p * calculatePayoff();
        detection += p * d;
      } else {
        Step* nextStep = nullptr;
        double nextPayoff = 0;
        double nextCost = 0;
        double nextDetection = 0;
        int nextIdle = -1;
        explore(h - 1, &nextStep, &nextPayoff, &nextCost, &nextDetection, child, depth + 1,
                &nextIdle);
        payoff += p * nextPayoff;
        cost += p * nextCost;
        idle = std::min(idle, nextIdle);
        detection += p * (1 - (1 - d) * (1 - nextDetection));
      }
      SetState(snapshot);
    }
    const double a = (payoff - cost) - static_cast<double>(detectionWeight) * detection;
    child->searchCost = cost;
    child->searchDetection = detection;
    child->searchPayoff = payoff;
    child->attractiveness = a;
    if (a > best || (std::fabs(a - best) <= kTieTolerance && *idleDepth < idle)) {
      best = a;
      *idleDepth = idle;
      *bestStep = s;
      *bestPayoff = payoff;
      *bestCost = cost;
      *bestDetection = detection;
    }
  }
}

// ---------------------------------------------------------------- other decision modes

bool TALVEKModel::isIdleRow(int row)
{
  Step* s = getStep(row);
  return s != nullptr && isDoNothing(s);
}

void TALVEKModel::decideBounded(int mode)
{
  std::vector<unsigned char> entry(static_cast<size_t>(StateSize()));
  CurrentState(entry.data());

  StateLookAheadNode* at = decisionTree.current;
  const bool needed = decisionTree.isEmpty() || at == nullptr
                      || at->state.size() != static_cast<int>(entry.size())
                      || !at->state.equals(entry.data());
  Step* chosen = nullptr;
  if (!needed) {
    SetState(entry.data());
    chosen = decisionTree.bestNextStep();
  } else if (mode == 0 || (horizon == 1 && mode != 3)) {
    ZILVEX_ASSERT(horizon >= 1, "TALVEKModel", __LINE__);
    ValueCellScope cells(*this);
    chosen = searchWithoutCache();
    decisionTree.reset(this);
    CurrentState(decisionTree.current->state.data());
    decisionTree.bestNextStep(chosen);
    SetState(entry.data());
  } else if (mode == 1 || mode == 2) {
    ZILVEX_ASSERT(horizon >= 1, "TALVEKModel", __LINE__);
    ValueCellScope cells(*this);
    const bool fresh = decisionTree.isEmpty();
    if (fresh) {
      decisionTree.reset(this);
      CurrentState(decisionTree.current->state.data());
    } else {
      decisionTree.updateCurrentState(this);
      // A step recorded for the former state must not stand for this one.
      decisionTree.bestNextStep(nullptr);
    }
    if (mode == 1) {
      int idle = INT_MAX;
      if (fresh)
        buildStateTree(decisionTree.current, horizon, &idle);
      else
        traverseStateTree(decisionTree.current, horizon, &idle);
    } else {
      // Bounds found in another state may name steps that do not apply here.
      decisionTree.clearAttractivenessFactors();
      computePathAttractivenessBounds(horizon);
      useBoundsToDecide(horizon);
    }
    SetState(entry.data());
    chosen = decisionTree.bestNextStep();
  } else {
    return;
  }

  if (chosen == nullptr)
    return;   // no applicable attack step: nothing to weight
  *chosen->weightSV->secondValue = 1;
  *beginDecision->secondValue = 1;
}

// The search of the cached decision, run without the cache and without the
// memo: every candidate at every level is searched and recorded, as the
// reference the memoised search must match.
Step* TALVEKModel::searchWithoutCache()
{
  prepareScratch(StateSize(), horizon + 1);
  searchTree.reset(this);
  Step* chosen = nullptr;
  double payoff = 0;
  double cost = 0;
  double detection = 0;
  int idle = -1;
  // The first level is the continuation search at depth 0: an idle step
  // there has idle depth 0, any other INT_MAX, and the best idle depth
  // starts at -1 as the continuation's does.
  explore(horizon, &chosen, &payoff, &cost, &detection, searchTree.current, 0, &idle);
  return chosen;
}

void TALVEKModel::buildStateTree(StateLookAheadNode* node, int h, int* idleDepth)
{
  if (node == nullptr || h < 1)
    return;
  SetState(node->state.data());
  double best = -DBL_MAX;

  for (size_t i = 0; i < attackSteps.size(); i++) {
    const std::vector<Step*>& row = attackSteps[i];
    if (row.empty())
      continue;
    Step* s = row[0];
    if (!s->preconditionsMet())
      continue;
    double cost = s->getCost();
    int idle = isDoNothing(s) ? h : -1;
    double payoff = 0;
    double detection = 0;
    for (size_t j = 0; j < row.size(); j++) {
      Step* o = row[j];
      const double p = o->getOutcomeProbability();
      const double d = o->getDetection();
      o->executeEffects();
      const double v = calculatePayoff();
      // The child records the row's cost as accumulated so far.
      StateLookAheadNode* child =
        node->addChild(static_cast<int>(i), static_cast<int>(j), p, d, cost, v);
      CurrentState(child->state.data());
      if (h == 1) {
        payoff += v * p;
        detection += p * d;
      } else {
        int childIdle = INT_MAX;
        buildStateTree(child, h - 1, &childIdle);
        payoff += child->expectedPayoff * p;
        idle = std::max(idle, childIdle);
        cost += child->expectedCost * p;
        detection += p * (1 - (1 - child->expectedDetection) * (1 - d));
      }
      SetState(node->state.data());
    }
    const double a = (payoff - cost) - static_cast<double>(detectionWeight) * detection;
    if (a > best || (std::fabs(a - best) <= kTieTolerance && *idleDepth > idle)) {
      *idleDepth = idle;
      node->bestStep = s;
      node->expectedCost = cost;
      node->expectedDetection = detection;
      node->expectedPayoff = payoff;
      best = a;
    }
  }
}

void TALVEKModel::evaluateChildren(StateLookAheadNode::Children::iterator first,
                                   StateLookAheadNode::Children::iterator last, int h,
                                   double* costOut, double* detectionOut, double* payoffOut,
                                   int* idleOut)
{
  const int k = (*first)->stepIndex;
  double cost = (*first)->cost;
  int idle = isIdleRow(k) ? h : -1;
  double payoff = 0;
  double detection = 0;
  for (auto it = first; it != last; ++it) {
    StateLookAheadNode* m = *it;
    if (h == 1) {
      payoff += m->probability * m->payoff;
      detection += m->probability * m->detection;
    } else {
      int childIdle = INT_MAX;
      traverseStateTree(m, h - 1, &childIdle);
      payoff += m->expectedPayoff * m->probability;
      detection += m->probability * (1 - (1 - m->expectedDetection) * (1 - m->detection));
      cost += m->expectedCost * m->probability;
      idle = std::max(idle, childIdle);
    }
  }
  *costOut = cost;
  *detectionOut = detection;
  *payoffOut = payoff;
  *idleOut = idle;
}

namespace {

// End of the run of children that share the attack-step index of `first`.
StateLookAheadNode::Children::iterator runEnd(StateLookAheadNode::Children::iterator first,
                                              StateLookAheadNode::Children::iterator end)
{
  const int k = (*first)->stepIndex;
  auto it = first;
  while (it != end && (*it)->stepIndex == k)
    ++it;
  return it;
}

}  // namespace

void TALVEKModel::traverseStateTree(StateLookAheadNode* node, int h, int* idleDepth)
{
  if (node == nullptr || h < 1)
    return;
  if (node->children.empty()) {
    buildStateTree(node, h, idleDepth);
    return;
  }
  double best = -DBL_MAX;
  const auto end = node->children.end();
  for (auto first = node->children.begin(); first != end;) {
    const auto last = runEnd(first, end);
    const int k = (*first)->stepIndex;
    double cost = 0;
    double detection = 0;
    double payoff = 0;
    int idle = 0;
    evaluateChildren(first, last, h, &cost, &detection, &payoff, &idle);
    const double a = (payoff - cost) - static_cast<double>(detectionWeight) * detection;
    if (a > best || (std::fabs(a - best) <= kTieTolerance && *idleDepth > idle)) {
      *idleDepth = idle;
      node->bestStep = getStep(k);
      node->expectedCost = cost;
      node->expectedDetection = detection;
      node->expectedPayoff = payoff;
      best = a;
    }
    first = last;
  }
}

void TALVEKModel::buildStateTreeNoAttractCalc(StateLookAheadNode* node, int h)
{
  if (node == nullptr || h < 1)
    return;
  SetState(node->state.data());
  for (size_t i = 0; i < attackSteps.size(); i++) {
    const std::vector<Step*>& row = attackSteps[i];
    if (row.empty())
      continue;
    Step* s = row[0];
    if (!s->preconditionsMet())
      continue;
    const double c = s->getCost();
    for (size_t j = 0; j < row.size(); j++) {
      Step* o = row[j];
      const double p = o->getOutcomeProbability();
      const double d = o->getDetection();
      o->executeEffects();
      const double v = calculatePayoff();
      StateLookAheadNode* child =
        decisionTree.appendTo(node, static_cast<int>(i), static_cast<int>(j), p, d, c, v, this);
      CurrentState(child->state.data());
      if (h != 1)
        buildStateTreeNoAttractCalc(child, h - 1);
      SetState(node->state.data());
    }
  }
}

void TALVEKModel::computeBounds(StateLookAheadNode* node, int h, int step)
{
  if (node == nullptr || h < 0)
    return;
  if (h != 0) {
    if (node->children.empty())
      buildStateTreeNoAttractCalc(node, h);
    for (StateLookAheadNode* child : node->children)
      computeBounds(child, h - 1, step);
    return;
  }
  const double x =
    (node->payoff - node->pathCost) - static_cast<double>(detectionWeight) * node->pathDetection;
  auto upper = decisionTree.upperBounds.try_emplace(step, x);
  if (!upper.second && x > upper.first->second)
    upper.first->second = x;
  auto lower = decisionTree.lowerBounds.try_emplace(step, x);
  if (!lower.second && x < lower.first->second)
    lower.first->second = x;
}

void TALVEKModel::computePathAttractivenessBounds(int h)
{
  StateLookAheadNode* at = decisionTree.current;
  if (at == nullptr)
    return;
  if (at->children.empty())
    buildStateTreeNoAttractCalc(at, h);
  // The children are ordered by attack-step index, so this visits the
  // indices in ascending order.
  for (StateLookAheadNode* child : at->children)
    computeBounds(child, h - 1, child->stepIndex);
}

void TALVEKModel::useBoundsToDecide(int h)
{
  const std::map<int, double>& lower = decisionTree.lowerBounds;
  const std::map<int, double>& upper = decisionTree.upperBounds;
  if (lower.empty())
    return;   // nothing applicable below the current node: no choice to record

  int bestKey = lower.begin()->first;
  double bestLower = lower.begin()->second;
  for (const auto& [k, bound] : lower) {
    if (bound > bestLower) {
      bestKey = k;
      bestLower = bound;
    }
  }

  std::set<int> candidates;
  for (const auto& [k, bound] : upper)
    if (bound >= bestLower)
      candidates.insert(k);
  if (candidates.empty()) {
    decisionTree.bestNextStep(getStep(bestKey));
    return;
  }
  candidates.insert(bestKey);

  double best = -DBL_MAX;
  int bestIdle = INT_MAX;
  StateLookAheadNode* at = decisionTree.current;
  for (int k : candidates) {
    if (at == nullptr)
      break;
    const auto end = at->children.end();
    auto first = at->children.begin();
    while (first != end && (*first)->stepIndex != k)
      ++first;
    if (first == end)
      continue;   // no children with this index: nothing to evaluate
    double cost = 0;
    double detection = 0;
    double payoff = 0;
    int idle = 0;
    evaluateChildren(first, runEnd(first, end), h, &cost, &detection, &payoff, &idle);
    const double a = (payoff - cost) - static_cast<double>(detectionWeight) * detection;
    if (a > best || (std::fabs(a - best) <= kTieTolerance && bestIdle > idle)) {
      best = a;
      bestKey = k;
      bestIdle = idle;
    }
  }
  decisionTree.bestNextStep(getStep(bestKey));
}
