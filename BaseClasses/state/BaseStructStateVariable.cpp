/*
 * Implements a composite state variable whose flat state is its elements' states laid end to end,
 * each element taking the bytes its width code gives. StateSize, SetState and CurrentState walk
 * the fields in order with a running byte offset. The action-registration methods forward to each
 * filled-in element, so actions see leaves rather than the struct. ShareWith pairs elements by
 * position, then points both structs at this one's action lists and keeps any lists the other
 * owned so the destructor frees them. The byte size is cached in cachedSize and recounted after
 * makeArrays.
 */
#include "BaseClasses/state/BaseStructStateVariable.h"

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/ErrorReporters.h"
#include "BaseClasses/ZilvexAssert.h"

BaseStructStateVariable::BaseStructStateVariable() : BaseStateVariableClass(), cachedSize(0) {}

// cachedSize starts at -1 so the first StateSize call adds up the fields.
BaseStructStateVariable::BaseStructStateVariable(const char* name, const char* prefix)
  : BaseStateVariableClass(name, prefix), cachedSize(-1)
{
}

BaseStructStateVariable::BaseStructStateVariable(const char* name, const char* prefix,
                                                 ArrayType const* types, int n)
  : BaseStateVariableClass(name, prefix), cachedSize(-1)
{
  // Each element starts with a null variable and only its width code.
  for (int i = 0; i < n; i++)
    fields.push_back(fieldType{nullptr, types[i]});
}

// The element state variables belong to whoever made them.
BaseStructStateVariable::~BaseStructStateVariable()
{
  // Frees each list adopted in ShareWith.
  for (List<BaseActionClass>* l : adoptedLists)
    delete l;
}

void BaseStructStateVariable::makeArrays(ArrayType const* types, int n)
{
  for (int i = 0; i < n; i++)
    fields.push_back(field(types[i], nullptr));
  // New elements change the flat size, so the cache is marked unknown and the next StateSize
  // recounts.
  cachedSize = -1;
}

BaseStructStateVariable::fieldType BaseStructStateVariable::field(ArrayType t,
                                                                  BaseStateVariableClass* sv) const
{
  return fieldType{sv, t};
}

ArrayType BaseStructStateVariable::getType(int i) const
{
  // Valid indices run from 0 to getSize() - 1, one per element.
  ZILVEX_ASSERT(i >= 0 && i < getSize(), "StructStateVariable", __LINE__);
  return fields[i].type;
}

int BaseStructStateVariable::width(const fieldType& f)
{
  // Codes 0 to 4 have fixed widths: 0 gives 2 bytes, 1 and 4 give 4, 2 gives 1 and 3 gives 8.
  // Larger codes fall through to the nested element's own size.
  switch (f.type) {
  case 0:
    return 2;
  case 1:
    return 4;
  case 2:
    return 1;
  case 3:
    return 8;
  case 4:
    return 4;
  default:
    break;
  }
  if (f.type < 0)
    InvalidStructType();
  // A nested struct that is not filled in yet holds nothing.
  return f.variable != nullptr ? f.variable->StateSize() : 0;
}

int BaseStructStateVariable::calculateStateSize()
{
  // Example: codes {0, 1, 2} give 2 + 4 + 1 = 7 bytes.
  int size = 0;
  for (const fieldType& f : fields)
    size += width(f);
  return size;
}

int BaseStructStateVariable::StateSize()
{
  // The sum is taken on the first call and reused until makeArrays resets the cache.
  if (cachedSize < 0)
    cachedSize = calculateStateSize();
  return cachedSize;
}

void BaseStructStateVariable::SetState(void* buffer)
{
  char* base = static_cast<char*>(buffer);
  // The offset advances by every element's width, filled or not, so each element keeps its own
  // slot. With codes {1, 0}, the second element starts at byte 4.
  int offset = 0;
  for (const fieldType& f : fields) {
    if (f.variable != nullptr)
      f.variable->SetState(base + offset);
    offset += width(f);
  }
}

void BaseStructStateVariable::CurrentState(void* buffer)
{
  char* base = static_cast<char*>(buffer);
  // Writes each element at the same offsets SetState reads, so both use one buffer layout.
  int offset = 0;
  for (const fieldType& f : fields) {
    if (f.variable != nullptr)
      f.variable->CurrentState(base + offset);
    offset += width(f);
  }
}

void BaseStructStateVariable::printState(std::ostream* out)
{
  *out << name << " = {" << '\n';
  // Empty elements print nothing, and each filled one prints after a dot.
  for (const fieldType& f : fields) {
    if (f.variable == nullptr)
      continue;
    *out << ".";
    f.variable->printState(out);
  }
  *out << "}" << std::endl;
}

void BaseStructStateVariable::share(BaseStateVariableClass* other)
{
  BaseStructStateVariable* otherStruct = dynamic_cast<BaseStructStateVariable*>(other);
  // Sharing is defined only between two structs; any other kind of state variable fails the
  // assertion.
  ZILVEX_ASSERT(otherStruct, "StructStateVariable", 101);
  ShareWith(otherStruct);
}

void BaseStructStateVariable::ShareWith(BaseStructStateVariable* otherStruct)
{
  // Sharing with itself would free the lists it goes on using.
  if (otherStruct == this)
    return;

  // Elements are paired by position, so the other struct needs at least as many elements as this
  // one. A pair is shared only when both sides are filled.
  auto otheri = otherStruct->fields.begin();
  for (const fieldType& f : fields) {
    ZILVEX_CHECK(otheri != otherStruct->fields.end(), "otheri!=otherStruct->fields.end()",
                 "StructStateVariable", 108);
    if (f.variable != nullptr && otheri->variable != nullptr)
      f.variable->share(otheri->variable);
    ++otheri;
  }

  // Take over the other's lists.  Only lists the other owns change hands:
  // one that joined another group borrows its root's lists, and lists
  // already common to both stay with their owner.
  if (otherStruct->affectingActions != affectingActions) {
    // The other's actions join this struct's lists before its pointers are switched, so no
    // recorded action is lost.
    affectingActions->append(otherStruct->affectingActions);
    enabledActions->append(otherStruct->enabledActions);
    // stored marks the other as owner of its lists; only then are they kept for freeing in the
    // destructor.
    if (otherStruct->stored) {
      adoptedLists.push_back(otherStruct->affectingActions);
      adoptedLists.push_back(otherStruct->enabledActions);
    }
    otherStruct->affectingActions = affectingActions;
    otherStruct->enabledActions = enabledActions;
    // The other now borrows this struct's lists, so stored is cleared and a later ShareWith adopts
    // nothing from it.
    otherStruct->stored = false;
  }
  otherStruct->shared = true;

  redirectActions(otherStruct, this);
}

void BaseStructStateVariable::appendAffectingAction(BaseActionClass* a)
{
  // Each filled element records the action first, then the struct's own list does.
  for (const fieldType& f : fields)
    if (f.variable != nullptr)
      f.variable->appendAffectingAction(a);
  affectingActions->append(a);
}

void BaseStructStateVariable::addSelfAsEnablingSVToAction(BaseActionClass* a)
{
  // Only elements register with the action, so an action that adds the struct gets its leaves.
  for (const fieldType& f : fields)
    if (f.variable != nullptr)
      f.variable->addSelfAsEnablingSVToAction(a);
}

void BaseStructStateVariable::addSelfAsAffectedSVToAction(BaseActionClass* a)
{
  for (const fieldType& f : fields)
    if (f.variable != nullptr)
      f.variable->addSelfAsAffectedSVToAction(a);
}

void BaseStructStateVariable::removeSelfFromEnablingSVOfAction(BaseActionClass* a)
{
  for (const fieldType& f : fields)
    if (f.variable != nullptr)
      f.variable->removeSelfFromEnablingSVOfAction(a);
}

void BaseStructStateVariable::removeSelfFromAffectedSVOfAction(BaseActionClass* a)
{
  for (const fieldType& f : fields)
    if (f.variable != nullptr)
      f.variable->removeSelfFromAffectedSVOfAction(a);
}

List<BaseStateVariableClass>* BaseStructStateVariable::getLeafNodes()
{
  // Returns a new list the caller must free. Each element's list is appended and then freed here.
  List<BaseStateVariableClass>* leaves = new List<BaseStateVariableClass>(10);
  for (const fieldType& f : fields) {
    if (f.variable == nullptr)
      continue;
    List<BaseStateVariableClass>* childTemp = f.variable->getLeafNodes();
    ZILVEX_ASSERT(childTemp, "StructStateVariable", 240);
    leaves->append(childTemp);
    delete childTemp;
  }
  return leaves;
}

int BaseStructStateVariable::getNumLeafNodes()
{
  int count = 0;
  for (const fieldType& f : fields)
    if (f.variable != nullptr)
      count += f.variable->getNumLeafNodes();
  // A struct with no filled element counts as one leaf. For example, two empty elements give 1,
  // while filled elements with 2 and 3 leaves give 5.
  return count > 0 ? count : 1;
}

bool BaseStructStateVariable::isLeafNode()
{
  // True only for a struct with no elements at all.
  return fields.empty();
}

void BaseStructStateVariable::appendEnabledAction(BaseActionClass* a)
{
  // Unlike appendAffectingAction, this updates the struct's own list before its elements.
  enabledActions->append(a);
  for (const fieldType& f : fields)
    if (f.variable != nullptr)
      f.variable->appendEnabledAction(a);
}
