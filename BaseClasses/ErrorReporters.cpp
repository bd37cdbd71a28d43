/*
 * Most of these reports print a fixed message to std::cerr and return, leaving the caller to
 * decide whether to continue. Two are different: MemoryAllocationError throws InsufficientMemory,
 * and InvalidStructType aborts. std::endl flushes each line as it is written.
 */
#include "BaseClasses/ErrorReporters.h"

#include <cstdlib>
#include <iostream>

const char* InsufficientMemory::what() const noexcept
{
  // The text contains a line break, so the message prints as two lines.
  return "Insufficient Memory to allocate dynamic data structures from heap memory\nExiting program...";
}

void MemoryAllocationError()
{
  throw InsufficientMemory();
}

void MemoryError()
{
  std::cerr << "Memory Error" << std::endl;
}

// The caller's text p starts the line and names the reference that was empty.
void ErrorEmptyParameter(const char* p)
{
  std::cerr << p << ": Parameter was an empty reference" << std::endl;
}

namespace SyncError {

void WrongDistributionType()
{
  std::cerr << "You can only synchronize actions from one type,"
            << "either exponential or instantenous" << std::endl;
}

void NoAction()
{
  std::cerr << " no Action found in model" << std::endl;
}

}  // namespace SyncError

void InconsistantState()
{
  std::cerr << "This program has entered into an inconsistant state. Please report this bug."
            << std::endl;
}

void UserError()
{
  std::cerr << "A user error has been detected" << std::endl;
}

// Each name goes on its own indented line, so a mismatch report takes three lines in all.
void ArrayTypeMismatchError(const char* a, const char* b)
{
  std::cerr << "Array types for equivalence sharing do not match for state variables: "
            << std::endl;
  std::cerr << "  " << a << std::endl;
  std::cerr << "  " << b << std::endl;
}

void StructTypeMismatchError(const char* a, const char* b)
{
  std::cerr << "Struct types for equivalence sharing do not match for state variables: "
            << std::endl;
  std::cerr << "  " << a << std::endl;
  std::cerr << "  " << b << std::endl;
}

void InvalidArrayType()
{
  std::cerr << "ArrayType is not valid" << std::endl;
}

void InvalidStructType()
{
  std::cerr << "ArrayType is invalid for struct element" << std::endl;
  std::cerr << "preparing to segfault" << std::endl;
  // std::abort ends the process at once, without destructors or atexit handlers, so this function
  // never returns.
  std::abort();
}

void InvalidUnorderedType()
{
  std::cerr << "ArrayType is invalid for unordered element" << std::endl;
}

void ArrayOutOfBoundsError(const char* where)
{
  std::cerr << "Array out of bounds error at " << where << std::endl;
}
