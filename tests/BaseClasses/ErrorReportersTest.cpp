/*
 * Checks the error-reporting functions by their exact output. A table pairs each returning
 * reporter with the full stderr text it must write, and each call is replayed with stderr captured
 * around it. The two fatal reporters are checked apart from the table: one by catching the
 * std::bad_alloc it throws, the other in a death test.
 */
#include "BaseClasses/ErrorReporters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(ErrorReportersTest, ReturningReportersWriteTheirLines)
{
  // Each case pairs a call whose return value is ignored with the whole expected stderr text,
  // trailing newline included. The comparison is exact, so spelling and spacing must match
  // character for character.
  struct Case {
    std::function<void()> call;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {[] { ArrayOutOfBoundsError("Array out of bounds (BaseGroupClass::setMember()"); },
       "Array out of bounds error at Array out of bounds (BaseGroupClass::setMember()\n"},
      {[] { SyncError::WrongDistributionType(); },
       "You can only synchronize actions from one type,either exponential or instantenous\n"},
      {[] { SyncError::NoAction(); }, " no Action found in model\n"},
      {[] { ArrayTypeMismatchError("x", "y"); },
       "Array types for equivalence sharing do not match for state variables: \n  x\n  y\n"},
      {[] { StructTypeMismatchError("a", "b"); },
       "Struct types for equivalence sharing do not match for state variables: \n  a\n  b\n"},
      {[] { ErrorEmptyParameter("p"); }, "p: Parameter was an empty reference\n"},
      {[] { MemoryError(); }, "Memory Error\n"},
      {[] { InconsistantState(); },
       "This program has entered into an inconsistant state. Please report this bug.\n"},
      {[] { UserError(); }, "A user error has been detected\n"},
      {[] { InvalidArrayType(); }, "ArrayType is not valid\n"},
      {[] { InvalidUnorderedType(); }, "ArrayType is invalid for unordered element\n"},
  };
  for (const Case& c : cases) {
    // Capture restarts for every case, so each expectation sees only the text written by its own
    // call.
    testing::internal::CaptureStderr();
    c.call();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
  }
}

TEST(ErrorReportersDeathTest, FatalReporters)
{
  // The program entry prints the text and exits with 1 after the files
  // are closed.
  try {
    // If the call returns instead of throwing, ADD_FAILURE records it. The catch then checks that
    // what() carries the full message, including the exiting line.
    MemoryAllocationError();
    ADD_FAILURE() << "no exception";
  } catch (const std::bad_alloc& error) {
    EXPECT_STREQ(
        error.what(),
        "Insufficient Memory to allocate dynamic data structures from heap memory\nExiting program...");
  }
  // EXPECT_DEATH runs the call in a child process and matches the pattern against what that
  // process wrote to stderr before dying.
  EXPECT_DEATH(InvalidStructType(),
               "ArrayType is invalid for struct element\npreparing to segfault\n");
}

}  // namespace
