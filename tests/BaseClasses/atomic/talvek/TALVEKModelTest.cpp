// The model's tables, flat state, listing, printing and hierarchy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <sstream>

#include "OwnStateAccess.h"
#include "ToyModel.h"

namespace {

class TALVEKModelTest : public ::testing::Test {
protected:
  void SetUp() override { TALVEKModel::cache.clear(); }
};

// A model with nothing but what a test hands to commonInit.
class BareModel : public TALVEKModel {
public:
  double convertCostToUtility(double c) override { return c; }
  double convertPayoffToUtility(double v) override { return v; }
  double convertDetectionToUtility(double d) override { return d; }
};

// Counts its deletions, to see the model release its state variables.
class CountedAccess : public Access {
public:
  static int deleted;
  CountedAccess(const char* name, short v) : Access(name, v) {}
  ~CountedAccess() override { deleted++; }
};
int CountedAccess::deleted = 0;

TEST_F(TALVEKModelTest, ConstructionAndCommonInitFillTheTables)
{
  BareModel m;
  EXPECT_EQ(m.horizon, 1);
  EXPECT_EQ(m.detectionWeight, 0);
  EXPECT_EQ(m.NumActions, 0);
  EXPECT_TRUE(m.attackSteps.empty());
  EXPECT_TRUE(m.searchTree.isEmpty());

  ScriptedStep s0, s1, s2;
  Step* steps[] = {&s0, &s1, &s2};
  BaseTALVEKAction* actions[] = {&s0, &s1, &s2};
  PostselectGroup group;
  BaseGroupClass* groups[] = {&group};
  const int counts[] = {2, 1};
  Goal* goal = new Goal("g", 0);
  BaseStateVariableClass* svs[] = {goal};
  Goal* goals[] = {goal};
  m.horizon = 4;
  m.detectionWeight = 7;
  m.commonInit("M", 1, svs, 3, actions, 1, groups, 2, counts, steps, 1, goals);

  EXPECT_STREQ(m.name, "M");
  EXPECT_EQ(m.NumStateVariables, 1);
  EXPECT_EQ(m.NumActions, 3);
  EXPECT_EQ(m.NumGroups, 1);
  EXPECT_EQ(m.horizon, 1);
  EXPECT_EQ(m.detectionWeight, 0);
  ASSERT_EQ(m.attackSteps.size(), 2u);
  EXPECT_EQ(m.attackSteps[0], (std::vector<Step*>{&s0, &s1}));
  EXPECT_EQ(m.attackSteps[1], (std::vector<Step*>{&s2}));
  EXPECT_EQ(s1.attackStepIndex, 0);
  EXPECT_EQ(s2.attackStepIndex, 1);
  EXPECT_EQ(s0.model, &m);
  EXPECT_EQ(group.model, &m);
  EXPECT_EQ(m.goals, (std::vector<Goal*>{goal}));

  EXPECT_EQ(m.getStep(0), &s0);
  EXPECT_EQ(m.getStep(1), &s2);
  EXPECT_EQ(m.getStep(2), nullptr);
  EXPECT_EQ(m.getStep(-1), nullptr);
  EXPECT_EQ(m.getOutcome(0, 0), nullptr);
  EXPECT_EQ(m.getOutcome(0, 1), &s1);
  EXPECT_EQ(m.getOutcome(1, 1), nullptr);
  EXPECT_EQ(m.getOutcome(2, 1), nullptr);
}

TEST_F(TALVEKModelTest, DestructorDeletesTheStateVariables)
{
  CountedAccess::deleted = 0;
  {
    BareModel m;
    BaseStateVariableClass* svs[] = {new CountedAccess("a", 0), nullptr, new CountedAccess("b", 0)};
    m.setSVs(svs, 3);
  }
  EXPECT_EQ(CountedAccess::deleted, 2);
}

TEST_F(TALVEKModelTest, FlatStateFollowsTheTableOrder)
{
  ToyModel m({doNothingRow()}, 1, 0, false);
  *m.goal->secondValue = 0x0102;
  *m.chosen[0]->secondValue = 7;
  auto bytes = m.state();
  ASSERT_EQ(bytes.size(), 10u);  // Goal, Flag, MakeDecision, Chosen, Weight
  short goalValue;
  std::memcpy(&goalValue, bytes.data(), 2);
  EXPECT_EQ(goalValue, 0x0102);

  auto other = bytes;
  EXPECT_EQ(m.CompareState(bytes.data(), other.data()), 1);
  other.back() ^= 1;
  EXPECT_EQ(m.CompareState(bytes.data(), other.data()), 0);

  other[6] = 9;  // Chosen
  m.SetState(other.data());
  EXPECT_EQ(*m.chosen[0]->secondValue, 9);
  EXPECT_EQ(m.state(), other);

  BareModel empty;
  EXPECT_EQ(empty.StateSize(), 0);
  EXPECT_EQ(empty.CompareState(bytes.data(), other.data()), 1);
}

// The model's state as its state variables give it, one after the other.
std::vector<unsigned char> statesOneByOne(const TALVEKModel& m)
{
  std::vector<unsigned char> bytes;
  for (BaseStateVariableClass* sv : m.stateVariables) {
    std::vector<unsigned char> one(static_cast<size_t>(sv->StateSize()));
    sv->CurrentState(one.data());
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// The model's state as its own walk gives it.
std::vector<unsigned char> walkedState(TALVEKModel& m)
{
  std::vector<unsigned char> bytes(static_cast<size_t>(m.StateSize()));
  m.CurrentState(bytes.data());
  return bytes;
}

// The state walks reach plain state variables through their value pointers,
// found once: they must follow sharing made later, keep the state order
// (the later of two sharing state variables is restored last) and notice a
// changed state-variable list.
TEST_F(TALVEKModelTest, StateWalksFollowSharingKindsAndListChanges)
{
  for (bool withOwn : {false, true}) {
    SCOPED_TRACE(withOwn);
    BareModel m;
    auto* a = new Access("a", 3);
    auto* f = new SystemSV<float>("f", 1.5f);
    auto* c = new SystemSV<char>("c", 'S');
    auto* b = new SystemSV<bool>("b", true);
    auto* later = new Access("later", 5);
    auto* own = new OwnStateAccess("own", 7);
    std::vector<BaseStateVariableClass*> svs{a, f, c, b, later};
    if (withOwn)
      svs.insert(svs.begin() + 2, own);
    else
      delete own;
    m.setSVs(svs.data(), svs.size());

    auto expected = [&] { return statesOneByOne(m); };
    auto walk = [&] { return walkedState(m); };
    EXPECT_EQ(m.StateSize(), withOwn ? 12 : 10);
    EXPECT_EQ(walk(), expected());

    // Sharing re-points `later` at a's value after the walks found it.  a
    // stays the group's root, which owns the value: `later` is freed below
    // while a, still in the list, reads it.
    a->share(later);
    *a->secondValue = 11;
    EXPECT_EQ(*later->secondValue, 11);
    EXPECT_EQ(walk(), expected());

    // A state with different values for the two: the later one wins.
    std::vector<unsigned char> state = walk();
    const short first = 1, second = 2;
    std::memcpy(state.data(), &first, 2);
    std::memcpy(state.data() + state.size() - 2, &second, 2);
    const float strength = 0.25f;
    std::memcpy(state.data() + 2, &strength, 4);  // f follows a
    m.SetState(state.data());
    EXPECT_EQ(*a->secondValue, 2);
    EXPECT_EQ(*f->secondValue, 0.25f);
    if (withOwn) {
      EXPECT_GT(own->calls, 0);
    }

    // Another list: a state variable replaced in place, then a shorter one.
    auto* replacement = new Access("replacement", 42);
    BaseStateVariableClass* replaced = m.stateVariables[1];
    m.stateVariables[1] = replacement;
    delete replaced;
    EXPECT_EQ(walk(), expected());
    svs = {m.stateVariables[0], replacement};
    for (size_t i = 2; i < m.stateVariables.size(); i++)
      if (m.stateVariables[i] != replacement)
        delete m.stateVariables[i];
    m.setSVs(svs.data(), svs.size());
    EXPECT_EQ(m.StateSize(), 4);
    EXPECT_EQ(walk(), expected());
  }
}

// The walks may move the value cells to lay them out as the state: every
// registered pointer, taken before or after, must keep reaching the value,
// whatever the mix of value sizes.
TEST_F(TALVEKModelTest, RegisteredPointersKeepReachingTheValues)
{
  BareModel m;
  auto* c = new SystemSV<char>("c", 'S');
  auto* f = new SystemSV<float>("f", 1.5f);
  auto* a = new Access("a", 3);
  auto* b = new SystemSV<bool>("b", true);
  auto* d = new Access("d", 4);
  std::vector<BaseStateVariableClass*> svs{c, f, a, b, d};
  m.setSVs(svs.data(), svs.size());
  short* before = nullptr;
  a->Register(&before);

  std::vector<unsigned char> state(static_cast<size_t>(m.StateSize()));
  ASSERT_EQ(state.size(), 10u);
  m.CurrentState(state.data());
  float* after = nullptr;
  f->Register(&after);

  *before = 12;
  *after = 0.5f;
  *d->secondValue = -2;
  m.CurrentState(state.data());
  short s = 0;
  float x = 0;
  std::memcpy(&x, state.data() + 1, 4);
  EXPECT_EQ(x, 0.5f);
  std::memcpy(&s, state.data() + 5, 2);
  EXPECT_EQ(s, 12);
  EXPECT_EQ(state[7], 1);
  std::memcpy(&s, state.data() + 8, 2);
  EXPECT_EQ(s, -2);

  const short restored = 7;
  std::memcpy(state.data() + 5, &restored, 2);
  state[0] = 'T';
  m.SetState(state.data());
  EXPECT_EQ(*before, 7);
  EXPECT_EQ(*a->secondValue, 7);
  EXPECT_EQ(*c->secondValue, 'T');
  EXPECT_EQ(*after, 0.5f);
}

// A variable freed after the walks laid its cell out, and a new one put in
// its place (often at the same address): the walks reach the new one.
TEST_F(TALVEKModelTest, AVariableReplacedInPlaceAfterTheWalksIsReached)
{
  BareModel m;
  auto* a = new Access("a", 3);
  auto* b = new Access("b", 4);
  std::vector<BaseStateVariableClass*> svs{a, b};
  m.setSVs(svs.data(), svs.size());
  std::vector<unsigned char> state(static_cast<size_t>(m.StateSize()));
  m.CurrentState(state.data());

  delete b;
  auto* replacement = new Access("replacement", 9);
  m.stateVariables[1] = replacement;
  m.CurrentState(state.data());
  short s = 0;
  std::memcpy(&s, state.data() + 2, 2);
  EXPECT_EQ(s, 9);
  const short restored = 77;
  std::memcpy(state.data() + 2, &restored, 2);
  m.SetState(state.data());
  EXPECT_EQ(*replacement->secondValue, 77);
}

// A variable freed, then one of another value type made at its address (the
// order in which an allocator reuses it) and put in its place in the list:
// the walks take the new one as what it is, whether the cells were laid out
// in one block or the list keeps them out of it (a variable with its own
// state operations, a sharing group).
TEST_F(TALVEKModelTest, AVariableOfAnotherTypeMadeAtAFreedOnesAddressIsWalkedAsItIs)
{
  enum class Cells { Block, OwnOperations, SharingGroup };
  for (Cells cells : {Cells::Block, Cells::OwnOperations, Cells::SharingGroup}) {
    SCOPED_TRACE(static_cast<int>(cells));
    BareModel m;
    constexpr size_t bytes = std::max(sizeof(SystemSV<float>), sizeof(Access));
    alignas(std::max_align_t) unsigned char storage[bytes];
    BaseStateVariableClass* f = new (storage) SystemSV<float>("f", 1.5f);
    // Whatever variable lives in `storage` at the end is ended in place, out
    // of the model's list, which deletes its entries.
    struct EndInPlace {
      TALVEKModel& m;
      ~EndInPlace()
      {
        BaseStateVariableClass* sv = m.stateVariables[1];
        m.stateVariables[1] = nullptr;
        sv->~BaseStateVariableClass();
      }
    } endInPlace{m};
    std::vector<BaseStateVariableClass*> svs{new Access("a", 3), f};
    if (cells == Cells::OwnOperations)
      svs.push_back(new OwnStateAccess("own", 7));
    if (cells == Cells::SharingGroup) {
      auto* b = new Access("b", 4);
      auto* c = new Access("c", 5);
      b->share(c);
      svs.push_back(b);
      svs.push_back(c);
    }
    m.setSVs(svs.data(), svs.size());
    const int before = m.StateSize();
    EXPECT_EQ(walkedState(m), statesOneByOne(m));

    f->~BaseStateVariableClass();
    auto* s = new (storage) Access("s", 9);
    ASSERT_EQ(static_cast<BaseStateVariableClass*>(s), f);
    m.stateVariables[1] = s;
    ASSERT_EQ(m.StateSize(), before - 2);
    std::vector<unsigned char> state = walkedState(m);
    EXPECT_EQ(state, statesOneByOne(m));
    const short next = -300;
    std::memcpy(state.data() + 2, &next, 2);
    m.SetState(state.data());
    EXPECT_EQ(*s->secondValue, next);
    EXPECT_EQ(walkedState(m), statesOneByOne(m));
  }
}

TEST_F(TALVEKModelTest, ListsActionsGroupsModelsAndStateVariables)
{
  ToyModel m({doNothingRow(), goalRow()}, 1, 0, false);
  List<BaseActionClass> actions;
  m.listActions(&actions);
  ASSERT_EQ(actions.getNumItems(), m.NumActions);
  EXPECT_EQ(actions.getItem(0), m.decisions[0].get());

  List<BaseGroupClass> groups;
  m.listGroups(&groups);
  EXPECT_EQ(groups.getNumItems(), 3);
  EXPECT_STREQ(groups.getItem(2)->name, "AdversaryDecisionGroup");

  // Two actions of one name: only the first is listed.
  m.outcomes[1][1]->defineName("AOutcome0");
  List<BaseActionClass> named;
  m.listActions("AOutcome0", &named);
  ASSERT_EQ(named.getNumItems(), 1);
  EXPECT_EQ(named.getItem(0), m.outcomes[1][0]);
  m.listActions("nothing", &named);
  EXPECT_EQ(named.getNumItems(), 1);

  List<BaseModelClass> models;
  m.listModels("Other", &models);
  EXPECT_EQ(models.getNumItems(), 0);
  m.listModels("Toy", &models);
  EXPECT_EQ(models.getNumItems(), 1);

  List<BaseStateVariableClass> svs;
  List<BaseModelClass> owners;
  m.listSVs("Other", "Goal", &svs, &owners);
  EXPECT_EQ(svs.getNumItems(), 0);
  EXPECT_EQ(owners.getNumItems(), 0);
  m.flag->SetName("Goal");
  m.listSVs("Toy", "Goal", &svs, &owners);
  ASSERT_EQ(svs.getNumItems(), 2);
  EXPECT_EQ(svs.getItem(0), m.goal);
  EXPECT_EQ(svs.getItem(1), m.flag);
  EXPECT_EQ(owners.getNumItems(), 1);
  EXPECT_EQ(owners.getItem(0), &m);
}

TEST_F(TALVEKModelTest, PrintStateWritesTheHeaderAndEveryVariable)
{
  ToyModel m({doNothingRow()}, 1, 0, false, "M");
  *m.goal->secondValue = 1;
  std::ostringstream out;
  m.printState(&out);
  EXPECT_EQ(out.str(), "Model: (" + std::to_string(m.modelId) + ")M\n"
                       "  Goal = 1\n  Flag = 0\n  MakeDecision = 0\n"
                       "  DoNothingChosen = 0\n  DoNothingWeight = 0\n");
}

TEST_F(TALVEKModelTest, IsALeafOfTheModelHierarchy)
{
  BareModel m;
  EXPECT_EQ(m.GetModelType(), 1);
  EXPECT_EQ(m.GetNumberOfChildren(), 0);
  EXPECT_DEATH(m.GetChild(0), "Assertion failed: false, file TALVEKModel, line 1038");
}

TEST_F(TALVEKModelTest, GlobalActionsTouchStateHeldElsewhere)
{
  ToyModel m({goalRow()}, 1, 0, false);
  ScriptedStep* failure = m.outcomes[0][0];
  ScriptedStep* success = m.outcomes[0][1];
  m.AddAffectArc(m.goal, success);
  m.AddEnableArc(m.flag, failure);
  m.AddEnableArc(m.chosen[0], failure);

  std::forward_list<BaseActionClass*> global;
  m.GetGlobalActions(global);
  EXPECT_TRUE(global.empty());

  // The goal joins a variable outside the model, which then holds its value.
  Access outside("outside", 0);
  outside.share(m.goal);
  ASSERT_FALSE(m.goal->getStored());
  m.GetGlobalActions(global);
  EXPECT_EQ(std::vector<BaseActionClass*>(global.begin(), global.end()),
            std::vector<BaseActionClass*>{success});

  std::forward_list<BaseActionClass*> local;
  m.GetLocalActions(local);
  std::vector<BaseActionClass*> localList(local.begin(), local.end());
  EXPECT_EQ(localList.size(), static_cast<size_t>(m.NumActions - 1));
  EXPECT_EQ(std::count(localList.begin(), localList.end(), success), 0);
  // Pushed to the front in action order: the last action comes first.
  EXPECT_EQ(localList.front(), failure);
  EXPECT_EQ(localList.back(), m.decisions[0].get());
}

}  // namespace
