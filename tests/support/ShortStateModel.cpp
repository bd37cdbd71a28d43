/*
 * A test model whose state is a list of short state variables and whose actions are
 * ScriptedActions. AddSV, AddAction and AddGroup build it, then Finish copies the leaves and
 * groups into the base class arrays. CurrentState, SetState, StateSize and CompareState all lay
 * the state out as one short per variable, in AddSV order. The model deletes its variables, its
 * leaf actions, the groups added as owned, and its arrays.
 */
#include "tests/support/ShortStateModel.h"

#include <cstring>

ShortStateModel::ShortStateModel(const char* modelName)
{
  DefineName(modelName);
}

ShortStateModel::~ShortStateModel()
{
  for (ScriptedAction* a : leaves)
    delete a;
  for (BaseGroupClass* g : ownedGroups)
    delete g;
  for (SharableSV<short>* sv : svs)
    delete sv;
  delete[] actions;
  delete[] groups;
}

SharableSV<short>* ShortStateModel::AddSV(const char* svName, short initial)
{
  return AddSV(svName, nullptr, initial);
}

// Each variable goes into svs, for ownership and state order, and into svTable for
// GetLocalStateVariables; NumStateVariables follows the count.
SharableSV<short>* ShortStateModel::AddSV(const char* svName, const char* prefix, short initial)
{
  SharableSV<short>* sv = new SharableSV<short>();
  sv->SetName(svName);
  if (prefix != nullptr)
    sv->SetPrefix(prefix);
  *sv->sharedValue = initial;
  svs.push_back(sv);
  svTable.push_back(sv);
  NumStateVariables = static_cast<int>(svs.size());
  return sv;
}

double ShortStateModel::ValueOf(const std::string& svName) const
{
  for (const SharableSV<short>* sv : svs) {
    // An unknown name gives 0.0, the same as a variable that holds 0.
    if (svName == sv->name)
      return static_cast<double>(*sv->sharedValue);
  }
  return 0.0;
}

ScriptedAction* ShortStateModel::AddAction(const char* actionName, int group)
{
  ScriptedAction* action = new ScriptedAction(actionName, group);
  action->model = this;
  leaves.push_back(action);
  return action;
}

ScriptedAction* ShortStateModel::AddAction(const char* actionName)
{
  // The group index is the number of groups so far, which is the index AddGroup then gives the
  // action; with two groups it gets 2.
  ScriptedAction* action = AddAction(actionName, static_cast<int>(groupList.size()));
  // The action is not owned as a group because it is already in leaves, which the destructor
  // deletes.
  AddGroup(action, false);
  return action;
}

void ShortStateModel::AddGroup(BaseGroupClass* group, bool owned)
{
  group->model = this;
  groupList.push_back(group);
  if (owned)
    ownedGroups.push_back(group);
}

void ShortStateModel::Finish()
{
  // Finish can run again after more additions; it frees the previous arrays first.
  delete[] actions;
  delete[] groups;
  NumActions = static_cast<int>(leaves.size());
  actions = new BaseActionClass*[leaves.size() + 1];
  for (size_t i = 0; i < leaves.size(); ++i)
    actions[i] = leaves[i];
  NumGroups = static_cast<int>(groupList.size());
  groups = new BaseGroupClass*[groupList.size() + 1];
  for (size_t i = 0; i < groupList.size(); ++i)
    groups[i] = groupList[i];
}

void ShortStateModel::listModels(const char* modelName, List<BaseModelClass>* list)
{
  // Only this model's own name matches; there are no submodels to search.
  if (std::strcmp(modelName, name) == 0)
    list->append(this);
}

void ShortStateModel::CurrentState(void* buffer)
{
  short* out = static_cast<short*>(buffer);
  // The buffer holds StateSize bytes, with the i-th short for the i-th variable in AddSV order.
  for (size_t i = 0; i < svs.size(); ++i)
    out[i] = *svs[i]->sharedValue;
}

void ShortStateModel::SetState(void* buffer)
{
  const short* in = static_cast<const short*>(buffer);
  for (size_t i = 0; i < svs.size(); ++i)
    *svs[i]->sharedValue = in[i];
}

int ShortStateModel::StateSize()
{
  // Three variables with 2-byte shorts give 6 bytes.
  return static_cast<int>(svs.size() * sizeof(short));
}

int ShortStateModel::CompareState(void* a, void* b)
{
  // This returns 1 when the two states are equal and 0 otherwise, not memcmp's ordering.
  return std::memcmp(a, b, static_cast<size_t>(StateSize())) == 0;
}

void ShortStateModel::listActions(List<BaseActionClass>* list)
{
  for (ScriptedAction* a : leaves)
    list->append(a);
}

void ShortStateModel::listGroups(List<BaseGroupClass>* list)
{
  for (BaseGroupClass* g : groupList)
    list->append(g);
}

// Action names are unique within a model: the first match is the action.
void ShortStateModel::listActions(const char* actionName, List<BaseActionClass>* list)
{
  for (ScriptedAction* a : leaves) {
    if (std::strcmp(a->name, actionName) == 0) {
      list->append(a);
      return;
    }
  }
}

void ShortStateModel::listSVs(const char* modelName, const char* svName,
                              List<BaseStateVariableClass>* found, List<BaseModelClass>* models)
{
  // Other model names append nothing; `found` and `models` grow in step, so their entries pair up.
  if (std::strcmp(modelName, name) != 0)
    return;
  for (SharableSV<short>* sv : svs) {
    if (std::strcmp(sv->name, svName) == 0) {
      found->append(sv);
      models->append(this);
    }
  }
}

void ShortStateModel::printState(std::ostream* out)
{
  for (SharableSV<short>* sv : svs)
    sv->printState(out);
}

BaseStateVariableClass** ShortStateModel::GetLocalStateVariables(std::ostream*)
{
  // Returns nullptr when offerLocalState is off or the model has no variables.
  return offerLocalState && !svTable.empty() ? svTable.data() : nullptr;
}
