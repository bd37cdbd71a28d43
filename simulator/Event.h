/*
 * Copyable record of one scheduled firing: its time, its enabling time and its group. A
 * default-constructed event has time -1 and no group.
 */
#ifndef ZILVEX_SIMULATOR_EVENT_H
#define ZILVEX_SIMULATOR_EVENT_H

class BaseActionClass;

// A scheduled firing of a group.
class Event {
public:
  Event() = default;
  Event(double t, double enabling, BaseActionClass* a) : time(t), enablingTime(enabling), action(a)
  {
  }
  Event(const Event&) = default;
  Event& operator=(const Event&) = default;
  ~Event() = default;

  double time = -1.0;
  double enablingTime = 0.0;
  BaseActionClass* action = nullptr;
};

#endif  // ZILVEX_SIMULATOR_EVENT_H
