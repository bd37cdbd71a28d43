/*
 * Declares the model interface. Concrete models must list their submodels, actions, groups and
 * state variables, and must copy, restore, size and compare state buffers. Every other operation
 * has a default. The arrays and counts are public and filled by subclasses.
 */
#ifndef ZILVEX_BASECLASSES_BASEMODELCLASS_H
#define ZILVEX_BASECLASSES_BASEMODELCLASS_H

// Abstract base of every model: name, id, counts and arrays of its state
// variables, actions and groups, and the operations the simulator and the
// traces use on any model.

#include <forward_list>
#include <iostream>

#include "BaseClasses/List.h"
#include "BaseClasses/State.h"

class BaseActionClass;
class BaseGroupClass;
class BaseStateVariableClass;

class BaseModelClass {
public:
  // getNumStateVariables returns this count, which is 0 until a subclass sets it.
  int NumStateVariables;
  int NumSharedStateVariables;
  int NumActions;
  int NumGroups;
  // Owned by the model and null until DefineName.
  char* name;
  // Null after construction. The base class neither allocates nor frees these arrays.
  BaseActionClass** actions;
  BaseGroupClass** groups;
  // modelId comes from a counter starting at 1. parentId equals it until SetParentId.
  int modelId;
  int parentId;

  // Time of the most recent firing (written by the reward model).
  static double LastActionTime;

  BaseModelClass();
  virtual ~BaseModelClass();

  BaseModelClass(const BaseModelClass&) = delete;
  BaseModelClass& operator=(const BaseModelClass&) = delete;

  void DefineName(const char* text);
  void SetParentId(int id);

  virtual int getNumStateVariables();
  virtual void listModels(const char* name, List<BaseModelClass>* list) = 0;
  // CurrentState writes the model's state into the caller's buffer, and SetState reads it back.
  virtual void CurrentState(void* buffer) = 0;
  virtual void listActions(List<BaseActionClass>* list) = 0;
  virtual void listGroups(List<BaseGroupClass>* list) = 0;
  virtual void SetState(void* buffer) = 0;
  virtual int StateSize() = 0;
  virtual int CompareState(void* a, void* b) = 0;
  virtual void listActions(const char* name, List<BaseActionClass>* list) = 0;
  virtual void listSVs(const char* modelName, const char* svName, List<BaseStateVariableClass>* svs,
                       List<BaseModelClass>* models) = 0;
  virtual void printState(std::ostream* out);
  virtual void printState();
  virtual BaseStateVariableClass** GetLocalStateVariables(std::ostream* out);
  virtual BaseStateVariableClass** GetSharedStateVariables();
  virtual BaseStateVariableClass* getMainSharedVariable(BaseStateVariableClass* sv);
  virtual List<BaseStateVariableClass>* getListOfSharedVariables(BaseStateVariableClass* sv);
  // Links both sides of an arc, as the .cpp shows.
  virtual void AddAffectArc(BaseStateVariableClass* sv, BaseActionClass* a);
  virtual void AddEnableArc(BaseStateVariableClass* sv, BaseActionClass* a);
  // In the base class these assert, so any model asked them must override them.
  virtual int GetModelType();
  virtual int GetNumberOfChildren();
  virtual BaseModelClass* GetChild(int i);
  virtual void GetLocalActions(std::forward_list<BaseActionClass*>& out);
  virtual void GetGlobalActions(std::forward_list<BaseActionClass*>& out);
  virtual bool HasLocalState();
  virtual void GetLocalState(State* s);
  virtual void SetLocalState(State const* s);
  virtual void ConstructLocalState(State*& s);
  virtual void DestructLocalState(State* s);
};

#endif  // ZILVEX_BASECLASSES_BASEMODELCLASS_H
