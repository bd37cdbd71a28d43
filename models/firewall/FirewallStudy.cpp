/*
 * Gives a firewall configuration a study with one experiment and no global variables, so every
 * global-variable query only reports an error.
 */
#include "models/firewall/FirewallStudy.h"

#include <iostream>

#include "reward/PVModel.h"

FirewallStudy::FirewallStudy(const char* className) : BaseStudyClass(), className_(className)
{
  experimentNames.push_back("Experiment 1");
  numExps = 1;
  // Zero-length arrays, since there are no global variables.
  gvNames = new char*[0];
  gvTypes = new char*[0];
}

FirewallStudy::~FirewallStudy()
{
  dropRewardModel();
}

void FirewallStudy::dropRewardModel()
{
  // Deleting a null pointer does nothing, so a second call is a no-op.
  delete pvModel;
  pvModel = nullptr;
}

void FirewallStudy::PrintGlobalValues(int)
{
  std::cout << "There are no global variables." << std::endl;
}

void* FirewallStudy::GetGVValue(char* name)
{
  std::cerr << "!! " << className_ << "::GetGVValue: Global Variable " << name << " does not exist."
            << std::endl;
  return nullptr;
}

void FirewallStudy::OverrideGVValue(char* name, void*)
{
  std::cerr << "!! " << className_ << "::OverrideGVValue: Global Variable " << name
            << " does not exist." << std::endl;
}
