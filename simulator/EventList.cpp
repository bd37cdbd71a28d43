/*
 * Keeps a pool of reusable Event objects and a heap vector of pointers to them. An insert copies
 * the caller's event into a pooled object. Each move of an entry writes its new slot address into
 * the group's EventHandle. Remove and ModifyKey turn that slot back into a position, sift up, and
 * sift down only when the entry did not rise. Earliest gathers the entries tied with the root and
 * draws one of them by group weight.
 */
#include "simulator/EventList.h"

#include <initializer_list>

#include "BaseClasses/BaseActionClass.h"
#include "random/Distributions.h"
#include "simulator/EventHandle.h"

namespace {

// An event with no group or no handle is stored without bookkeeping.
void SetSlot(Event* e, Event** slot)
{
  if (e->action != nullptr && e->action->eventHandle != nullptr) {
    e->action->eventHandle->eventSlot = slot;
  }
}

}  // namespace

EventList::EventList(int n) : numEvents(0)
{
  // A negative size counts as 0; TakeFromPool still allocates on demand.
  if (n < 0) {
    n = 0;
  }
  pool.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    pool.push_back(new Event());
  }
  // n null slots, so the first n inserts never reallocate the vector and the stored slot addresses
  // stay valid.
  heap.assign(static_cast<size_t>(n), nullptr);
  ties.reserve(static_cast<size_t>(n));
}

EventList::~EventList()
{
  // Heap events go back to the pool first, so the loop below deletes each event exactly once.
  ClearEventList();
  for (Event* e : pool) {
    delete e;
  }
}

void EventList::Place(int position, Event* e)
{
  heap[static_cast<size_t>(position)] = e;
  SetSlot(e, &heap[static_cast<size_t>(position)]);
}

void EventList::Swap(int a, int b)
{
  Event* first = heap[static_cast<size_t>(a)];
  Place(a, heap[static_cast<size_t>(b)]);
  Place(b, first);
}

Event* EventList::TakeFromPool(const Event& e)
{
  if (pool.empty()) {
    return new Event(e);
  }
  Event* taken = pool.back();
  pool.pop_back();
  *taken = e;
  return taken;
}

bool EventList::Precedes(const Event* a, const Event* b)
{
  if (a->time < b->time) {
    return true;
  }
  if (a->time != b->time) {
    return false;
  }
  // Two statements: the order of the Rank calls is fixed.
  const int aRank = a->action->Rank();
  const int bRank = b->action->Rank();
  return aRank > bRank;
}

bool EventList::SameKey(const Event* a, const Event* b)
{
  if (a->time != b->time) {
    return false;
  }
  const int aRank = a->action->Rank();
  const int bRank = b->action->Rank();
  return aRank == bRank;
}

int EventList::BubbleUp(int i)
{
  while (i > 0) {
    // The parent of i is (i-1)/2: 5 and 6 both lead to 2.
    const int p = (i - 1) / 2;
    if (!Precedes(heap[static_cast<size_t>(i)], heap[static_cast<size_t>(p)])) {
      break;
    }
    Swap(p, i);
    i = p;
  }
  return i;
}

void EventList::BubbleDown(int i)
{
  for (;;) {
    const int l = 2 * i + 1;
    if (l >= numEvents) {
      return;
    }
    // Among equal keys the left child wins.
    int c = l;
    const int r = l + 1;
    if (r < numEvents && Precedes(heap[static_cast<size_t>(r)], heap[static_cast<size_t>(l)])) {
      c = r;
    }
    // The entry stays when the child merely ties with it.
    if (!Precedes(heap[static_cast<size_t>(c)], heap[static_cast<size_t>(i)])) {
      return;
    }
    Swap(i, c);
    i = c;
  }
}

void EventList::Insert(Event* e)
{
  // A null event is ignored; otherwise only a copy is stored, and the caller keeps e.
  if (e != nullptr) {
    Insert(*e);
  }
}

void EventList::Insert(const Event& e)
{
  Event* entry = TakeFromPool(e);
  if (numEvents == static_cast<int>(heap.size())) {
    heap.push_back(entry);
    // The vector may have moved: every handle must name the new storage.
    for (int k = 0; k < numEvents; ++k) {
      SetSlot(heap[static_cast<size_t>(k)], &heap[static_cast<size_t>(k)]);
    }
  } else {
    heap[static_cast<size_t>(numEvents)] = entry;
  }
  SetSlot(entry, &heap[static_cast<size_t>(numEvents)]);
  ++numEvents;
  BubbleUp(numEvents - 1);
}

void EventList::Remove(Event** slot)
{
  int position = PositionOf(slot);
  Event* removed = *slot;
  pool.push_back(removed);
  // The group's handle now shows no event.
  SetSlot(removed, nullptr);
  --numEvents;
  Event* last = heap[static_cast<size_t>(numEvents)];
  if (position == numEvents) {
    heap[static_cast<size_t>(numEvents)] = nullptr;
    return;
  }
  Place(position, last);
  heap[static_cast<size_t>(numEvents)] = nullptr;
  // The moved-in last entry may belong higher or lower, so it rises first and sinks only when it
  // stayed put.
  if (BubbleUp(position) == position) {
    BubbleDown(position);
  }
}

void EventList::ModifyKey(Event** slot)
{
  int i = PositionOf(slot);
  // The caller has changed the time in place, so the slot still names the entry.
  if (BubbleUp(i) == i) {
    BubbleDown(i);
  }
}

void EventList::ClearEventList()
{
  for (int k = 0; k < numEvents; ++k) {
    Event* e = heap[static_cast<size_t>(k)];
    pool.push_back(e);
    if (e->action != nullptr && e->action->eventHandle != nullptr) {
      e->action->eventHandle->eventSlot = nullptr;
      // Only the flag is reset; the reactivation list itself is not touched.
      e->action->eventHandle->notInReactivationList = true;
    }
    heap[static_cast<size_t>(k)] = nullptr;
  }
  numEvents = 0;
}

void EventList::FindEquals(int i)
{
  // Preorder from i, descending only into children with the same key. Heap order makes every
  // ancestor of a root tie a tie as well, so all of them are reached.
  ties.push_back(i);
  const Event* here = heap[static_cast<size_t>(i)];
  for (int child : {2 * i + 1, 2 * i + 2}) {
    if (child < numEvents && SameKey(here, heap[static_cast<size_t>(child)])) {
      FindEquals(child);
    }
  }
}

Event** EventList::Earliest()
{
  if (numEvents == 0) {
    return nullptr;
  }
  FindEquals(0);
  // A single candidate uses no random number.
  if (ties.size() == 1) {
    ties.clear();
    return &heap[0];
  }
  double total = 0.0;
  for (int position : ties) {
    total += heap[static_cast<size_t>(position)]->action->Weight();
  }
  double u = TheDistribution->generator->rnd();
  double threshold = total * u;
  // This is the fallback when the running sum never exceeds the threshold, for example when all
  // weights are 0.
  int chosen = ties.back();
  double running = 0.0;
  for (int position : ties) {
    running += heap[static_cast<size_t>(position)]->action->Weight();
    // With weights 1 and 3 and u = 0.5, the threshold is 2. The running sum reaches 1, then 4, so
    // the second entry is chosen.
    if (running > threshold) {
      chosen = position;
      break;
    }
  }
  ties.clear();
  return &heap[static_cast<size_t>(chosen)];
}

int EventList::IsValid()
{
  // Only times are compared here, not ranks. A child that is earlier than its parent returns its
  // own index.
  for (int j = 0; 2 * j + 1 < numEvents; ++j) {
    int l = 2 * j + 1;
    int r = l + 1;
    double t = heap[static_cast<size_t>(j)]->time;
    if (t > heap[static_cast<size_t>(l)]->time) {
      return l;
    }
    if (r < numEvents && t > heap[static_cast<size_t>(r)]->time) {
      return r;
    }
  }
  for (int k = 0; k < numEvents; ++k) {
    Event* e = heap[static_cast<size_t>(k)];
    if (e->action == nullptr || e->action->eventHandle == nullptr
        || e->action->eventHandle->eventSlot != &heap[static_cast<size_t>(k)]) {
      // A handle that does not point back at its slot is reported as 100000 plus that position.
      return 100000 + k;
    }
  }
  for (size_t k = static_cast<size_t>(numEvents); k < heap.size(); ++k) {
    if (heap[k] != nullptr) {
      // A non-null slot past numEvents returns its index.
      return static_cast<int>(k);
    }
  }
  for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
    for (int k = 0; k < numEvents; ++k) {
      if (heap[static_cast<size_t>(k)] == *it) {
        // An event that is both pooled and in the heap returns minus its position.
        return -k;
      }
    }
  }
  return 0;
}

void EventList::PrintList(std::ostream& out)
{
  out << "------------------Event List-----------------" << std::endl;
  for (int k = 0; k < numEvents; ++k) {
    Event* e = heap[static_cast<size_t>(k)];
    out << "(" << (e->action != nullptr ? e->action->name : "") << ") " << e->enablingTime
        << " --> " << e->time << std::endl;
  }
  out << "---------------------------------------------" << std::endl << std::endl;
}
