#ifndef ZILVEX_MODELS_FIREWALL_FIREWALLSTUDY_H
#define ZILVEX_MODELS_FIREWALL_FIREWALLSTUDY_H

// The study of a firewall configuration: one experiment, no global
// variables.  The configuration's study class names itself and builds its
// reward model.

#include <string>

#include "study/BaseStudyClass.h"

class FirewallStudy : public BaseStudyClass {
public:
  // className prefixes the study's messages about global variables.
  explicit FirewallStudy(const char* className);
  ~FirewallStudy() override;

  void PrintGlobalValues(int experiment) override;
  void* GetGVValue(char* name) override;
  void OverrideGVValue(char* name, void* value) override;

protected:
  // Deletes the current reward model, if any.
  void dropRewardModel();

private:
  std::string className_;
};

#endif  // ZILVEX_MODELS_FIREWALL_FIREWALLSTUDY_H
