/*
 * Tests the base model, action and state-variable classes through the concrete doubles. It covers
 * id counters and naming, default answers, arc bookkeeping between state variables and actions,
 * and the asserting defaults. It also covers action initialization, firing phases, reward
 * structures, and the state variable's lists and storage flag. Each test builds its own objects,
 * and printed output is compared as exact text.
 */
#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

// Ids come from a shared counter, so b is compared with a rather than with absolute values.
// SetParentId changes only parentId, and a second DefineName replaces the first name.
TEST(BaseModelClassTest, IdsCountUpAndParentIdFollows)
{
  TestModel a;
  TestModel b;
  EXPECT_EQ(b.modelId, a.modelId + 1);
  EXPECT_EQ(a.parentId, a.modelId);
  EXPECT_EQ(a.NumStateVariables + a.NumActions + a.NumGroups + a.NumSharedStateVariables, 0);
  EXPECT_EQ(a.name, nullptr);
  a.SetParentId(7);
  EXPECT_EQ(a.parentId, 7);
  EXPECT_EQ(a.modelId + 1, b.modelId);
  a.DefineName("first");
  a.DefineName("second");
  EXPECT_STREQ(a.name, "second");
}

// The defaults print nothing and return null for every state-variable query, including those given
// null arguments.
TEST(BaseModelClassTest, DefaultsPrintNothingAndReturnNull)
{
  TestModel m;
  testing::internal::CaptureStdout();
  m.printState();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(m.GetLocalStateVariables(&std::cout), nullptr);
  EXPECT_EQ(m.GetSharedStateVariables(), nullptr);
  EXPECT_EQ(m.getMainSharedVariable(nullptr), nullptr);
  EXPECT_EQ(m.getListOfSharedVariables(nullptr), nullptr);
}

// Adding the same enable arc twice leaves one entry on each side. The affect arc fills the
// variable's affecting list and the action's affectedSVs.
TEST(BaseModelClassTest, ArcsFillBothSidesOnce)
{
  TestModel m;
  TestSV sv("x");
  BaseActionClass a;
  m.AddEnableArc(&sv, &a);
  m.AddEnableArc(&sv, &a);
  m.AddAffectArc(&sv, &a);
  EXPECT_EQ(sv.getNumEnabledActions(), 1);
  EXPECT_EQ(sv.getEnabledAction(0), &a);
  EXPECT_EQ(a.enablingSVs.getNumItems(), 1);
  EXPECT_EQ(sv.getNumAffectingActions(), 1);
  EXPECT_EQ(a.affectedSVs.getItem(0), &sv);
}

// Each unimplemented query fails its assertion. The patterns match the file and line named in the
// failure message, so they must follow those numbers in BaseModelClass.
TEST(BaseModelClassDeathTest, UnansweredQuestionsAssert)
{
  TestModel m;
  State* s = nullptr;
  std::forward_list<BaseActionClass*> l;
  EXPECT_DEATH(m.GetModelType(), "false, file BaseModelClass, line 98");
  EXPECT_DEATH(m.GetNumberOfChildren(), "line 103");
  EXPECT_DEATH(m.GetChild(0), "line 108");
  EXPECT_DEATH(m.GetLocalActions(l), "line 114");
  EXPECT_DEATH(m.GetGlobalActions(l), "line 118");
  EXPECT_DEATH(m.HasLocalState(), "line 122");
  EXPECT_DEATH(m.GetLocalState(s), "line 127");
  EXPECT_DEATH(m.SetLocalState(s), "line 131");
  EXPECT_DEATH(m.ConstructLocalState(s), "line 135");
  EXPECT_DEATH(m.DestructLocalState(s), "line 139");
}

// A group built right after the action takes the next actionId and advances MaxID, so groups share
// the action counter. BaseActionClassInitialize replaces name, group, distribution
// (DistributionNormal stored as 5), policy and reactivation, but keeps actionId and the Disabled
// flag.
TEST(BaseActionClassTest, ConstructionAndInitialize)
{
  BaseActionClass a;
  int id = a.actionId;
  BaseGroupClass g;  // a group counts as an action
  EXPECT_EQ(g.actionId, id + 1);
  EXPECT_EQ(BaseActionClass::MaxID, id + 2);
  EXPECT_STREQ(a.name, "default");
  EXPECT_TRUE(a.Disabled);
  a.Disabled = false;
  a.BaseActionClassInitialize("Step", 27, DistributionNormal, ExecutionPolicyDefault, 51, 1, false);
  EXPECT_STREQ(a.name, "Step");
  EXPECT_EQ(a.groupId, 27);
  EXPECT_EQ(a.DistributionType, 5);
  EXPECT_EQ(a.ExecutionPolicy, 1);
  EXPECT_FALSE(a.Reactivation);
  EXPECT_EQ(a.actionId, id);
  EXPECT_FALSE(a.Disabled);
  EXPECT_EQ(a.ErlangPhase, 1);

  // The constructor takes the same arguments, and an integer cast to Distribution is stored
  // unchanged.
  BaseActionClass b("Named", 3, static_cast<Distribution>(18), ExecutionPolicyDefault, 2, 1, true);
  EXPECT_STREQ(b.name, "Named");
  EXPECT_TRUE(b.Reactivation);
  EXPECT_EQ(b.DistributionType, 18);
}

// A bare action is not enabled, weighs 0, has rank 0, fires nothing and is a member only of
// itself, yet reports probability 1.0 for another action. SetFired(2) makes it fired and ready;
// one Age makes it not ready, and ResetPhase makes it ready again.
TEST(BaseActionClassTest, VirtualDefaultsAndPhases)
{
  BaseActionClass a;
  BaseActionClass other;
  EXPECT_FALSE(a.Enabled());
  EXPECT_EQ(a.Weight(), 0.0);
  EXPECT_EQ(a.Rank(), 0);
  EXPECT_EQ(a.Fire(), nullptr);
  EXPECT_TRUE(a.IsAMember(&a));
  EXPECT_FALSE(a.IsAMember(&other));
  EXPECT_EQ(a.Probability(&other), 1.0);
  EXPECT_EQ(a.getPrintedAction(), &a);
  a.SetFired(2);
  EXPECT_TRUE(a.fired);
  EXPECT_TRUE(a.ReadyToFire());
  a.Age();
  EXPECT_FALSE(a.ReadyToFire());
  a.ResetPhase();
  EXPECT_TRUE(a.ReadyToFire());
}

// A second enabling add of x is ignored. The output lists affected x and y, then enabling x, each
// through TestSV::printState. PrintInfo's fixed indentation and default flags make the whole text
// part of the check.
TEST(BaseActionClassTest, StateVariableListsAndPrinting)
{
  BaseActionClass a;
  TestSV x("x"), y("y");
  a.addEnablingSV(&x);
  a.addEnablingSV(&x);
  a.addAffectedSV(&x);
  a.addAffectedSV(&y);
  EXPECT_EQ(a.enablingSVs.getNumItems(), 1);
  std::ostringstream out;
  a.printAffectedState(&out);
  a.printEnablingState(&out);
  EXPECT_EQ(out.str(), "x\ny\nx\n");
  a.removeAffectedSV(&x);
  EXPECT_EQ(a.affectedSVs.getItem(0), &y);

  testing::internal::CaptureStdout();
  a.PrintInfo();
  std::string info = testing::internal::GetCapturedStdout();
  EXPECT_EQ(info,
            "********* default**********\n\nEnabled by:\n           x\nAffects:\n           y\n"
            "Group ID = 0\nExecution Policy = 1\nDisabled = 1\nReactivation = 0\n"
            "DistributionType = 1\n");
}

// AllocatePVRateDS(3) and AllocatePVImpulseDS(2) create entries up to those sizes, with empty rate
// sets and null impulse pointers.
TEST(BaseActionClassTest, RewardStructures)
{
  BaseActionClass a;
  EXPECT_FALSE(a.IsPVRateDSAllocated());
  EXPECT_FALSE(a.IsPVImpulseDSAllocated());
  a.AllocatePVRateDS(3);
  a.AllocatePVImpulseDS(2);
  EXPECT_TRUE(a.rateWorkerSets[2].empty());
  EXPECT_EQ(a.impulseWorkerIndices[1], nullptr);
  EXPECT_EQ(a.impulseWorkerCounts[0], nullptr);
  a.DeallocatePVRateDS();
  a.DeallocatePVImpulseDS();
  EXPECT_TRUE(a.IsPVRateDSAllocated());
  EXPECT_TRUE(a.IsPVImpulseDSAllocated());
}

// A new variable is stored and unshared, and marking it functionally shared keeps it stored.
// getLeafNodes returns a new list the caller must delete; for a leaf it holds only the variable
// itself, with capacity 10.
TEST(BaseStateVariableClassTest, DefaultsAndFlags)
{
  TestSV sv;
  EXPECT_STREQ(sv.name, "default");
  EXPECT_STREQ(sv.prefix, "");
  EXPECT_TRUE(sv.getStored());
  EXPECT_FALSE(sv.getShared());
  EXPECT_EQ(sv.getSharingCount(), 0);
  EXPECT_EQ(sv.getNumAffectingActions() + sv.getNumEnabledActions(), 0);
  sv.setFunctionallyShared(true);
  EXPECT_TRUE(sv.getFunctionallyShared());
  EXPECT_TRUE(sv.getStored());
  sv.SetName("n");
  sv.SetPrefix("p");
  EXPECT_STREQ(sv.name, "n");
  EXPECT_STREQ(sv.prefix, "p");

  List<BaseStateVariableClass>* leaves = sv.getLeafNodes();
  EXPECT_EQ(leaves->getNumItems(), 1);
  EXPECT_EQ(leaves->getItem(0), &sv);
  EXPECT_EQ(leaves->capacity, 10);
  delete leaves;
  EXPECT_TRUE(sv.isLeafNode());
  EXPECT_EQ(sv.getNumLeafNodes(), 1);
}

// Appending the same action twice keeps one, so index 1 is already out of range. For 1 and -1,
// both getters write their bounds message to stderr and return null.
TEST(BaseStateVariableClassTest, OutOfRangeIndexReportsAndReturnsNull)
{
  TestSV sv("s");
  BaseActionClass a;
  sv.appendEnabledAction(&a);
  sv.appendEnabledAction(&a);
  EXPECT_EQ(sv.getNumEnabledActions(), 1);
  for (int i : {1, -1}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(sv.getEnabledAction(i), nullptr);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "!! BaseStateVariableClass::getEnabledAction(int):  EnabledAction index out of bounds\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(sv.getAffectingAction(i), nullptr);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "!! BaseStateVariableClass::getAffectingAction(int):  AffectingAction index out of bounds\n");
  }
}

// Replacing keeps the slot and removing shifts later items down. After copying the two-item list,
// both lists hold two actions.
TEST(BaseStateVariableClassTest, ListOperationsAndBorrowedLists)
{
  TestSV sv("s");
  BaseActionClass a, b, c;
  sv.appendAffectingAction(&a);
  sv.appendAffectingAction(&b);
  sv.replaceAffectingAction(&a, &c);
  EXPECT_EQ(sv.getAffectingAction(0), &c);
  sv.removeAffectingAction(&c);
  EXPECT_EQ(sv.getAffectingAction(0), &b);
  List<BaseActionClass> more;
  more.append(&a);
  more.append(&b);
  sv.copyEnabledActions(&more);
  sv.copyAffectingActions(&more);
  EXPECT_EQ(sv.getNumEnabledActions(), 2);
  EXPECT_EQ(sv.getNumAffectingActions(), 2);

  testing::internal::CaptureStdout();
  sv.printEnabledActions();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Enabled actions for s:\n[0] ", 0), 0u);

  // A state variable that does not store its lists leaves them alive.
  List<BaseActionClass>* lent = new List<BaseActionClass>();
  lent->append(&a);
  {
    TestSV borrower;
    delete borrower.getAffectingActions();
    delete borrower.getEnabledActions();
    borrower.setAffectingActions(lent);
    borrower.setEnabledActions(lent);
    borrower.setStored(false);
  }
  EXPECT_EQ(lent->getItem(0), &a);
  delete lent;
}

}  // namespace
