/*
 * Checks that a struct state variable lays its elements' states end to end, at widths set by their
 * type codes. It computes the total size lazily and caches it, and forwards SetState,
 * CurrentState, leaf queries and action lists to its elements. Cell and Filled build small structs
 * from leaves on the stack, and SelfMade has the struct create its own elements through field().
 * The later tests cover share and ShareWith, which join two structs' element values and action
 * lists, and the assertions that end the program on misuse.
 */
#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/state/BaseStructStateVariable.h"
#include "BaseClasses/state/SharableSV.h"
#include "BaseClasses/state/StateBuffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A leaf holding one T; state moves byte-wise, like the framework's values.
template <class T>
class Cell : public BaseStateVariableClass {
public:
  // Moved with memcpy of exactly sizeof(T) bytes, the same width StateSize reports, so the
  // element's slot in a struct and this value always agree.
  T value{};
  explicit Cell(const char* n) : BaseStateVariableClass(n, "") {}
  int StateSize() override { return static_cast<int>(sizeof(T)); }
  void SetState(void* b) override { std::memcpy(&value, b, sizeof(T)); }
  void CurrentState(void* b) override { std::memcpy(b, &value, sizeof(T)); }
  // Sharing a Cell does nothing, so the share tests use SharableSV elements, whose values really
  // get joined.
  void share(BaseStateVariableClass*) override {}
  // One "name = value" line; a struct's printState wraps its elements' lines in braces and puts a
  // dot before each element.
  void printState(std::ostream* out) override { *out << name << " = " << value << "\n"; }
};

// A struct built from its codes with every element filled in.
class Filled : public BaseStructStateVariable {
public:
  // The base constructor gives one field per code, each with a null variable. Only the first
  // vars.size() fields are then filled, so vars must not hold more entries than codes, and extra
  // codes keep a null element.
  Filled(const char* n, std::vector<ArrayType> codes, std::vector<BaseStateVariableClass*> vars)
    : BaseStructStateVariable(n, "", codes.data(), static_cast<int>(codes.size()))
  {
    for (std::size_t i = 0; i < vars.size(); i++)
      fields[i].variable = vars[i];
  }
};

// Copies a list's items in order into a vector, so gtest can compare and print them.
std::vector<BaseStateVariableClass*> items(List<BaseStateVariableClass>& l)
{
  return std::vector<BaseStateVariableClass*>(l.getList(), l.getList() + l.getNumItems());
}

// Same copy for a list reached through a pointer, used for the action lists.
std::vector<BaseActionClass*> items(List<BaseActionClass>* l)
{
  return std::vector<BaseActionClass*>(l->getList(), l->getList() + l->getNumItems());
}

TEST(StructStateVariableTest, ElementsPackAtTheirCodesWidths)
{
  Cell<short> s("s");
  Cell<char> c("c");
  Cell<double> d("d");
  // Codes 0, 2 and 3 have widths 2, 1 and 8, so the state takes 2 + 1 + 8 = 11 bytes with no
  // padding between elements.
  Filled st("st", {0, 2, 3}, {&s, &c, &d});
  // The size is not known until StateSize is first called, which computes 11 and stores it.
  EXPECT_EQ(st.cachedSize, -1);
  EXPECT_EQ(st.StateSize(), 11);
  EXPECT_EQ(st.cachedSize, 11);
  EXPECT_EQ(st.getSize(), 3);
  EXPECT_EQ(st.getType(2), 3);

  s.value = -300;
  c.value = 'q';
  d.value = 0.1;
  // One guard byte on each side of the 11-byte state, all set to 0xAB, shows whether anything is
  // written outside the state.
  unsigned char buf[13];
  std::memset(buf, 0xAB, sizeof buf);
  st.CurrentState(buf + 1);  // any address will do
  short s2 = 0;
  char c2 = 0;
  double d2 = 0;
  // Each element starts where the previous one's width ends: offsets 0, 2 and 3 from the state's
  // start.
  readMemory2<short>(buf + 1, &s2);
  readMemory2<char>(buf + 1 + 2, &c2);
  readMemory2<double>(buf + 1 + 3, &d2);
  EXPECT_EQ(s2, -300);
  EXPECT_EQ(c2, 'q');
  EXPECT_EQ(d2, 0.1);
  EXPECT_EQ(buf[0], 0xAB);
  EXPECT_EQ(buf[12], 0xAB);

  // New values go at the same offsets, so SetState must split the buffer exactly as CurrentState
  // filled it.
  writeMemory<short>(9, buf + 1);
  writeMemory<char>('z', buf + 3);
  writeMemory<double>(-2.5, buf + 4);
  st.SetState(buf + 1);
  EXPECT_EQ(s.value, 9);
  EXPECT_EQ(c.value, 'z');
  EXPECT_EQ(d.value, -2.5);
}

TEST(StructStateVariableTest, WidthOfEveryCodeAndOfANestedStruct)
{
  struct Case {
    ArrayType code;
    int width;
  };
  // Each struct has one null element, and its size is still the code's width: codes 0 to 4 give 2,
  // 4, 1, 8 and 4 bytes.
  for (Case k : {Case{0, 2}, Case{1, 4}, Case{2, 1}, Case{3, 8}, Case{4, 4}}) {
    BaseStructStateVariable st("st", "", &k.code, 1);
    EXPECT_EQ(st.StateSize(), k.width) << "code " << k.code;
  }

  Cell<short> s("s");
  Cell<char> c("c");
  Cell<double> d("d");
  Filled inner("inner", {0, 2, 3}, {&s, &c, &d});
  Cell<char> head("head");
  Cell<int> tail("tail");
  // The middle element is a struct, and its width is that struct's own size of 11, so the outer
  // state is 1 + 11 + 4 = 16 bytes.
  Filled outer("outer", {2, 7, 1}, {&head, &inner, &tail});
  EXPECT_EQ(outer.calculateStateSize(), 1 + 11 + 4);
  EXPECT_EQ(outer.cachedSize, -1);  // calculating does not cache
  EXPECT_EQ(outer.StateSize(), 16);
  EXPECT_EQ(inner.cachedSize, 11);  // the nested struct caches its own

  // Layout of the 16 bytes: head at 0; inner's short, char and double at 1, 3 and 4; tail at 12.
  // SetState goes down into inner at offset 1.
  unsigned char buf[16] = {};
  writeMemory<char>('h', buf);
  writeMemory<short>(77, buf + 1);
  writeMemory<char>('i', buf + 3);
  writeMemory<double>(4.25, buf + 4);
  writeMemory<int>(-9, buf + 12);
  outer.SetState(buf);
  EXPECT_EQ(head.value, 'h');
  EXPECT_EQ(s.value, 77);
  EXPECT_EQ(c.value, 'i');
  EXPECT_EQ(d.value, 4.25);
  EXPECT_EQ(tail.value, -9);
  unsigned char again[16];
  std::memset(again, 0xAB, sizeof again);
  // The destination is pre-filled with 0xAB, so a byte-equal result shows that CurrentState writes
  // all 16 bytes and gives back exactly what SetState read.
  outer.CurrentState(again);
  EXPECT_EQ(std::memcmp(buf, again, sizeof buf), 0);
}

TEST(StructStateVariableTest, NullElementsAreSkippedButKeepTheirRoom)
{
  const ArrayType codes[3] = {0, 2, 3};
  // Built from codes alone, every element is null, yet StateSize counts all three widths: 11.
  BaseStructStateVariable st("st", "", codes, 3);
  EXPECT_EQ(st.StateSize(), 11);
  Cell<char> c("c");
  c.value = 'm';
  st.fields[1].variable = &c;

  unsigned char buf[11];
  std::memset(buf, 0xAB, sizeof buf);
  // Only byte 2, the char's slot after the 2-byte short, is written; the bytes of the null
  // elements keep their 0xAB.
  st.CurrentState(buf);
  for (int i = 0; i < 11; i++)
    EXPECT_EQ(buf[i], i == 2 ? 'm' : 0xAB) << "byte " << i;
  buf[2] = 'n';
  st.SetState(buf);
  EXPECT_EQ(c.value, 'n');

  // A struct with elements is not a leaf, and null elements are not counted, so it has one leaf.
  EXPECT_FALSE(st.isLeafNode());
  EXPECT_EQ(st.getNumLeafNodes(), 1);
  // getLeafNodes returns a new list that the caller must delete.
  List<BaseStateVariableClass>* leaves = st.getLeafNodes();
  EXPECT_EQ(items(*leaves), std::vector<BaseStateVariableClass*>{&c});
  delete leaves;

  std::ostringstream out;
  st.printState(&out);
  // Null elements print nothing, so only the char appears between the braces.
  EXPECT_EQ(out.str(), "st = {\n.c = n\n}\n");
}

TEST(StructStateVariableTest, EmptyStructIsALeafOfSizeZero)
{
  // With no codes, the size is 0 from the start and the struct counts as stored.
  BaseStructStateVariable st;
  EXPECT_EQ(st.cachedSize, 0);
  EXPECT_TRUE(st.getStored());
  // With no elements, the struct counts as one leaf of its own, yet getLeafNodes lists nothing.
  EXPECT_TRUE(st.isLeafNode());
  EXPECT_EQ(st.getNumLeafNodes(), 1);
  EXPECT_EQ(st.StateSize(), 0);
  List<BaseStateVariableClass>* leaves = st.getLeafNodes();
  EXPECT_EQ(leaves->getNumItems(), 0);  // it has no element to hand out
  delete leaves;

  // An action adds a leaf struct itself.
  BaseActionClass a;
  a.addEnablingSV(&st);
  EXPECT_EQ(items(a.enablingSVs), std::vector<BaseStateVariableClass*>{&st});
}

// A struct that makes its own elements: makeArrays goes through field().
class SelfMade : public BaseStructStateVariable {
public:
  std::vector<BaseStateVariableClass*> made;
  // Deletes every element that field() created for this struct.
  ~SelfMade() override
  {
    for (BaseStateVariableClass* v : made)
      delete v;
  }
  // Code 0 gets a Cell<short> and any other code a Cell<double>. field is const, so recording the
  // new element needs a const_cast.
  fieldType field(ArrayType t, BaseStateVariableClass*) const override
  {
    BaseStateVariableClass* v =
        t == 0 ? static_cast<BaseStateVariableClass*>(new Cell<short>("s")) : new Cell<double>("d");
    const_cast<SelfMade*>(this)->made.push_back(v);
    return fieldType{v, t};
  }
};

TEST(StructStateVariableTest, MakeArraysUsesFieldAndDropsTheCachedSize)
{
  SelfMade st;
  // Before makeArrays there are no elements, so the size is 0.
  EXPECT_EQ(st.StateSize(), 0);
  const ArrayType codes[2] = {0, 3};
  // makeArrays asks field() for one element per code and resets cachedSize to -1, so the next
  // StateSize recomputes: 2 + 8 = 10.
  st.makeArrays(codes, 2);
  EXPECT_EQ(st.cachedSize, -1);
  EXPECT_EQ(st.StateSize(), 10);
  ASSERT_EQ(st.made.size(), 2u);
  EXPECT_EQ(st.fields[0].variable, st.made[0]);
  EXPECT_EQ(st.fields[1].variable, st.made[1]);
  EXPECT_EQ(st.getType(1), 3);
}

TEST(StructStateVariableTest, LeavesReachActionsInElementOrder)
{
  Cell<short> x("x");
  Cell<char> y("y");
  Cell<int> z("z");
  Filled inner("inner", {2, 1}, {&y, &z});
  Filled st("st", {0, 9, 2}, {&x, &inner, &y});  // y twice: listed once

  // The count sums each element's leaves, x, y, z and y again, giving 4, while the list below
  // holds each leaf once.
  EXPECT_EQ(st.getNumLeafNodes(), 4);
  List<BaseStateVariableClass>* leaves = st.getLeafNodes();
  EXPECT_EQ(items(*leaves), (std::vector<BaseStateVariableClass*>{&x, &y, &z}));
  delete leaves;

  BaseActionClass e, f;
  // Adding a struct to an action adds its leaves in element order, not the struct itself.
  e.addEnablingSV(&st);
  f.addAffectedSV(&st);
  EXPECT_EQ(items(e.enablingSVs), (std::vector<BaseStateVariableClass*>{&x, &y, &z}));
  EXPECT_EQ(items(f.affectedSVs), (std::vector<BaseStateVariableClass*>{&x, &y, &z}));
  // Removing the struct removes the same leaves again, leaving both lists empty.
  e.removeEnablingSV(&st);
  f.removeAffectedSV(&st);
  EXPECT_EQ(e.enablingSVs.getNumItems(), 0);
  EXPECT_EQ(f.affectedSVs.getNumItems(), 0);

  BaseActionClass a;
  // The action reaches the struct, the nested struct and every leaf. y is reached twice, yet it
  // holds the action only once.
  st.appendEnabledAction(&a);
  st.appendAffectingAction(&a);
  for (BaseStateVariableClass* sv : std::vector<BaseStateVariableClass*>{&st, &x, &inner, &y, &z}) {
    EXPECT_EQ(items(sv->getEnabledActions()), std::vector<BaseActionClass*>{&a}) << sv->name;
    EXPECT_EQ(items(sv->getAffectingActions()), std::vector<BaseActionClass*>{&a}) << sv->name;
  }
}

TEST(StructStateVariableTest, PrintsEachElementWithADot)
{
  Cell<short> x("x");
  Cell<int> y("y");
  x.value = 3;
  y.value = -4;
  Filled inner("inner", {1}, {&y});
  // The nested struct prints its own braces inside the outer ones, and the outer struct puts a dot
  // before it as before any other element.
  Filled st("st", {0, 5}, {&x, &inner});
  std::ostringstream out;
  st.printState(&out);
  EXPECT_EQ(out.str(), "st = {\n.x = 3\n.inner = {\n.y = -4\n}\n}\n");
}

// Two structs of shape (short, char) over sharable values.
struct Pair {
  SharableSV<short> s;
  SharableSV<char> c;
  Filled st;
  // s and c are declared before st, so they already exist when st stores their addresses.
  explicit Pair(const char* n) : st(n, {0, 2}, {&s, &c}) {}
};

TEST(StructStateVariableTest, ShareJoinsElementsListsAndActions)
{
  Pair A("A"), B("B");
  *B.s.sharedValue = 5;
  BaseActionClass a1, a2, e1, e2;
  // The lists are filled directly, so the test can see how share merges them.
  A.st.affectingActions->append(&a1);
  B.st.affectingActions->append(&a2);
  A.st.enabledActions->append(&e1);
  B.st.enabledActions->append(&e2);
  // Actions that name B itself are handed A.
  a2.affectedSVs.append(&B.st);
  e2.enablingSVs.append(&B.st);
  e1.enablingSVs.append(&A.st);
  e1.enablingSVs.append(&B.st);

  // After the share, each element pair uses one value, and the short reads 5, B's value. A's lists
  // get B's actions after A's own, and B points at A's lists, shared and no longer stored. Actions
  // that named B name A instead, and e1, which named both, keeps A once.
  A.st.share(&B.st);

  EXPECT_EQ(A.s.sharedValue, B.s.sharedValue);
  EXPECT_EQ(A.c.sharedValue, B.c.sharedValue);
  EXPECT_EQ(*A.s.sharedValue, 5);
  EXPECT_EQ(items(A.st.affectingActions), (std::vector<BaseActionClass*>{&a1, &a2}));
  EXPECT_EQ(items(A.st.enabledActions), (std::vector<BaseActionClass*>{&e1, &e2}));
  EXPECT_EQ(B.st.affectingActions, A.st.affectingActions);
  EXPECT_EQ(B.st.enabledActions, A.st.enabledActions);
  EXPECT_TRUE(B.st.getShared());
  EXPECT_FALSE(B.st.getStored());
  EXPECT_TRUE(A.st.getStored());
  EXPECT_FALSE(A.st.getShared());
  EXPECT_EQ(items(a2.affectedSVs), std::vector<BaseStateVariableClass*>{&A.st});
  EXPECT_EQ(items(e2.enablingSVs), std::vector<BaseStateVariableClass*>{&A.st});
  EXPECT_EQ(items(e1.enablingSVs), std::vector<BaseStateVariableClass*>{&A.st});
}

TEST(StructStateVariableTest, ShareLeavesTheOthersExtraElementsAlone)
{
  SharableSV<short> s1, s2;
  SharableSV<char> extra;
  Filled one("one", {0}, {&s1});
  Filled two("two", {0, 2}, {&s2, &extra});
  // Elements are paired from the front. two's extra char has no partner, so it stays stored and
  // unshared.
  one.share(&two);
  EXPECT_EQ(s1.sharedValue, s2.sharedValue);
  EXPECT_TRUE(extra.getStored());
  EXPECT_FALSE(extra.getShared());
}

TEST(StructStateVariableTest, ShareWithItselfOrAMemberFreesNoBorrowedList)
{
  Pair A("A"), B("B"), C("C");
  BaseActionClass a, c;
  A.st.affectingActions->append(&a);
  C.st.affectingActions->append(&c);

  List<BaseActionClass>* ownA = A.st.affectingActions;
  // Sharing a struct with itself leaves its lists, its stored flag and its shared flag unchanged.
  A.st.ShareWith(&A.st);
  EXPECT_EQ(A.st.affectingActions, ownA);
  EXPECT_TRUE(A.st.getStored());
  EXPECT_FALSE(A.st.getShared());

  A.st.share(&B.st);  // B borrows A's lists
  C.st.share(&B.st);  // B moves on to C's; A's stay A's
  EXPECT_EQ(A.st.affectingActions, ownA);
  EXPECT_EQ(items(ownA), std::vector<BaseActionClass*>{&a});
  EXPECT_EQ(B.st.affectingActions, C.st.affectingActions);
  EXPECT_EQ(B.st.enabledActions, C.st.enabledActions);
  // When B moves on, C's list gets the action from the list B was borrowing appended after c,
  // while A keeps its own list and its item.
  EXPECT_EQ(items(C.st.affectingActions), (std::vector<BaseActionClass*>{&c, &a}));
  EXPECT_FALSE(B.st.getStored());

  B.st.share(&C.st);  // lists already common: nothing moves
  // C stays the owner, and no action is added twice.
  EXPECT_TRUE(C.st.getStored());
  EXPECT_EQ(B.st.affectingActions, C.st.affectingActions);
  EXPECT_EQ(items(C.st.affectingActions), (std::vector<BaseActionClass*>{&c, &a}));
  // Each list is freed once, by its owner, when the pairs go out of scope.
}

TEST(StructStateVariableTest, TakingOverAStructOthersJoinedKeepsTheirListsAlive)
{
  Pair A("A"), B("B"), C("C");
  BaseActionClass a, b, c;
  A.st.affectingActions->append(&a);
  B.st.affectingActions->append(&b);
  B.st.share(&C.st);  // C reads B's lists
  List<BaseActionClass>* lentByB = B.st.affectingActions;
  // A appends B's items to its own list. B's list is not freed, because C still points at it.
  A.st.share(&B.st);  // A takes B's lists over
  EXPECT_EQ(items(A.st.affectingActions), (std::vector<BaseActionClass*>{&a, &b}));
  EXPECT_EQ(C.st.affectingActions, lentByB);
  C.st.appendAffectingAction(&c);  // still a live list
  // The lent list keeps b and now also c; it is not merged into A's.
  EXPECT_EQ(items(lentByB), (std::vector<BaseActionClass*>{&b, &c}));
}

TEST(StructStateVariableDeathTest, ProgrammingErrorsEndTheProgram)
{
  Cell<short> plain("plain");
  Pair A("A");
  SharableSV<short> s;
  Filled shorter("shorter", {0}, {&s});
  // Sharing with a state variable that is not a struct ends the program on a failed assertion.
  EXPECT_DEATH(A.st.share(&plain), "otherStruct, file StructStateVariable, line 101");
  // ShareWith with a struct that has fewer elements ends the program once the other struct's
  // fields run out.
  EXPECT_DEATH(A.st.ShareWith(&shorter),
               "otheri!=otherStruct->fields.end\\(\\), file StructStateVariable, line 108");

  const ArrayType bad = -1;
  // A code of -1 has no width, so computing the size prints a message and ends the program.
  BaseStructStateVariable invalid("invalid", "", &bad, 1);
  EXPECT_DEATH(invalid.StateSize(),
               "ArrayType is invalid for struct element\npreparing to segfault");
}

}  // namespace
