#ifndef ZILVEX_REWARD_IMPULSENODECLASS_H
#define ZILVEX_REWARD_IMPULSENODECLASS_H

// One impulse of a reward node: a reward earned when a named action fires.
// The same class is the impulse's definition (given to the node's
// AddImpulse) and the type of the impulse's workers, which the definition
// creates with CreateWorkers.

class BaseModelClass;

class ImpulseNodeClass {
public:
  BaseModelClass*** modelSlots;  // one per model dependency; set up by the concrete class
  BaseModelClass* model;  // instance of the model that holds the impulse's action
  char* name;  // owned copy (new[]) of the node's name
  int workerIndex;
  int impulseIndex;
  int numDependencies;
  int nodeId;
  double value;
  double square;
  double start;
  double stop;

  ImpulseNodeClass();
  virtual ~ImpulseNodeClass();

  ImpulseNodeClass(const ImpulseNodeClass&) = delete;
  ImpulseNodeClass& operator=(const ImpulseNodeClass&) = delete;

  // Final evaluation at the end of a run.
  virtual void EndAccumulate(double now) = 0;
  // The impulse's reward function; the framework never calls it.
  virtual double ImpulseFunction() = 0;
  // Evaluation when the impulse's action fires; sets value and square.
  virtual void Accumulate(double now, double lastChange) = 0;
  // Evaluation on the current state of its models; sets value and square.
  virtual void CurrentReward() = 0;
  // Start of a batch.
  virtual void ResetImpulse() = 0;
  // A new array of n workers of this impulse (owned by the caller).
  virtual ImpulseNodeClass** CreateWorkers(int n) = 0;

  void DefineName(const char* text, int impulseIndex, int workerIndex);
  void Reset();

  // Both return b when a and b are equal or unordered.
  static double min(double a, double b) { return a < b ? a : b; }
  static double max(double a, double b) { return a > b ? a : b; }
};

#endif  // ZILVEX_REWARD_IMPULSENODECLASS_H
