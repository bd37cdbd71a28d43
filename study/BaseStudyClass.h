#ifndef ZILVEX_STUDY_BASESTUDYCLASS_H
#define ZILVEX_STUDY_BASESTUDYCLASS_H

// Base of every study: the global variables (named model parameters), the
// experiments and their names, and the reward model the simulator runs.
// A concrete study fills in its global variables and experiment names and
// builds the reward model on request.

#include <string>
#include <vector>

class PVModel;

class BaseStudyClass {
public:
  // Owned arrays of numGVs owned texts, all allocated with new[].
  char** gvNames;
  char** gvTypes;
  PVModel* pvModel;  // owned and deleted by the concrete study
  unsigned int numGVs;
  unsigned int numExps;
  int currentExperiment;
  std::vector<std::string> experimentNames;

  BaseStudyClass();
  virtual ~BaseStudyClass();

  BaseStudyClass(const BaseStudyClass&) = delete;
  BaseStudyClass& operator=(const BaseStudyClass&) = delete;

  // Clears the fields without releasing anything.
  void init();

  unsigned int GetNumGVs() const { return numGVs; }
  char* GetGVName(int i) const { return gvNames[i]; }
  char* GetGVType(int i) const { return gvTypes[i]; }
  unsigned int GetNumExps() const { return numExps; }

  // Both return one shared static buffer when no stored name applies; a
  // later call overwrites the text an earlier call returned.
  const char* GetCurrentExpName() const;
  const char* GetExpName(int i) const;

  // Applies an override string: triples type:name:value separated by colons.
  void overrideGVs(const char* text);

  virtual PVModel* GetPVModel(bool expand);
  virtual void SetGVs(int experiment);
  virtual void PrintGlobalValues(int experiment);
  virtual void* GetGVValue(char* name);
  virtual void OverrideGVValue(char* name, void* value);

  // The buffer of GetExpName and GetCurrentExpName.
  static char str[128];
};

#endif  // ZILVEX_STUDY_BASESTUDYCLASS_H
