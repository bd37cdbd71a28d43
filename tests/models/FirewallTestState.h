#ifndef ZILVEX_TESTS_MODELS_FIREWALLTESTSTATE_H
#define ZILVEX_TESTS_MODELS_FIREWALLTESTSTATE_H

// A plain state of the firewall model for exercising the rules without the
// framework: one value per table position, read and written through an
// outcome's slot list the way the model's outcome classes do.

#include <string>
#include <vector>

#include "models/firewall/FirewallModelLayout.h"

struct FirewallTestState {
  const FirewallModelLayout* layout;
  std::vector<float> value;  // every value of the model is exact in a float

  explicit FirewallTestState(const FirewallModelLayout& l) : layout(&l)
  {
    for (const LayoutVariable& v : l.variables)
      value.push_back(v.initial);
  }

  float& operator[](const std::string& name)
  {
    const int p = layout->positionOf(name);
    if (p < 0)
      throw std::out_of_range(name);
    return value[p];
  }

  const LayoutStep& step(const std::string& name) const
  {
    for (const LayoutStep& s : layout->steps)
      if (name == s.name())
        return s;
    throw std::out_of_range(name);
  }
};

// The accessor the rules read through: slot k of the step's outcomes.
struct SlotView {
  const std::vector<int>* slots;
  std::vector<float>* state;

  SlotView(FirewallTestState& s, const LayoutStep& step)
    : slots(&s.layout->outcomes[step.firstOutcome].slots), state(&s.value)
  {
  }

  short s(int k) const { return static_cast<short>((*state)[(*slots)[k]]); }
  float f(int k) const { return (*state)[(*slots)[k]]; }
  char c(int k) const { return static_cast<char>((*state)[(*slots)[k]]); }
  bool b(int k) const { return (*state)[(*slots)[k]] != 0.0f; }
  void set(int k, short v) const { (*state)[(*slots)[k]] = static_cast<float>(v); }
};

#endif  // ZILVEX_TESTS_MODELS_FIREWALLTESTSTATE_H
