#ifndef ZILVEX_BASECLASSES_ZILVEXASSERT_H
#define ZILVEX_BASECLASSES_ZILVEXASSERT_H

// Internal consistency checks.  They stay on in every build type: ordinary
// input never reaches them, and a model that breaks one must not run on with
// a corrupted state.  A failure writes one line naming the asserted
// expression, the source name and its line, then aborts.
//
// Keep side effects out of the checked expression: compute first, then check
// the result (use ZILVEX_CHECK to report a text other than the code).

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void zilvexAssertFail(const char* expression, const char* source, int line)
{
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, source, line);
  std::fflush(stderr);
  std::abort();
}

// ZILVEX_ASSERT(cond, "Heap", 171) reports the text of cond.
#define ZILVEX_ASSERT(cond, source, line) \
  ((cond) ? static_cast<void>(0) : zilvexAssertFail(#cond, (source), (line)))

// ZILVEX_CHECK(ok, "text", "PVModel", 12) reports the given text.
#define ZILVEX_CHECK(cond, text, source, line) \
  ((cond) ? static_cast<void>(0) : zilvexAssertFail((text), (source), (line)))

#endif  // ZILVEX_BASECLASSES_ZILVEXASSERT_H
