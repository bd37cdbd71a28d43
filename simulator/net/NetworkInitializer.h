#ifndef ZILVEX_SIMULATOR_NET_NETWORKINITIALIZER_H
#define ZILVEX_SIMULATOR_NET_NETWORKINITIALIZER_H

// Starts the socket library for the lifetime of the program and stops it
// again.  On POSIX systems sockets need no start-up, so the start can only
// fail through the hook below; the error path is kept so that the program
// reacts the same way on every platform.
class NetworkInitializer {
public:
  NetworkInitializer();
  ~NetworkInitializer();

  NetworkInitializer(const NetworkInitializer&) = delete;
  NetworkInitializer& operator=(const NetworkInitializer&) = delete;

  // Error code of the socket-library start, 0 on success.
  static int StartSocketLibrary();
  static void StopSocketLibrary();
};

#endif  // ZILVEX_SIMULATOR_NET_NETWORKINITIALIZER_H
