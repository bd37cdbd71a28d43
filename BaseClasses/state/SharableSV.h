#ifndef ZILVEX_BASECLASSES_STATE_SHARABLESV_H
#define ZILVEX_BASECLASSES_STATE_SHARABLESV_H

// A state variable holding one value of type T (bool, char, short, float) in
// a separate cell, so that several state variables can be joined into one
// sharing group with a single value: every pointer registered with any
// member is redirected to the group's cell, and the members share one pair
// of action lists.
//
// The group's root (stored true, root == this) owns the cell, the lists and
// the whole registration chain.  Every member's `root` names the final root
// (a join re-points them all), so a member reaches its root in one step.

#include <cstring>
#include <ostream>
#include <type_traits>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/ZilvexAssert.h"

template <class T>
class SharableSV : public BaseStateVariableClass {
public:
  class Registration {
  public:
    T** where;  // a pointer that must follow the group's cell
    SharableSV<T>* owner;  // whose sharedValue `where` is; null for Register
    Registration* nextRegistration;

    Registration(T** w, SharableSV<T>* o, Registration* n) : where(w), owner(o), nextRegistration(n)
    {
    }
    SharableSV<T>* getOwner() const { return owner; }
    Registration* getNext() const { return nextRegistration; }
  };

  T* sharedValue;
  Registration* registrations;  // head of the chain; empty on a joined member
  SharableSV<T>* root;
  bool ownsCell;  // false once the cell lives in storage of the caller of moveCell

  SharableSV()
    : BaseStateVariableClass(), sharedValue(new T()), registrations(nullptr), root(this),
      ownsCell(true)
  {
    Registration* NextElement = new Registration(&sharedValue, this, nullptr);
    ZILVEX_ASSERT(NextElement->getOwner(), "state/SharableSV", 555);
    registrations = NextElement;
    sharingCount++;
  }

  ~SharableSV() override
  {
    if (stored && ownsCell)
      delete sharedValue;
    Registration* r = registrations;
    while (r != nullptr) {
      Registration* next = r->nextRegistration;
      delete r;
      r = next;
    }
    registrations = nullptr;
  }

  Registration* getHead() const { return registrations; }
  SharableSV<T>* getRoot() const { return root; }

  // Points *p at the value cell and keeps it there through later sharing.
  // The record goes to the group's root, which holds every registration of
  // the group, so that a pointer registered with a joined member is also
  // redirected by later joins.  p must stay valid as long as this variable
  // lives: every later join and moveCell writes through it.
  void Register(T** p)
  {
    *p = sharedValue;
    root->sharingCount++;
    root->registrations = new Registration(p, nullptr, root->registrations);
  }

  // Moves the value into `cell`, which the caller keeps alive as long as
  // this variable and its registered pointers, and points every registered
  // pointer there.  Only for a root that shares its cell with no other
  // variable.
  void moveCell(T* cell)
  {
    std::memcpy(cell, sharedValue, sizeof(T));
    if (ownsCell)
      delete sharedValue;
    ownsCell = false;
    for (Registration* r = registrations; r != nullptr; r = r->nextRegistration)
      *r->where = cell;
    cellChanges++;
  }

  // Whether this variable is a root whose cell no other variable shares.
  bool hasLoneCell() const
  {
    if (!stored || root != this)
      return false;
    for (const Registration* r = registrations; r != nullptr; r = r->nextRegistration)
      if (r->owner != nullptr && r->owner != this)
        return false;
    return true;
  }

  int StateSize() override { return static_cast<int>(sizeof(T)); }
  // The flat state buffer packs values of mixed sizes, so a value may sit
  // at any address: copy bytes rather than dereference.
  void SetState(void* buffer) override { std::memcpy(sharedValue, buffer, sizeof(T)); }
  void CurrentState(void* buffer) override { std::memcpy(buffer, sharedValue, sizeof(T)); }

  void printState(std::ostream* out) override
  {
    *out << name << " = ";
    writeValue(out);
    *out << std::endl;
  }
  using BaseStateVariableClass::printState;

  void printStateVal(std::ostream* out) override { writeValue(out); }

  void share(BaseStateVariableClass* other) override
  {
    SharableSV<T>* otherSV = dynamic_cast<SharableSV<T>*>(other);
    ZILVEX_ASSERT(otherSV, "state/SharableSV", 286);
    // Already one group (itself included): joining would free the live cell.
    if (otherSV->root == root)
      return;

    if (stored && otherSV->stored) {
      shared = true;
      *sharedValue = *otherSV->sharedValue;
      join(otherSV, this);
    } else if (stored) {
      join(this, otherSV->root);
    } else if (otherSV->stored) {
      join(otherSV, root);
    } else {
      SharableSV<T>* R2 = root;
      SharableSV<T>* R1 = otherSV->root;
      if (R2->sharingCount > R1->sharingCount)
        join(R1, R2);
      else
        join(R2, R1);
    }

    otherSV->redirectActions(otherSV, root);
  }

  // Only the root records the action, once, in the group's one list.
  void appendAffectingAction(BaseActionClass* a) override
  {
    if (!(stored && root == this))
      return;
    for (Registration* r = registrations; r != nullptr; r = r->nextRegistration)
      if (r->owner != nullptr)
        r->owner->affectingActions->append(a);
  }

private:
  void writeValue(std::ostream* out) const
  {
    if constexpr (std::is_floating_point_v<T>)
      *out << static_cast<double>(*sharedValue);
    else if constexpr (std::is_same_v<T, bool>)
      *out << (*sharedValue ? 1 : 0);
    else
      *out << *sharedValue;
  }

  // Root X joins root R: R's cell, lists and chain serve the whole group.
  static void join(SharableSV<T>* X, SharableSV<T>* R)
  {
    if (X->ownsCell)
      delete X->sharedValue;
    cellChanges++;
    X->root = R;
    X->sharedValue = R->sharedValue;
    for (Registration* r = X->registrations; r != nullptr; r = r->nextRegistration)
      *r->where = R->sharedValue;
    X->shared = true;
    X->stored = false;

    R->affectingActions->append(X->affectingActions);
    R->enabledActions->append(X->enabledActions);
    delete X->affectingActions;
    delete X->enabledActions;
    List<BaseActionClass>* SVAffectingActions = R->affectingActions;
    List<BaseActionClass>* SVEnabledActions = R->enabledActions;
    ZILVEX_ASSERT(SVAffectingActions, "state/SharableSV", 202);
    ZILVEX_ASSERT(SVEnabledActions, "state/SharableSV", 203);
    X->affectingActions = SVAffectingActions;
    X->enabledActions = SVEnabledActions;

    SharableSV<T>* TheOtherPointer = X;
    ZILVEX_ASSERT(TheOtherPointer->getHead(), "state/SharableSV", 214);
    Registration* last = nullptr;
    for (Registration* r = X->registrations; r != nullptr; r = r->nextRegistration) {
      if (r->owner != nullptr) {
        r->owner->setAffectingActions(SVAffectingActions);
        r->owner->setEnabledActions(SVEnabledActions);
        r->owner->root = R;
      }
      last = r;
    }
    last->nextRegistration = R->registrations;
    R->registrations = X->registrations;
    R->sharingCount += X->sharingCount;
    X->registrations = nullptr;
  }
};

#endif  // ZILVEX_BASECLASSES_STATE_SHARABLESV_H
