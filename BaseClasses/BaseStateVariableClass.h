#ifndef ZILVEX_BASECLASSES_BASESTATEVARIABLECLASS_H
#define ZILVEX_BASECLASSES_BASESTATEVARIABLECLASS_H

// Abstract base of every state variable: a name and the two lists that tie
// the state to the actions (those whose firing changes it, those whose
// enabling depends on it), the leaf protocol of composite state variables
// and the flags of sharing.

#include <iostream>

#include "BaseClasses/List.h"

class BaseActionClass;

class BaseStateVariableClass {
public:
  char* name;
  char* prefix;
  bool stored;
  bool functionallyShared;
  int sharingCount;
  List<BaseActionClass>* affectingActions;
  List<BaseActionClass>* enabledActions;
  bool shared;

  // Grows by one at every event that may free or move a state variable's
  // value cell: the end of any state variable (another may then be made at
  // its address), a join of sharing groups, a move of a cell into storage
  // of the caller.  Code that keeps cell addresses looks them up again when
  // it has changed.  Never reset.
  static inline unsigned long cellChanges = 0;

  BaseStateVariableClass();
  BaseStateVariableClass(const char* name, const char* prefix);
  virtual ~BaseStateVariableClass();

  BaseStateVariableClass(const BaseStateVariableClass&) = delete;
  BaseStateVariableClass& operator=(const BaseStateVariableClass&) = delete;

  void SetName(const char* text);
  void SetPrefix(const char* text);

  bool getShared() const { return shared; }
  void setShared(bool b) { shared = b; }
  bool getStored() const { return stored; }
  void setStored(bool b) { stored = b; }
  bool getFunctionallyShared() const { return functionallyShared; }
  void setFunctionallyShared(bool b) { functionallyShared = b; }
  int getSharingCount() const { return sharingCount; }

  List<BaseActionClass>* getAffectingActions() const { return affectingActions; }
  List<BaseActionClass>* getEnabledActions() const { return enabledActions; }
  void setAffectingActions(List<BaseActionClass>* list) { affectingActions = list; }
  void setEnabledActions(List<BaseActionClass>* list) { enabledActions = list; }

  void copyAffectingActions(List<BaseActionClass>* list);
  void copyEnabledActions(List<BaseActionClass>* list);

  int getNumAffectingActions() const;
  int getNumEnabledActions() const;
  BaseActionClass* getAffectingAction(int i) const;
  BaseActionClass* getEnabledAction(int i) const;

  void printAffectingActions();
  void printEnabledActions();

  virtual int StateSize() = 0;
  virtual void SetState(void* buffer) = 0;
  virtual void CurrentState(void* buffer) = 0;
  virtual void printState(std::ostream* out);
  virtual void printState();
  virtual void printStateVal(std::ostream* out);
  virtual void share(BaseStateVariableClass* other) = 0;
  virtual void appendAffectingAction(BaseActionClass* a);
  virtual void removeAffectingAction(BaseActionClass* a);
  virtual void replaceAffectingAction(BaseActionClass* oldAction, BaseActionClass* newAction);
  virtual void addSelfAsEnablingSVToAction(BaseActionClass* a);
  virtual void addSelfAsAffectedSVToAction(BaseActionClass* a);
  virtual void removeSelfFromEnablingSVOfAction(BaseActionClass* a);
  virtual void removeSelfFromAffectedSVOfAction(BaseActionClass* a);
  virtual List<BaseStateVariableClass>* getLeafNodes();
  virtual int getNumLeafNodes();
  virtual bool isLeafNode();
  virtual void appendEnabledAction(BaseActionClass* a);
  virtual void removeEnabledAction(BaseActionClass* a);
  virtual void replaceEnabledAction(BaseActionClass* oldAction, BaseActionClass* newAction);

protected:
  // Every action in this variable's two lists that names oldSV (as an
  // affected or enabling state variable) names newSV instead.
  void redirectActions(BaseStateVariableClass* oldSV, BaseStateVariableClass* newSV);
};

#endif  // ZILVEX_BASECLASSES_BASESTATEVARIABLECLASS_H
