#ifndef ZILVEX_SIMULATOR_GLOBALDEBUGLEVEL_H
#define ZILVEX_SIMULATOR_GLOBALDEBUGLEVEL_H

// Debug level of the run (option -d); 2 at program start.
extern int GlobalDebugLevel;

#endif  // ZILVEX_SIMULATOR_GLOBALDEBUGLEVEL_H
