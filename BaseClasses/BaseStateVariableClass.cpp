/*
 * Implements a state variable with an owned name and prefix and two action lists: the actions that
 * affect it and the actions it enables. The constructor creates both lists and sets stored; the
 * destructor frees them only while stored is true. redirectActions rewrites the actions' own lists
 * when one variable replaces another. The base variable is a leaf, so actions store it directly.
 */
#include "BaseClasses/BaseStateVariableClass.h"

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/CopyText.h"

// Default name "default" and an empty prefix.
BaseStateVariableClass::BaseStateVariableClass() : BaseStateVariableClass("default", "") {}

BaseStateVariableClass::BaseStateVariableClass(const char* text, const char* prefixText)
  : name(copyText(text)), prefix(copyText(prefixText)), stored(true), functionallyShared(false),
    sharingCount(0), affectingActions(new List<BaseActionClass>()),
    enabledActions(new List<BaseActionClass>()), shared(false)
{
}

BaseStateVariableClass::~BaseStateVariableClass()
{
  cellChanges++;
  delete[] name;
  delete[] prefix;
  // A member of a sharing group only borrows the root's lists.
  if (stored) {
    delete affectingActions;
    delete enabledActions;
  }
}

void BaseStateVariableClass::SetName(const char* text)
{
  // Copying before freeing keeps a call with the variable's own name working.
  char* copy = copyText(text);
  delete[] name;
  name = copy;
}

void BaseStateVariableClass::SetPrefix(const char* text)
{
  char* copy = copyText(text);
  delete[] prefix;
  prefix = copy;
}

// Appends after the existing entries without clearing them first.
void BaseStateVariableClass::copyAffectingActions(List<BaseActionClass>* list)
{
  for (int i = 0; i < list->getNumItems(); i++)
    affectingActions->append(list->getItem(i));
}

void BaseStateVariableClass::copyEnabledActions(List<BaseActionClass>* list)
{
  for (int i = 0; i < list->getNumItems(); i++)
    enabledActions->append(list->getItem(i));
}

int BaseStateVariableClass::getNumAffectingActions() const
{
  return affectingActions->getNumItems();
}

int BaseStateVariableClass::getNumEnabledActions() const
{
  return enabledActions->getNumItems();
}

BaseActionClass* BaseStateVariableClass::getAffectingAction(int i) const
{
  // An out-of-range index prints a message and returns null, so callers must check the result.
  if (i < 0 || i >= affectingActions->getNumItems()) {
    std::cerr << "!! BaseStateVariableClass::getAffectingAction(int): "
              << " AffectingAction index out of bounds" << std::endl;
    return nullptr;
  }
  return affectingActions->getItem(i);
}

BaseActionClass* BaseStateVariableClass::getEnabledAction(int i) const
{
  if (i < 0 || i >= enabledActions->getNumItems()) {
    std::cerr << "!! BaseStateVariableClass::getEnabledAction(int): "
              << " EnabledAction index out of bounds" << std::endl;
    return nullptr;
  }
  return enabledActions->getItem(i);
}

// Rewrites oldSV to newSV in every linked action's list. This variable's own lists stay unchanged.
void BaseStateVariableClass::redirectActions(BaseStateVariableClass* oldSV,
                                             BaseStateVariableClass* newSV)
{
  for (int i = 0; i < affectingActions->getNumItems(); i++)
    affectingActions->getItem(i)->affectedSVs.replaceItem(oldSV, newSV);
  for (int i = 0; i < enabledActions->getNumItems(); i++)
    enabledActions->getItem(i)->enablingSVs.replaceItem(oldSV, newSV);
}

void BaseStateVariableClass::printAffectingActions()
{
  std::cout << "Affecting actions for " << name << ":" << std::endl;
  affectingActions->printList();
}

void BaseStateVariableClass::printEnabledActions()
{
  std::cout << "Enabled actions for " << name << ":" << std::endl;
  enabledActions->printList();
}

void BaseStateVariableClass::printState(std::ostream*) {}

void BaseStateVariableClass::printState()
{
  printState(&std::cout);
}

void BaseStateVariableClass::printStateVal(std::ostream*) {}

void BaseStateVariableClass::appendAffectingAction(BaseActionClass* a)
{
  affectingActions->append(a);
}

void BaseStateVariableClass::removeAffectingAction(BaseActionClass* a)
{
  affectingActions->remove(a);
}

void BaseStateVariableClass::replaceAffectingAction(BaseActionClass* oldAction,
                                                    BaseActionClass* newAction)
{
  affectingActions->replaceItem(oldAction, newAction);
}

// The action calls here for a non-leaf variable and gets called back with this variable.
void BaseStateVariableClass::addSelfAsEnablingSVToAction(BaseActionClass* a)
{
  a->addEnablingSV(this);
}

void BaseStateVariableClass::addSelfAsAffectedSVToAction(BaseActionClass* a)
{
  a->addAffectedSV(this);
}

void BaseStateVariableClass::removeSelfFromEnablingSVOfAction(BaseActionClass* a)
{
  a->removeEnablingSV(this);
}

void BaseStateVariableClass::removeSelfFromAffectedSVOfAction(BaseActionClass* a)
{
  a->removeAffectedSV(this);
}

List<BaseStateVariableClass>* BaseStateVariableClass::getLeafNodes()
{
  // The caller owns the returned list. A leaf yields a list holding only itself.
  List<BaseStateVariableClass>* leaves = new List<BaseStateVariableClass>(10);
  leaves->append(this);
  return leaves;
}

int BaseStateVariableClass::getNumLeafNodes()
{
  return 1;
}

bool BaseStateVariableClass::isLeafNode()
{
  return true;
}

void BaseStateVariableClass::appendEnabledAction(BaseActionClass* a)
{
  enabledActions->append(a);
}

void BaseStateVariableClass::removeEnabledAction(BaseActionClass* a)
{
  enabledActions->remove(a);
}

void BaseStateVariableClass::replaceEnabledAction(BaseActionClass* oldAction,
                                                  BaseActionClass* newAction)
{
  enabledActions->replaceItem(oldAction, newAction);
}
