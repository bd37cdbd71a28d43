/*
 * A leaf action whose behaviour comes from its std::function fields. Enabled keeps the previous
 * answer so that EnablingChange can report a flip, and the counters record delay samples and
 * firings.
 */
#include "tests/support/ScriptedAction.h"

ScriptedAction::ScriptedAction(const char* actionName, int group)
{
  BaseGroupClassInitialize(actionName, group, DistributionDefault, ExecutionPolicyDefault, 0, 0,
                           false);
  // Setting selected to the action itself makes it its own group's choice.
  selected = this;
}

bool ScriptedAction::Enabled()
{
  enabledBefore = enabledNow;
  enabledNow = enabledFn();
  return enabledNow;
}

double ScriptedAction::SampleDistribution()
{
  ++sampleCount;
  return delayFn();
}

BaseActionClass* ScriptedAction::Fire()
{
  ++fireCount;
  effectFn();
  return this;
}

bool ScriptedAction::EnablingChange()
{
  // This calls enabledFn again and shifts the old answer into enabledBefore; false before and true
  // now gives true.
  Enabled();
  return enabledBefore != enabledNow;
}
