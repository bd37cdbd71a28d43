#ifndef ZILVEX_ERRORREPORTERS_H
#define ZILVEX_ERRORREPORTERS_H

// Framework error reports: fixed English lines on the standard error stream.
// Only MemoryAllocationError and InvalidStructType end the program.

[[noreturn]] void MemoryAllocationError();
void MemoryError();
void ErrorEmptyParameter(const char* p);

namespace SyncError {
void WrongDistributionType();
void NoAction();
}

void InconsistantState();
void UserError();
void ArrayTypeMismatchError(const char* a, const char* b);
void StructTypeMismatchError(const char* a, const char* b);
void InvalidArrayType();
[[noreturn]] void InvalidStructType();
void InvalidUnorderedType();
void ArrayOutOfBoundsError(const char* where);

#endif
