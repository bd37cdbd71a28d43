/*
 * Reads the process's processor time, truncated to whole milliseconds, or 0 when the clock cannot
 * be read.
 */
#include "simulator/ProcessorClock.h"

#include <ctime>

double ProcessorClock::Milliseconds()
{
  timespec now{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) {
    return 0.0;
  }
  long long ms = static_cast<long long>(now.tv_sec) * 1000LL + now.tv_nsec / 1000000L;
  return static_cast<double>(ms);
}
