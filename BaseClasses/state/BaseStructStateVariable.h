#ifndef ZILVEX_BASECLASSES_STATE_BASESTRUCTSTATEVARIABLE_H
#define ZILVEX_BASECLASSES_STATE_BASESTRUCTSTATEVARIABLE_H

// A composite state variable: an ordered record of element state variables,
// each tagged with a code that fixes its width in the model's flat state
// buffer.  Its flat state is the concatenation of its elements' states; an
// action that adds it as an enabling or affected state variable receives its
// leaves instead.  Two structs of the same shape share element by element.

#include <ostream>
#include <vector>

#include "BaseClasses/BaseStateVariableClass.h"

// Width code of a struct element in the flat buffer:
// 0 -> 2 bytes, 1 -> 4, 2 -> 1, 3 -> 8, 4 -> 4, above 4 -> a nested struct
// (the element's own StateSize()).  Negative codes are invalid.
typedef int ArrayType;

class BaseStructStateVariable : public BaseStateVariableClass {
public:
  struct fieldType {
    BaseStateVariableClass* variable;  // not owned; null until a derived class fills it
    ArrayType type;
  };

  int cachedSize;  // flat size in bytes once known; -1 while unknown
  std::vector<fieldType> fields;  // one per element, in element order

  BaseStructStateVariable();
  BaseStructStateVariable(const char* name, const char* prefix);
  BaseStructStateVariable(const char* name, const char* prefix, ArrayType const* types, int n);
  ~BaseStructStateVariable() override;

  void makeArrays(ArrayType const* types, int n);
  int getSize() const { return static_cast<int>(fields.size()); }
  ArrayType getType(int i) const;
  int calculateStateSize();

  int StateSize() override;
  void SetState(void* buffer) override;
  void CurrentState(void* buffer) override;
  void printState(std::ostream* out) override;
  using BaseStateVariableClass::printState;
  void share(BaseStateVariableClass* other) override;
  void appendAffectingAction(BaseActionClass* a) override;
  void addSelfAsEnablingSVToAction(BaseActionClass* a) override;
  void addSelfAsAffectedSVToAction(BaseActionClass* a) override;
  void removeSelfFromEnablingSVOfAction(BaseActionClass* a) override;
  void removeSelfFromAffectedSVOfAction(BaseActionClass* a) override;
  List<BaseStateVariableClass>* getLeafNodes() override;
  int getNumLeafNodes() override;
  bool isLeafNode() override;
  void appendEnabledAction(BaseActionClass* a) override;
  virtual void ShareWith(BaseStructStateVariable* other);
  virtual fieldType field(ArrayType t, BaseStateVariableClass* sv) const;

private:
  // Lists taken over from structs that joined this one.  A struct that had
  // joined the other one earlier may still read them, so they live as long
  // as this struct rather than being freed at the join.
  std::vector<List<BaseActionClass>*> adoptedLists;

  // Bytes that element f occupies in the flat buffer.
  static int width(const fieldType& f);
};

#endif  // ZILVEX_BASECLASSES_STATE_BASESTRUCTSTATEVARIABLE_H
