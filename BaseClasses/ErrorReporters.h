#ifndef ZILVEX_BASECLASSES_ERRORREPORTERS_H
#define ZILVEX_BASECLASSES_ERRORREPORTERS_H

#include <new>

// Framework error reports: fixed English lines on the standard error stream.
// Only MemoryAllocationError and InvalidStructType end the program.

// What MemoryAllocationError throws: its text is the program's message.
// It ends the program through the error path of the program entry, which
// closes the result files with their closing lines.
class InsufficientMemory : public std::bad_alloc {
public:
  const char* what() const noexcept override;
};

// Throws InsufficientMemory.
[[noreturn]] void MemoryAllocationError();
void MemoryError();
void ErrorEmptyParameter(const char* p);

namespace SyncError {
void WrongDistributionType();
void NoAction();
}  // namespace SyncError

void InconsistantState();
void UserError();
void ArrayTypeMismatchError(const char* a, const char* b);
void StructTypeMismatchError(const char* a, const char* b);
void InvalidArrayType();
[[noreturn]] void InvalidStructType();
void InvalidUnorderedType();
void ArrayOutOfBoundsError(const char* where);

#endif  // ZILVEX_BASECLASSES_ERRORREPORTERS_H
