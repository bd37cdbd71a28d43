#ifndef ZILVEX_REWARD_PERFORMANCEVARIABLEWORKER_H
#define ZILVEX_REWARD_PERFORMANCEVARIABLEWORKER_H

// Evaluates a reward function on one combination of model instances of its
// node and keeps the last value and its square, which the node adds into its
// sums.  A concrete worker supplies Reward_Function and sets up modelSlots:
// one entry per model dependency of the node, each pointing at one of the
// worker's own model-pointer members, which the node fills in at set-up.

class BaseModelClass;
class PerformanceVariableNode;

class PerformanceVariableWorker {
public:
  BaseModelClass*** modelSlots;  // set up and freed by the concrete worker
  PerformanceVariableNode* node;
  int numModelSlots;
  // Copy of the node's name (new[]); the owning node releases it with delete[].
  char* name;
  int index;
  int nodeId;
  double value;
  double square;
  double weight;
  double start;
  double stop;

  PerformanceVariableWorker();
  virtual ~PerformanceVariableWorker();

  PerformanceVariableWorker(const PerformanceVariableWorker&) = delete;
  PerformanceVariableWorker& operator=(const PerformanceVariableWorker&) = delete;

  virtual double Reward_Function() = 0;
  virtual void Accumulate(double now, double lastChange) = 0;
  virtual void CurrentReward();
  virtual void Reset();
  virtual double getTotalReward();

  void DefineName(const char* text, int index);
  void SetPerformanceVariableNodePtr(PerformanceVariableNode* node);
};

#endif  // ZILVEX_REWARD_PERFORMANCEVARIABLEWORKER_H
