/*
 * Provides the model base: zeroed counts, sequential model ids and an owned name. Its arc helpers
 * link a state variable and an action in both directions. Optional queries get empty defaults that
 * return null or print nothing. Queries that a concrete model must answer assert instead.
 */
#include "BaseClasses/BaseModelClass.h"

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/CopyText.h"
#include "BaseClasses/ZilvexAssert.h"

double BaseModelClass::LastActionTime = 0.0;

BaseModelClass::BaseModelClass()
  : NumStateVariables(0), NumSharedStateVariables(0), NumActions(0), NumGroups(0), name(nullptr),
    actions(nullptr), groups(nullptr)
{
  // Function-local counter, so the first model gets id 1. parentId starts equal to the model's own
  // id until SetParentId changes it.
  static int globalModelId = 0;
  globalModelId++;
  modelId = globalModelId;
  parentId = globalModelId;
}

BaseModelClass::~BaseModelClass()
{
  delete[] name;
}

void BaseModelClass::DefineName(const char* text)
{
  // Copying before freeing keeps a call with the model's own name working.
  char* copy = copyText(text);
  delete[] name;
  name = copy;
}

void BaseModelClass::SetParentId(int id)
{
  parentId = id;
}

int BaseModelClass::getNumStateVariables()
{
  return NumStateVariables;
}

// The base model prints nothing.
void BaseModelClass::printState(std::ostream*) {}

void BaseModelClass::printState()
{
  printState(&std::cout);
}

BaseStateVariableClass** BaseModelClass::GetLocalStateVariables(std::ostream*)
{
  return nullptr;
}

BaseStateVariableClass** BaseModelClass::GetSharedStateVariables()
{
  return nullptr;
}

BaseStateVariableClass* BaseModelClass::getMainSharedVariable(BaseStateVariableClass*)
{
  return nullptr;
}

List<BaseStateVariableClass>* BaseModelClass::getListOfSharedVariables(BaseStateVariableClass*)
{
  return nullptr;
}

void BaseModelClass::AddAffectArc(BaseStateVariableClass* sv, BaseActionClass* a)
{
  // Both directions are recorded: the action in the variable's list, and the variable in the
  // action's list. The action's side goes through addAffectedSV, which handles non-leaf variables.
  sv->appendAffectingAction(a);
  a->addAffectedSV(sv);
}

void BaseModelClass::AddEnableArc(BaseStateVariableClass* sv, BaseActionClass* a)
{
  sv->appendEnabledAction(a);
  a->addEnablingSV(sv);
}

// A model asked these questions must answer them itself.
int BaseModelClass::GetModelType()
{
  // The return is reached only if the assertion does not end the run.
  ZILVEX_ASSERT(false, "BaseModelClass", 98);
  return 0;
}

int BaseModelClass::GetNumberOfChildren()
{
  ZILVEX_ASSERT(false, "BaseModelClass", 103);
  return 0;
}

BaseModelClass* BaseModelClass::GetChild(int)
{
  ZILVEX_ASSERT(false, "BaseModelClass", 108);
  return nullptr;
}

void BaseModelClass::GetLocalActions(std::forward_list<BaseActionClass*>&)
{
  ZILVEX_ASSERT(false, "BaseModelClass", 114);
}

void BaseModelClass::GetGlobalActions(std::forward_list<BaseActionClass*>&)
{
  ZILVEX_ASSERT(false, "BaseModelClass", 118);
}

bool BaseModelClass::HasLocalState()
{
  ZILVEX_ASSERT(false, "BaseModelClass", 122);
  return false;
}

void BaseModelClass::GetLocalState(State*)
{
  ZILVEX_ASSERT(false, "BaseModelClass", 127);
}

void BaseModelClass::SetLocalState(State const*)
{
  ZILVEX_ASSERT(false, "BaseModelClass", 131);
}

void BaseModelClass::ConstructLocalState(State*&)
{
  ZILVEX_ASSERT(false, "BaseModelClass", 135);
}

void BaseModelClass::DestructLocalState(State*)
{
  ZILVEX_ASSERT(false, "BaseModelClass", 139);
}
