/*
 * Tests SharableSV, a state variable whose value cell can be shared. The tests cover registering
 * extra pointers to the cell, copying values to and from flat buffers, printing, and joining
 * sharing groups. After a join every member names one root, that root's cell holds the value, and
 * action lists are kept at the root. The tests also check which group's value survives a join and
 * that registered pointers move to the surviving cell. Sharing with a different value type must
 * fail an assertion.
 */
#include "../TestDoubles.h"
#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/state/SharableSV.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

template <class T>
std::string printed(SharableSV<T>& sv)
{
  std::ostringstream out;
  sv.printState(&out);
  return out.str();
}

template <class T>
std::string value(SharableSV<T>& sv)
{
  std::ostringstream out;
  sv.printStateVal(&out);
  return out.str();
}

TEST(SharableSVTest, ValueCellRegistrationAndFormats)
{
  SharableSV<short> s;
  s.SetName("s");
  EXPECT_EQ(printed(s), "s = 0\n");
  EXPECT_EQ(s.StateSize(), 2);
  EXPECT_EQ(s.getSharingCount(), 1);
  EXPECT_EQ(s.root, &s);
  short* p = nullptr;
  // Register points p at the cell and raises the sharing count from 1 to 2.
  s.Register(&p);
  EXPECT_EQ(s.getSharingCount(), 2);
  ASSERT_EQ(p, s.sharedValue);
  *p = 42;
  EXPECT_EQ(printed(s), "s = 42\n");

  short buffer = 0;
  s.CurrentState(&buffer);
  EXPECT_EQ(buffer, 42);
  buffer = -7;
  s.SetState(&buffer);
  EXPECT_EQ(*p, -7);

  SharableSV<bool> b;
  SharableSV<char> c;
  SharableSV<float> f;
  // bool and char take one byte each and float takes four, giving 6 in total.
  EXPECT_EQ(b.StateSize() + c.StateSize() + f.StateSize(), 6);
  *b.sharedValue = true;
  *c.sharedValue = 'x';
  *f.sharedValue = 0.001f;
  EXPECT_EQ(value(b), "1");
  EXPECT_EQ(value(c), "x");
  EXPECT_EQ(value(f), "0.001");
  *f.sharedValue = 1.0f / 3.0f;
  // Stream output uses six significant digits, so one third prints as 0.333333.
  EXPECT_EQ(value(f), "0.333333");

  // Values of a flat state sit at any offset; exactly StateSize bytes move.
  unsigned char flat[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  // The float's 4 bytes are written at offset 1, so the guard bytes at offsets 0 and 5 must stay
  // 0xAA.
  f.CurrentState(flat + 1);
  EXPECT_EQ(flat[0], 0xAA);
  EXPECT_EQ(flat[5], 0xAA);
  SharableSV<float> g;
  g.SetState(flat + 1);
  EXPECT_EQ(*g.sharedValue, 1.0f / 3.0f);
}

// A and B are both roots. After the share, A keeps its own cell but takes B's value, 5 rather than
// 3, and B's registered pointer pb moves to A's cell. The count is 3: A's one registration plus
// B's two.
TEST(SharableSVTest, ShareTwoRootsKeepsOthersValueInThisCell)
{
  SharableSV<short> A, B;
  BaseActionClass a1, a2, e1, e2;
  *A.sharedValue = 3;
  *B.sharedValue = 5;
  short* pb = nullptr;
  B.Register(&pb);
  A.appendAffectingAction(&a1);
  B.appendAffectingAction(&a2);
  A.appendEnabledAction(&e1);
  B.appendEnabledAction(&e2);
  // The actions record B so the test can see them renamed to the root A after the join.
  a2.addAffectedSV(&B);
  e2.addEnablingSV(&B);
  short* cellA = A.sharedValue;

  A.share(&B);

  EXPECT_EQ(A.sharedValue, cellA);
  EXPECT_EQ(*A.sharedValue, 5);
  EXPECT_EQ(B.sharedValue, cellA);
  EXPECT_EQ(pb, cellA);
  EXPECT_FALSE(B.getStored());
  EXPECT_TRUE(B.getShared());
  EXPECT_TRUE(A.getShared());
  EXPECT_TRUE(A.getStored());
  EXPECT_EQ(A.getSharingCount(), 3);
  EXPECT_EQ(B.getAffectingActions(), A.getAffectingActions());
  EXPECT_EQ(B.getEnabledActions(), A.getEnabledActions());
  EXPECT_EQ(A.getNumAffectingActions(), 2);
  EXPECT_EQ(A.getNumEnabledActions(), 2);
  EXPECT_EQ(a2.affectedSVs.getItem(0), &A);  // the actions now name the root
  EXPECT_EQ(e2.enablingSVs.getItem(0), &A);

  // Only the root records an affecting action, once.
  BaseActionClass a3;
  // Appending through member B leaves the root's count at 2, and the root adds a3 only once
  // despite the duplicate call.
  B.appendAffectingAction(&a3);
  EXPECT_EQ(A.getNumAffectingActions(), 2);
  A.appendAffectingAction(&a3);
  A.appendAffectingAction(&a3);
  EXPECT_EQ(A.getNumAffectingActions(), 3);
  // Any member appends to the group's enabled list.
  B.appendEnabledAction(&a3);
  EXPECT_EQ(A.getNumEnabledActions(), 3);
}

// Whichever direction MA and MB share, group B (count 4) absorbs group A (count 3). Every member's
// root becomes RB, the value is 2.0, pa and pb point at RB's cell, and the count is 3 + 4 = 7.
TEST(SharableSVTest, JoinsOfMembersFollowTheLargerGroup)
{
  for (bool fromLarger : {true, false}) {
    // Group A: RA <- MA (2 registrations); group B: RB <- MB <- NB (3).
    SharableSV<float> RA, MA, RB, MB, NB;
    RA.share(&MA);
    RB.share(&MB);
    RB.share(&NB);
    *RA.sharedValue = 1.0f;
    *RB.sharedValue = 2.0f;
    float* pa = nullptr;
    MA.Register(&pa);  // registered with a member: kept by the group's root
    EXPECT_EQ(pa, RA.sharedValue);
    EXPECT_EQ(RA.getSharingCount(), 3);
    float* pb = nullptr;
    RB.Register(&pb);  // makes group B the larger one
    EXPECT_EQ(RB.getSharingCount(), 4);

    if (fromLarger)
      MB.share(&MA);
    else
      MA.share(&MB);
    for (SharableSV<float>* sv : {&RA, &MA, &MB, &NB})
      EXPECT_EQ(sv->root, &RB);
    EXPECT_EQ(*MA.sharedValue, 2.0f);  // the absorbing group's value
    EXPECT_EQ(pa, RB.sharedValue);
    EXPECT_EQ(pb, RB.sharedValue);
    EXPECT_FALSE(RA.getStored());
    EXPECT_TRUE(RB.getStored());
    EXPECT_EQ(RA.getAffectingActions(), RB.getAffectingActions());
    EXPECT_EQ(MA.getEnabledActions(), RB.getEnabledActions());
    EXPECT_EQ(RB.getSharingCount(), 7);
  }

  // A root with a member, a member with a root, then shares inside one group.
  SharableSV<float> R, M, X, Y;
  R.share(&M);
  // Sharing into a member joins X to that member's root R. Each join adds one, so R counts 4.
  X.share(&M);
  EXPECT_EQ(X.root, &R);
  M.share(&Y);
  EXPECT_EQ(Y.root, &R);
  EXPECT_EQ(Y.sharedValue, R.sharedValue);
  EXPECT_EQ(R.getSharingCount(), 4);
  *R.sharedValue = 9.0f;
  // Sharing two members of the same group, or a root with itself, changes nothing: the count stays
  // 4 and the value 9.
  X.share(&Y);
  R.share(&R);
  EXPECT_EQ(R.getSharingCount(), 4);
  EXPECT_EQ(*Y.sharedValue, 9.0f);
  EXPECT_TRUE(R.getStored());
}

TEST(SharableSVTest, ArcsThroughTheModelReachTheRoot)
{
  TestModel model;
  SharableSV<char> sv;
  BaseActionClass a;
  // Adding the same affect arc twice records it only once, on both the variable and the action.
  model.AddAffectArc(&sv, &a);
  model.AddAffectArc(&sv, &a);
  EXPECT_EQ(sv.getNumAffectingActions(), 1);
  EXPECT_EQ(a.affectedSVs.getNumItems(), 1);
}

TEST(SharableSVDeathTest, SharingWithAnotherTypeAsserts)
{
  SharableSV<short> s;
  SharableSV<float> f;
  // The death test matches the assertion message that share produces, which names otherSV in
  // SharableSV.
  EXPECT_DEATH(s.share(&f), "otherSV, file state/SharableSV, line 286");
}

}  // namespace
