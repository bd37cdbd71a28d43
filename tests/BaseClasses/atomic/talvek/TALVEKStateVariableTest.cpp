// The formalism's state-variable kinds and their second value pointer.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "BaseClasses/atomic/talvek/Access.h"
#include "BaseClasses/atomic/talvek/BeginAdversaryDecision.h"
#include "BaseClasses/atomic/talvek/Goal.h"
#include "BaseClasses/atomic/talvek/Knowledge.h"
#include "BaseClasses/atomic/talvek/Skill.h"
#include "BaseClasses/atomic/talvek/StepChosen.h"
#include "BaseClasses/atomic/talvek/StepWeight.h"
#include "BaseClasses/atomic/talvek/SystemSV.h"

namespace {

// After a shares into b, a write through b's secondValue is read back through a's secondValue and
// sharedValue, so secondValue is re-aimed at the shared cell along with sharedValue.
TEST(TALVEKStateVariableTest, SecondPointerFollowsTheValueThroughSharing)
{
  SystemSV<float> a("a", 2.5f);
  SystemSV<float> b("b", 7.0f);
  EXPECT_EQ(a.secondValue, a.sharedValue);
  EXPECT_EQ(*a.secondValue, 2.5f);
  // The test expects a count of 2 even before any sharing takes place.
  EXPECT_EQ(a.getSharingCount(), 2);

  a.share(&b);
  *b.secondValue = 9.0f;
  EXPECT_EQ(*a.secondValue, 9.0f);
  EXPECT_EQ(*a.sharedValue, 9.0f);
  // b's secondValue now points at a's cell, the one the group keeps.
  EXPECT_EQ(b.secondValue, a.sharedValue);
}

// Runs the same checks on each kind: the default constructor names the variable "default", an
// omitted value starts at 0, and the state is 2 bytes with a sharing count of 2.
template <class Kind>
void expectKindConstructors(const char* label)
{
  // The label tags each failure with the kind under test, since the same assertions run once per
  // kind.
  SCOPED_TRACE(label);
  Kind unnamed;
  EXPECT_STREQ(unnamed.name, "default");
  EXPECT_EQ(*unnamed.secondValue, 0);
  Kind named("n");
  EXPECT_STREQ(named.name, "n");
  EXPECT_EQ(*named.secondValue, 0);
  Kind valued("v", 3);
  EXPECT_STREQ(valued.name, "v");
  EXPECT_EQ(*valued.secondValue, 3);
  EXPECT_EQ(valued.StateSize(), 2);
  EXPECT_EQ(valued.getSharingCount(), 2);
}

TEST(TALVEKStateVariableTest, KindsHaveThreeConstructorsAndTwoBytes)
{
  expectKindConstructors<Access>("Access");
  expectKindConstructors<Knowledge>("Knowledge");
  expectKindConstructors<Skill>("Skill");
  expectKindConstructors<Goal>("Goal");
  expectKindConstructors<StepChosen>("StepChosen");
  expectKindConstructors<StepWeight>("StepWeight");
  expectKindConstructors<BeginAdversaryDecision>("BeginAdversaryDecision");
}

TEST(TALVEKStateVariableTest, GoalPayoffStartsAtZero)
{
  // The payoff stays 0 whichever constructor is used, including one given the value 1.
  EXPECT_EQ(Goal().payoff, 0.0);
  EXPECT_EQ(Goal("g").payoff, 0.0);
  EXPECT_EQ(Goal("g", 1).payoff, 0.0);
}

TEST(TALVEKStateVariableTest, SystemValuesCopyTheirBytes)
{
  SystemSV<bool> flag("flag", true);
  SystemSV<char> type("type", 'S');
  SystemSV<float> strength("strength", 4.0f);
  EXPECT_EQ(flag.StateSize(), 1);
  EXPECT_EQ(type.StateSize(), 1);
  EXPECT_EQ(strength.StateSize(), 4);

  unsigned char buffer[4];
  // The char's single byte lands in buffer[0].
  type.CurrentState(buffer);
  EXPECT_EQ(buffer[0], 'S');
  const float value = 0.001f;
  std::memcpy(buffer, &value, sizeof value);
  // SetState reads 4 bytes from the unsigned char buffer into the float.
  strength.SetState(buffer);
  EXPECT_EQ(*strength.secondValue, 0.001f);
}

TEST(TALVEKStateVariableTest, DeletedThroughTheBasePointer)
{
  // The Goal is deleted through a BaseStateVariableClass pointer when the unique_ptr goes out of
  // scope.
  std::unique_ptr<BaseStateVariableClass> sv(new Goal("g", 1));
  EXPECT_EQ(sv->StateSize(), 2);
}

}  // namespace
