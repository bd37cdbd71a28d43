#ifndef ZILVEX_SIMULATOR_EVENTLIST_H
#define ZILVEX_SIMULATOR_EVENTLIST_H

#include <ostream>
#include <vector>

#include "simulator/Event.h"

// Binary min-heap of pooled events ordered by time, then by the higher rank
// of the scheduled group.  Every move of an entry writes its new heap slot
// into the group's EventHandle, so that a group's event is reached, removed
// or re-keyed without a search.
//
// Invariants, between calls:
// - no entry Precedes its parent (heap order by Precedes alone);
// - entries 0 .. numEvents-1 are in use, every later entry is null;
// - the group of entry k has eventSlot == &heap[k]; a group without an event
//   has a null eventSlot;
// - every Event is either pooled or in the heap, never both.
// An entry moves only when it strictly Precedes its neighbour, and among
// equal keys the left child wins: this fixes which of the tied events sit
// where, and so the preorder in which Earliest weighs them.
class EventList {
public:
  // The one scheduling order: a fires before b when its time is earlier, or
  // at the same time when its group's rank is higher.  Ranks are asked only
  // at equal times, a's first (the calls are part of the behaviour).
  static bool Precedes(const Event* a, const Event* b);
  // Same time and same rank (a's rank asked first): the events Earliest
  // draws among.
  static bool SameKey(const Event* a, const Event* b);

  explicit EventList(int n);
  ~EventList();

  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;

  void Insert(Event* e);
  void Insert(const Event& e);
  void Remove(Event** slot);
  void Remove(void* slot) { Remove(static_cast<Event**>(slot)); }
  void ModifyKey(Event** slot);
  void ClearEventList();
  // Slot of the next event to fire (ties in time and rank drawn by weight
  // with one uniform), or null when the list is empty.
  Event** Earliest();
  void FindEquals(int i);
  int BubbleUp(int i);
  void BubbleDown(int i);
  int IsValid();
  void PrintList(std::ostream& out);

  int GetNumEvents() const { return numEvents; }
  int GetPoolSize() const { return static_cast<int>(pool.size()); }

  // Free events; the back of the vector is the front of the pool.
  std::vector<Event*> pool;
  std::vector<Event*> heap;
  int numEvents;
  std::vector<int> ties;

private:
  int PositionOf(Event** slot) const { return static_cast<int>(slot - heap.data()); }
  void Place(int position, Event* e);
  void Swap(int a, int b);
  Event* TakeFromPool(const Event& e);
};

#endif  // ZILVEX_SIMULATOR_EVENTLIST_H
