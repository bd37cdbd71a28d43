#ifndef ZILVEX_SIMULATOR_PROCESSORCLOCK_H
#define ZILVEX_SIMULATOR_PROCESSORCLOCK_H

// Processor time used by this process, in whole milliseconds.
class ProcessorClock {
public:
  static double Milliseconds();
};

// The simulator's timer record: the processor-clock reading at its start.
struct CpuTimer {
  double startTicks = 0.0;
};

#endif  // ZILVEX_SIMULATOR_PROCESSORCLOCK_H
