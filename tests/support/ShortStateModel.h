#ifndef ZILVEX_TESTS_SUPPORT_SHORTSTATEMODEL_H
#define ZILVEX_TESTS_SUPPORT_SHORTSTATEMODEL_H

// An atomic model for tests, built from a description: short state
// variables (the state is their values in order), scripted leaf actions and
// groups.  It owns its state variables, its leaf actions and the groups it
// is given as owned.

#include <iostream>
#include <string>
#include <vector>

#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/state/SharableSV.h"
#include "tests/support/ScriptedAction.h"

class ShortStateModel : public BaseModelClass {
public:
  explicit ShortStateModel(const char* name);
  ~ShortStateModel() override;

  SharableSV<short>* AddSV(const char* svName, short initial);
  SharableSV<short>* AddSV(const char* svName, const char* prefix, short initial);
  short& Value(int i) { return *svs[static_cast<size_t>(i)]->sharedValue; }
  // The value of the state variable named `svName`; 0 when there is none.
  double ValueOf(const std::string& svName) const;
  // A leaf action of the group at position `group` of the group array (the
  // caller adds that group).
  ScriptedAction* AddAction(const char* actionName, int group);
  // A leaf action that is a group of itself, added as the next group.
  ScriptedAction* AddAction(const char* actionName);
  // Appends a group to the group array (not owned when `owned` is false).
  void AddGroup(BaseGroupClass* group, bool owned);
  void Finish();  // fills the action and group arrays

  void listModels(const char* modelName, List<BaseModelClass>* list) override;
  void CurrentState(void* buffer) override;
  void listActions(List<BaseActionClass>* list) override;
  void listGroups(List<BaseGroupClass>* list) override;
  void SetState(void* buffer) override;
  int StateSize() override;
  int CompareState(void* a, void* b) override;
  void listActions(const char* actionName, List<BaseActionClass>* list) override;
  void listSVs(const char* modelName, const char* svName, List<BaseStateVariableClass>* found,
               List<BaseModelClass>* models) override;
  void printState(std::ostream* out) override;
  using BaseModelClass::printState;
  // What the traces ask of an atomic model.
  int GetModelType() override { return 1; }
  int GetNumberOfChildren() override { return 0; }
  BaseModelClass* GetChild(int) override { return nullptr; }
  // The state variables, or null when there are none or offerLocalState is off.
  BaseStateVariableClass** GetLocalStateVariables(std::ostream* out) override;

  bool offerLocalState = true;
  std::vector<SharableSV<short>*> svs;
  std::vector<BaseStateVariableClass*> svTable;  // svs, as the traces want them
  std::vector<ScriptedAction*> leaves;
  std::vector<BaseGroupClass*> groupList;
  std::vector<BaseGroupClass*> ownedGroups;
};

#endif  // ZILVEX_TESTS_SUPPORT_SHORTSTATEMODEL_H
