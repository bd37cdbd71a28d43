/*
 * A single-experiment study with no global variables; each GetPVModel call deletes the previous
 * reward model and has the subclass make a new one, so the study holds at most one at a time.
 */
#include "tests/support/OneExperimentStudy.h"

#include <iostream>

OneExperimentStudy::OneExperimentStudy(const char* name) : studyName(name)
{
  experimentNames.push_back("Experiment 1");
  numExps = 1;
}

OneExperimentStudy::~OneExperimentStudy()
{
  delete pvModel;
  pvModel = nullptr;
}

PVModel* OneExperimentStudy::GetPVModel(bool expand)
{
  // Any pointer returned by an earlier call is no longer valid after this one.
  delete pvModel;
  pvModel = NewPVModel(expand);
  return pvModel;
}

void OneExperimentStudy::OverrideGVValue(char* gvName, void*)
{
  std::cerr << "!! " << studyName << "::OverrideGVValue: Global Variable " << gvName
            << " does not exist." << std::endl;
}
