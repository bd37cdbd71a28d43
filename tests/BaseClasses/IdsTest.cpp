// Absolute ids: the model and action counters start at program start, so
// this executable constructs nothing before these checks.
#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/PostselectGroup.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

TEST(AbsoluteIdsTest, FirstModelsAndActionsAreNumberedFromTheStart)
{
  ASSERT_EQ(BaseActionClass::MaxID, 0);
  TestModel first;
  TestModel second;
  EXPECT_EQ(first.modelId, 1);
  EXPECT_EQ(first.parentId, 1);
  EXPECT_EQ(second.modelId, 2);
  EXPECT_EQ(second.parentId, 2);

  BaseActionClass a;
  EXPECT_EQ(a.actionId, 0);
  EXPECT_EQ(BaseActionClass::MaxID, 1);
  PostselectGroup g;
  EXPECT_EQ(g.actionId, 1);
  EXPECT_EQ(BaseActionClass::MaxID, 2);
  EXPECT_EQ(BaseModelClass::LastActionTime, 0.0);
}
