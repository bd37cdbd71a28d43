// The study base: experiment selection and names, and the override string.

#include <gtest/gtest.h>
#include <climits>
#include <cstdint>

#include <map>
#include <string>
#include <vector>

#include "study/BaseStudyClass.h"

namespace {

// A study whose global variables have the types their override letters
// select; it records every value it is handed.
class RecordingStudy : public BaseStudyClass {
public:
  // One value handed to OverrideGVValue, converted to double so calls of every type compare alike.
  struct Call {
    std::string name;
    double value;
  };
  std::vector<Call> calls;
  // Each name maps to the type letter its value is read as. at() throws for an unlisted name, so
  // an unexpected call fails the test. "%s%n" checks that a name is never used as a format.
  std::map<std::string, char> types{{"x", 'd'},  {"b", 'd'},      {"rate", 'd'}, {"flag", 'b'},
                                    {"n", 'i'},  {"letter", 'c'}, {"big", 'l'},  {"sh", 's'},
                                    {"fl", 'f'}, {"%s%n", 'd'}};

  void OverrideGVValue(char* name, void* value) override
  {
    double v = 0.0;
    switch (types.at(name)) {
    case 'd':
      v = *static_cast<double*>(value);
      break;
    case 'b':
      v = *static_cast<bool*>(value) ? 1.0 : 0.0;
      break;
    case 'i':
      v = *static_cast<int*>(value);
      break;
    case 'c':
      v = *static_cast<char*>(value);
      break;
    case 'l':
      // 'l' is read as a 32-bit integer, so -2147483648 fits exactly.
      v = *static_cast<std::int32_t*>(value);
      break;
    case 's':
      v = *static_cast<short*>(value);
      break;
    case 'f':
      v = *static_cast<float*>(value);
      break;
    }
    calls.push_back({name, v});
  }
};

}  // namespace

TEST(BaseStudyClass, SetGVsSelectsTheExperimentAndAnnouncesIt)
{
  // Negative and large experiment numbers are stored as given and announced on stdout.
  for (int experiment : {0, -1, 12}) {
    BaseStudyClass study;
    testing::internal::CaptureStdout();
    study.SetGVs(experiment);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "basestudyclass::SetGVs(" + std::to_string(experiment) + ")\n");
    EXPECT_EQ(study.currentExperiment, experiment);
  }
}

TEST(BaseStudyClass, ExperimentNamesComeFromTheStoredListOrAreNumbered)
{
  BaseStudyClass study;
  study.experimentNames = {"Baseline"};
  EXPECT_STREQ(study.GetCurrentExpName(), "Baseline");
  study.currentExperiment = 4;
  // Index 4 lies past the single stored name, so the name is numbered as index plus one: 4 gives
  // "Experiment 5", -1 gives "Experiment 0".
  EXPECT_STREQ(study.GetCurrentExpName(), "Experiment 5");
  study.currentExperiment = -1;
  EXPECT_STREQ(study.GetCurrentExpName(), "Experiment 0");
  // The last int experiment is numbered without overflow.
  study.currentExperiment = INT_MAX;
  // INT_MAX + 1 is printed as 2147483648 and INT_MIN + 1 as -2147483647, so the sum is taken wider
  // than int.
  EXPECT_STREQ(study.GetCurrentExpName(), "Experiment 2147483648");
  EXPECT_STREQ(study.GetExpName(INT_MIN), "Experiment -2147483647");
  study.currentExperiment = 0;
  EXPECT_STREQ(study.GetExpName(0), "Experiment 1") << "stored names are not consulted";
  const char* first = study.GetExpName(9);
  EXPECT_STREQ(first, "Experiment 10");
  study.currentExperiment = 2;
  // Both calls return the same buffer, so each call overwrites the text of the one before.
  EXPECT_EQ(study.GetCurrentExpName(), first) << "one shared buffer";
}

TEST(BaseStudyClass, OverrideStringPassesTypedValuesByName)
{
  // The text is colon-separated type:name:value triples, and empty tokens are skipped. Bool is 1
  // for any nonzero value. Integers take C base prefixes (0x10 is 16, 010 is 8) and ignore
  // trailing text. An unknown type letter prints a message and skips its name and value. A missing
  // value prints a message without a newline and stops, keeping triples already applied.
  struct Case {
    const char* text;
    std::vector<RecordingStudy::Call> calls;
    std::string out;
  } cases[] = {
      {"d:rate:0.5", {{"rate", 0.5}}, ""},
      {"::d:x:1::", {{"x", 1.0}}, ""},
      {"b:flag:2:i:n:0x10", {{"flag", 1.0}, {"n", 16.0}}, ""},
      {"b:flag:0", {{"flag", 0.0}}, ""},
      {"x:a:1:d:b:2", {{"b", 2.0}}, "Type x not recognized\n"},
      {"double:x:3", {{"x", 3.0}}, ""},  // only the first letter counts
      {"d:rate", {}, "Not enough double override tokens"},
      {"d:x:1:i", {{"x", 1.0}}, "Not enough double override tokens"},
      {"", {}, ""},
      {":::", {}, ""},
      {"c:letter:xyz", {{"letter", 'x'}}, ""},
      {"i:n:12abc", {{"n", 12.0}}, ""},
      {"i:n:010", {{"n", 8.0}}, ""},
      {"i:n:abc", {{"n", 0.0}}, ""},  // no conversion: the zero value
      {"d:x:zz", {{"x", 0.0}}, ""},
      {"l:big:-2147483648", {{"big", -2147483648.0}}, ""},
      {"s:sh:-7", {{"sh", -7.0}}, ""},
      {"f:fl:0.1", {{"fl", static_cast<double>(0.1f)}}, ""},
      {"d:%s%n:4", {{"%s%n", 4.0}}, ""},  // a name is data, never a format
  };
  for (const Case& c : cases) {
    RecordingStudy study;
    testing::internal::CaptureStdout();
    study.overrideGVs(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.text;
    ASSERT_EQ(study.calls.size(), c.calls.size()) << c.text;
    for (std::size_t i = 0; i < c.calls.size(); i++) {
      EXPECT_EQ(study.calls[i].name, c.calls[i].name) << c.text;
      EXPECT_EQ(study.calls[i].value, c.calls[i].value) << c.text;
    }
  }
}

TEST(BaseStudyClass, NullOverrideStringDoesNothing)
{
  RecordingStudy study;
  testing::internal::CaptureStdout();
  // A null string prints nothing and hands over no values.
  study.overrideGVs(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(study.calls.empty());
}
