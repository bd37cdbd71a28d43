/*
 * Construction starts the socket library and destruction stops it, so one object held for the
 * program's lifetime covers every socket use.
 */
#include "simulator/net/NetworkInitializer.h"

#include <iostream>
#include <stdexcept>
#include <string>

int NetworkInitializer::StartSocketLibrary()
{
  // POSIX sockets are always available; there is nothing to start.
  return 0;
}

void NetworkInitializer::StopSocketLibrary() {}

NetworkInitializer::NetworkInitializer()
{
  int error = StartSocketLibrary();
  if (error != 0) {
    std::string text = "Failure in enabling socket library: error = " + std::to_string(error);
    std::cerr << text << "\n";
    std::cerr.flush();
    // A nonzero code is printed and then thrown; the destructor never runs for a constructor that
    // throws, so nothing is stopped.
    throw std::runtime_error(text);
  }
}

NetworkInitializer::~NetworkInitializer()
{
  StopSocketLibrary();
}
