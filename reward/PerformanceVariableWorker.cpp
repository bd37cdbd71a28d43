#include "reward/PerformanceVariableWorker.h"

#include <iostream>

#include "BaseClasses/CopyText.h"
#include "reward/PerformanceVariableNode.h"

PerformanceVariableWorker::PerformanceVariableWorker()
  : modelSlots(nullptr), node(nullptr), numModelSlots(0), name(nullptr), index(-1), nodeId(-1),
    value(0.0), square(0.0), weight(0.0), start(0.0), stop(0.0)
{
}

// The name belongs to the owning node, which releases it.
PerformanceVariableWorker::~PerformanceVariableWorker() {}

void PerformanceVariableWorker::CurrentReward()
{
  std::cerr << "!! Calling PerformanceVariableWorker::CurrentReward()" << std::endl;
}

void PerformanceVariableWorker::Reset()
{
  value = 0.0;
  square = 0.0;
}

double PerformanceVariableWorker::getTotalReward()
{
  return node->sum;
}

void PerformanceVariableWorker::DefineName(const char* text, int i)
{
  // A renamed worker drops its previous copy, which nobody else holds.
  char* copy = copyText(text);
  delete[] name;
  name = copy;
  index = i;
}

void PerformanceVariableWorker::SetPerformanceVariableNodePtr(PerformanceVariableNode* n)
{
  node = n;
}
