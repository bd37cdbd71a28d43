/*
 * Checks that a failing ZILVEX_ASSERT or ZILVEX_CHECK aborts with the expression text, source name
 * and line it was given, and that passing checks continue.
 */
#include "BaseClasses/ZilvexAssert.h"

#include <gtest/gtest.h>

TEST(ZilvexAssertDeathTest, FailedCheckNamesExpressionSourceAndLine)
{
  int size = 0;
  EXPECT_DEATH(ZILVEX_ASSERT(size > 0, "Heap", 171), "size > 0, file Heap, line 171");
  // The parentheses are escaped because the death-test pattern is a regular expression.
  EXPECT_DEATH(ZILVEX_CHECK(size == 1, "Action->AffectedNodes.empty()", "PVModel", 7),
               "Action->AffectedNodes.empty\\(\\), file PVModel, line 7");
}

TEST(ZilvexAssertTest, PassingCheckContinues)
{
  int size = 3;
  ZILVEX_ASSERT(size > 0, "Heap", 171);
  ZILVEX_CHECK(size == 3, "size == 3", "Heap", 171);
  SUCCEED();
}
