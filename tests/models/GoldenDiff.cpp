/*
 * Finds the first line at which a run's text departs from its golden text and words it for a
 * reader. Both texts are split with Lines and walked side by side up to the longer one. Each equal
 * observation line ("<digits>,<value>") raises a count for its variable. When the first differing
 * pair parses as observations of the same variable, that count is reported as the replication
 * along with both values. Any other differing pair, including one side having run out, is quoted
 * whole through Quoted.
 */
#include "tests/models/GoldenDiff.h"

#include <cstddef>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "tests/support/TestText.h"

namespace {

struct Observation {
  std::string variable;
  std::string value;
};

// "<digits>,<value>"; anything else (header and closing lines) is not one.
std::optional<Observation> ParseObservation(const std::string& line)
{
  // Rejects a comma in first place (an empty index) and a missing comma. So "3,0.5" gives variable
  // "3" and value "0.5", while ",5" and "x,5" give no observation.
  const std::size_t comma = line.find(',');
  if (comma == 0 || comma == std::string::npos)
    return std::nullopt;
  for (std::size_t i = 0; i < comma; ++i) {
    if (line[i] < '0' || line[i] > '9')
      return std::nullopt;
  }
  return Observation{line.substr(0, comma), line.substr(comma + 1)};
}

std::string Quoted(const std::vector<std::string>& lines, std::size_t i)
{
  // An index at or past the end means that side has no line there, which happens when one file is
  // shorter.
  return i < lines.size() ? "\"" + lines[i] + "\"" : "nothing (the file ends)";
}

}  // namespace

std::string FirstDifference(const std::string& golden, const std::string& run)
{
  if (golden == run)
    return "";
  const std::vector<std::string> expected = Lines(golden);
  const std::vector<std::string> actual = Lines(run);
  // Observations of one variable come in replication order across the
  // reports, so a variable's earlier lines count its replications.
  std::map<std::string, int> replications;
  // Runs to the longer length so that extra trailing lines on either side are reported as a
  // difference.
  for (std::size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
    const bool same = i < expected.size() && i < actual.size() && expected[i] == actual[i];
    const std::optional<Observation> want =
        i < expected.size() ? ParseObservation(expected[i]) : std::nullopt;
    if (same) {
      // Every earlier line was equal, because the loop returns at the first difference. The count
      // is therefore the number of earlier observations of this variable, starting from 0.
      if (want)
        ++replications[want->variable];
      continue;
    }
    const std::optional<Observation> got =
        i < actual.size() ? ParseObservation(actual[i]) : std::nullopt;
    std::ostringstream out;
    out << "line " << i + 1;
    if (want && got && want->variable == got->variable) {
      out << " (variable " << want->variable << ", replication " << replications[want->variable]
          << "): golden " << want->value << ", this run " << got->value;
    } else {
      out << ": golden " << Quoted(expected, i) << ", this run " << Quoted(actual, i);
    }
    return out.str();
  }
  // Reached only when the texts differ but every split line matched.
  return "the lines are equal; the files differ in their line ends";
}
