// Firing step, initial scheduling and the affects lists that keep the event
// list consistent with the model after each firing.

#include <vector>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "reward/PVModel.h"
#include "simulator/Event.h"
#include "simulator/EventList.h"
#include "simulator/SimulatorClass.h"
#include "simulator/trace/TraceFileContainer.h"

// Keeps the event list in step with the model as actions fire. At start-up, a
// GenerateConnectivityList form gives each action an affects list: the groups whose enabling may
// change when that action fires. The enabled groups are then scheduled. SimStep expects
// nextEventSlot, now and actionToFire to name the earliest event. It removes that event and fires
// its group through the PV model. It then resamples or drops reactivating groups, removes the
// events of affected groups whose enabling changed, and schedules affected groups that are enabled
// but have no event. A group's membership in reactivationList is mirrored by its Reactivation flag
// and its handle's iterator, which Join and Drop update together.
void SimulatorClass::JoinReactivationList(BaseActionClass* group)
{
  group->Reactivation = true;
  reactivationList.push_front(group);
  group->eventHandle->notInReactivationList = false;
  group->eventHandle->reactivationPos = reactivationList.begin();
}

// The flag is always cleared, but the list entry is erased only when the handle records one, so a
// second drop leaves the list unchanged.
void SimulatorClass::DropReactivationMembership(BaseActionClass* group)
{
  group->Reactivation = false;
  if (!group->eventHandle->notInReactivationList) {
    reactivationList.erase(group->eventHandle->reactivationPos);
    group->eventHandle->notInReactivationList = true;
  }
}

// Fills the shared scratch event and inserts it: at now 4.0 with a sample of 1.5, the event is due
// at 5.5. A group whose ReactivationPredicate holds joins the reactivation list first.
void SimulatorClass::ScheduleGroup(BaseActionClass* group)
{
  const double delay = group->SampleDistribution();
  scratchEvent->time = delay + now;
  scratchEvent->enablingTime = now;
  scratchEvent->action = group;
  if (group->ReactivationPredicate()) {
    JoinReactivationList(group);
  }
  eventList->Insert(*scratchEvent);
}

// Returns false when no event is left after the firing, which ends the caller's loop; otherwise it
// advances now to the next event's time.
bool SimulatorClass::SimStep()
{
  eventList->Remove(nextEventSlot);
  pvModel->Accumulate(now);
  traceContainer->printPreFireAction(actionToFire);
  traceContainer->printFireAction(actionToFire, now);
  lastFired = pvModel->FireAction(actionToFire, now);
  if (lastFired == nullptr) {
    // A group that came up with no enabled member fired nothing (possible
    // only when no affects lists were built): nothing is rescheduled.
    lastFired = placeholderAction;
  }
  ++actionsFired;
  traceContainer->printPostFireAction(actionToFire, lastFired);

  // Removal runs before insertion over the same affects list, so a group dropped for an enabling
  // change can be scheduled anew in the same step when it is enabled and has no event slot.
  CheckReactivationList();
  RemoveAffectedActions();
  InsertAffectedActions();

  nextEventSlot = eventList->Earliest();
  if (nextEventSlot == nullptr) {
    return false;
  }
  now = (*nextEventSlot)->time;
  actionToFire = (*nextEventSlot)->action;
  return true;
}

bool SimulatorClass::SimStepSS()
{
  return SimStep();
}

// The next iterator is saved before the current group is erased or pushed. A rejoined group goes
// to the front, behind the walk, so this pass does not visit it again. A resampled event keeps its
// slot and is reordered with ModifyKey.
void SimulatorClass::CheckReactivationList()
{
  auto it = reactivationList.begin();
  while (it != reactivationList.end()) {
    auto following = std::next(it);
    BaseActionClass* group = *it;
    EventHandle* handle = group->eventHandle;
    if (handle->eventSlot == nullptr) {
      DropReactivationMembership(group);
    } else if (!group->Enabled()) {
      eventList->Remove(handle->eventSlot);
      DropReactivationMembership(group);
    } else if (group->ReactivationFunction()) {
      Event* event = *handle->eventSlot;
      event->time = group->SampleDistribution() + now;
      event->enablingTime = now;
      eventList->ModifyKey(handle->eventSlot);
      DropReactivationMembership(group);
      if (group->ReactivationPredicate()) {
        JoinReactivationList(group);
      }
    }
    it = following;
  }
}

// An event is dropped when its group's enabling changed or, for a group in the reactivation list,
// when ReactivationFunction holds. Groups without an event are skipped.
void SimulatorClass::RemoveAffectedActions()
{
  for (affectsCursor = lastFired->affects; affectsCursor != nullptr;
       affectsCursor = affectsCursor->next) {
    BaseActionClass* group = affectsCursor->group;
    EventHandle* handle = group->eventHandle;
    if (handle->eventSlot == nullptr) {
      continue;
    }
    bool remove = group->EnablingChange();
    if (!remove && group->Reactivation) {
      remove = group->ReactivationFunction();
    }
    if (remove) {
      eventList->Remove(handle->eventSlot);
      DropReactivationMembership(group);
    }
  }
}

void SimulatorClass::InsertAffectedActions()
{
  for (affectsCursor = lastFired->affects; affectsCursor != nullptr;
       affectsCursor = affectsCursor->next) {
    BaseActionClass* group = affectsCursor->group;
    if (group->Enabled() && group->eventHandle->eventSlot == nullptr) {
      ScheduleGroup(group);
    }
  }
}

// With 10 groups and 3 enabled, 3 < 10/2, so the 3 are copied into an exact-size array; each array
// gets at least one slot.
int SimulatorClass::GenerateInitialEnabledList()
{
  const int numGroups = pvModel->NumGroups;
  delete[] initialEnabled;
  numInitialEnabled = 0;
  initialEnabled = new BaseGroupClass*[numGroups > 0 ? numGroups : 1];
  for (int i = 0; i < numGroups; ++i) {
    if (groups[i]->Enabled()) {
      initialEnabled[numInitialEnabled++] = groups[i];
    }
  }
  if (numInitialEnabled < numGroups / 2) {
    BaseGroupClass** trimmed = new BaseGroupClass*[numInitialEnabled > 0 ? numInitialEnabled : 1];
    for (int i = 0; i < numInitialEnabled; ++i) {
      trimmed[i] = initialEnabled[i];
    }
    delete[] initialEnabled;
    initialEnabled = trimmed;
  }
  return 0;
}

int SimulatorClass::GenerateCompleteEventList()
{
  for (int i = 0; i < numInitialEnabled; ++i) {
    initialEnabled[i]->Enabled();
    ScheduleGroup(initialEnabled[i]);
  }
  return 0;
}

// Checks every group's enabling at this moment instead of using initialEnabled.
int SimulatorClass::GenerateCompleteEventListSS()
{
  for (int i = 0; i < pvModel->NumGroups; ++i) {
    if (groups[i]->Enabled()) {
      ScheduleGroup(groups[i]);
    }
  }
  return 0;
}

// stamp[g] holds the id of the last action that entered group g, so each (action, group) pair is
// entered once without a search. This works because each action is visited once. If action 7
// reaches group 3 through two state variables, the second time stamp[3] is 7 and the pair is
// skipped.
short SimulatorClass::GenerateConnectivityList()
{
  const int size = BaseActionClass::MaxID + 1;
  std::vector<int> stamp(static_cast<size_t>(size), -1);
  for (int i = 0; i < pvModel->NumActions; ++i) {
    BaseActionClass* action = pvModel->actions[i];
    const int id = action->actionId;
    BaseActionClass* group = groups[action->groupId];
    if (stamp[static_cast<size_t>(group->actionId)] != id) {
      AddActionAffects(group, action);
      stamp[static_cast<size_t>(group->actionId)] = id;
    }
    List<BaseStateVariableClass>& affected = action->affectedSVs;
    for (int s = 0; s < affected.getNumItems(); ++s) {
      BaseStateVariableClass* sv = affected.getItem(s);
      const int enabledCount = sv->getNumEnabledActions();
      for (int j = 0; j < enabledCount; ++j) {
        BaseActionClass* enabled = sv->getEnabledAction(j);
        BaseActionClass* group2 = groups[enabled->groupId];
        if (stamp[static_cast<size_t>(group2->actionId)] != id) {
          stamp[static_cast<size_t>(group2->actionId)] = id;
          AddActionAffects(group2, action);
        }
      }
    }
  }
  return 0;
}

// With SIMTEST unset, mode is 1. The fired action's list receives the group of every action with
// an enabling state variable it affects. The n*n byte table marks pairs already entered: 1000 ids
// take 10^6 bytes. Mode 0 searches the list instead.
short SimulatorClass::GenerateConnectivityListOld()
{
  const size_t n = static_cast<size_t>(BaseActionClass::MaxID) + 1;
  bool isSet = false;
  const int simTest = ReadSimTest(isSet);
  const int mode = isSet ? simTest : 1;
  // Pairs (action id, group id) already entered; mode 0 searches the list
  // instead.
  std::vector<unsigned char> done;
  if (mode != 0) {
    done.assign(n * n, 0);
  }
  auto enter = [&](BaseActionClass* group, BaseActionClass* action) {
    if (mode == 0) {
      AddActionAffectsOld(group, action);
      return;
    }
    unsigned char& mark =
        done[static_cast<size_t>(action->actionId) * n + static_cast<size_t>(group->actionId)];
    if (mark == 0) {
      mark = 1;
      AddActionAffects(group, action);
    }
  };
  for (int i = 0; i < pvModel->NumActions; ++i) {
    BaseActionClass* action = pvModel->actions[i];
    BaseActionClass* group = groups[action->groupId];
    enter(group, action);
    List<BaseStateVariableClass>& enabling = action->enablingSVs;
    for (int s = 0; s < enabling.getNumItems(); ++s) {
      BaseStateVariableClass* sv = enabling.getItem(s);
      const int affectingCount = sv->getNumAffectingActions();
      for (int k = 0; k < affectingCount; ++k) {
        enter(group, sv->getAffectingAction(k));
      }
    }
  }
  return 0;
}

// Prepends without checking for duplicates, so callers must enter each pair only once; the list
// ends up in reverse order of entry.
int SimulatorClass::AddActionAffects(BaseActionClass* group, BaseActionClass* action)
{
  AffectsNode* node = new AffectsNode();
  node->group = group;
  node->next = action->affects;
  action->affects = node;
  return 0;
}

// Appends at the tail unless the group is already present, so the order of entry is kept.
int SimulatorClass::AddActionAffectsOld(BaseActionClass* group, BaseActionClass* action)
{
  if (action->affects == nullptr) {
    action->affects = new AffectsNode();
    action->affects->group = group;
    return 0;
  }
  AffectsNode* last = action->affects;
  for (AffectsNode* node = action->affects; node != nullptr; node = node->next) {
    if (node->group == group) {
      return 0;
    }
    last = node;
  }
  last->next = new AffectsNode();
  last->next->group = group;
  return 0;
}

// Frees every node and leaves the action with an empty list, ready for a new build.
void SimulatorClass::ClearActionAffectsList(BaseActionClass* action)
{
  AffectsNode* node = action->affects;
  while (node != nullptr) {
    AffectsNode* next = node->next;
    delete node;
    node = next;
  }
  action->affects = nullptr;
}
