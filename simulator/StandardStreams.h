#ifndef ZILVEX_SIMULATOR_STANDARDSTREAMS_H
#define ZILVEX_SIMULATOR_STANDARDSTREAMS_H

// The descriptors 0, 1 and 2 of a program started with one of them
// closed would be handed to the first files it opens, which would then
// receive its standard output or error.
class StandardStreams {
public:
  // Reopens each closed one of 0, 1 and 2 onto /dev/null; call it before
  // anything is opened.
  static void ReopenClosed();
};

#endif  // ZILVEX_SIMULATOR_STANDARDSTREAMS_H
