#ifndef ZILVEX_BASECLASSES_STATE_H
#define ZILVEX_BASECLASSES_STATE_H

// Base of a snapshot of one model's local state.

#include <cstdio>

class BaseModelClass;

class State {
public:
  virtual int hash() { return 1; }
  // Snapshots that derive from this answer with a byte comparison (0 when
  // equal); the base answers 1 (true).
  virtual int compare(State const& other) const;
  virtual void print() = 0;
  virtual int fwriteState(FILE* f) = 0;
  virtual int freadState(FILE* f) = 0;
  virtual State& operator=(State const& other) = 0;
  virtual ~State() = default;
  virtual void SetState(BaseModelClass const* model) = 0;
  virtual void GetState(BaseModelClass const* model) = 0;
  virtual void* GetStatePtr() = 0;

protected:
  State() = default;
  State(const State&) = default;
};

#endif  // ZILVEX_BASECLASSES_STATE_H
