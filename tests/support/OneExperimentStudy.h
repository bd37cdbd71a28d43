#ifndef ZILVEX_TESTS_SUPPORT_ONEEXPERIMENTSTUDY_H
#define ZILVEX_TESTS_SUPPORT_ONEEXPERIMENTSTUDY_H

// A study of one experiment ("Experiment 1") without global variables,
// whose reward model is made anew on each request.

#include "reward/PVModel.h"
#include "study/BaseStudyClass.h"

class OneExperimentStudy : public BaseStudyClass {
public:
  // `studyName` names the study in its messages.
  explicit OneExperimentStudy(const char* studyName);
  ~OneExperimentStudy() override;
  PVModel* GetPVModel(bool expand) override;
  // There are no global variables: every name is reported as unknown.
  void OverrideGVValue(char* gvName, void* value) override;

protected:
  virtual PVModel* NewPVModel(bool expand) = 0;

private:
  const char* studyName;
};

// The study of a test program: made by the first GenerateStudy, deleted by
// DestructStudy.
template <class Study>
class ProgramStudy {
public:
  static BaseStudyClass* Get()
  {
    if (instance == nullptr)
      instance = new Study();
    return instance;
  }
  static void Destroy()
  {
    delete instance;
    instance = nullptr;
  }

private:
  static inline BaseStudyClass* instance = nullptr;
};

#endif  // ZILVEX_TESTS_SUPPORT_ONEEXPERIMENTSTUDY_H
