#ifndef ZILVEX_SIMULATOR_EVENTHANDLE_H
#define ZILVEX_SIMULATOR_EVENTHANDLE_H

#include <list>

class BaseActionClass;
class Event;

// The simulator's reactivation list: groups scheduled while their
// reactivation predicate held, newest first.
using ReactivationList = std::list<BaseActionClass*>;

// Scheduling record of one group: where its event sits in the event list's
// heap (null when it has none) and its node in the reactivation list.
struct EventHandle {
  Event** eventSlot = nullptr;
  bool notInReactivationList = true;
  ReactivationList::iterator reactivationPos{};
};

#endif  // ZILVEX_SIMULATOR_EVENTHANDLE_H
