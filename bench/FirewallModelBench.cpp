// Benchmarks of the firewall models, side by side in one run:
//
// - the adversary's first decision (from the initial state, horizon 5) by
//   the plain uncached search (mode 0) and by the cached decision with an
//   empty cache and nothing solved yet (mode 3), with the number of nodes
//   each records in the search tree;
// - building a model (its constructor makes that first decision);
// - a 10,000-batch run of each program: batches per CPU-second of the
//   program and its peak resident memory, as /usr/bin/time reports them;
// - 100,000 replications of each program, and 1,000,000 for the peak
//   memory.  When the environment variable ZILVEX_BASELINE_BUILD names the
//   build folder of an earlier version, its programs run alternately with
//   these ones in the same benchmark, so that both see the same load of the
//   machine, and the speed-up is reported.
//
// bench/run_all.sh runs this and prints the figures as one table.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsTALVEK.h"
#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsTALVEK.h"

extern char** environ;

namespace {

long countNodes(const StateLookAheadNode* n)
{
  long count = 0;
  std::vector<const StateLookAheadNode*> open{n};
  while (!open.empty()) {
    const StateLookAheadNode* at = open.back();
    open.pop_back();
    for (const StateLookAheadNode* c : at->children) {
      count++;
      open.push_back(c);
    }
  }
  return count;
}

// The state of a decision point: no step weighted, the decision flag down.
void clearDecision(TALVEKModel& m)
{
  for (const std::vector<Step*>& row : m.attackSteps)
    *row[0]->weightSV->secondValue = 0;
  *m.beginDecision->secondValue = 0;
}

// A model that has searched nothing itself: a first model fills the cache,
// so building the second one hits it.
template <class Model>
std::unique_ptr<Model> unsearchedModel()
{
  TALVEKModel::cache.clear();
  auto primer = std::make_unique<Model>();
  auto model = std::make_unique<Model>();
  clearDecision(*model);
  TALVEKModel::cache.clear();
  return model;
}

template <class Model, int Mode>
void BM_FirstDecision(benchmark::State& state)
{
  long nodes = 0;
  std::string chosen;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Model> model = unsearchedModel<Model>();
    state.ResumeTiming();
    model->recalculateAdversaryDecisionWeights(Mode);
    state.PauseTiming();
    nodes = countNodes(model->searchTree.root);
    chosen = model->decisionTree.bestNextStep()->attackStepName;
    model.reset();  // freeing millions of nodes is not part of the search
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.SetLabel(chosen);
}

template <class Model>
void BM_BuildModel(benchmark::State& state)
{
  for (auto _ : state) {
    state.PauseTiming();
    TALVEKModel::cache.clear();  // a real first decision, not a cache hit
    state.ResumeTiming();
    auto model = std::make_unique<Model>();
    benchmark::DoNotOptimize(model.get());
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}

// Runs `program` with `batches` batches under /usr/bin/time, which reports
// the program's own processor time and peak resident memory.  (The rusage
// of a child spawned straight from this process would start from this
// process's own peak, which the plain search above makes large.)  Returns
// false when the program or the measurement failed.
bool runProgram(const char* program, int batches, double* cpuSeconds, double* peakKilobytes,
                const std::vector<std::string>& options = {})
{
  const std::string stem = "/tmp/firewall_bench_" + std::to_string(getpid());
  const std::string out = stem + ".txt";
  const std::string times = stem + ".time";
  std::vector<std::string> args{
      "/usr/bin/time",         "-f", "%U %S %M", "-o", times, program, "-N",
      std::to_string(batches), "-a", out};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0)
    return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid)
    return false;
  std::remove(out.c_str());
  double user = 0;
  double system = 0;
  double peak = 0;
  FILE* f = std::fopen(times.c_str(), "r");
  const bool read = f != nullptr && std::fscanf(f, "%lf %lf %lf", &user, &system, &peak) == 3;
  if (f != nullptr)
    std::fclose(f);
  std::remove(times.c_str());
  *cpuSeconds = user + system;
  *peakKilobytes = peak;
  return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Processor time and peak memory over the runs of one benchmark.
struct RunTotals {
  double cpu = 0;
  double peak = 0;
};

// One run of `program`, added to `totals`; marks the benchmark failed and
// returns false when the run or its measurement failed.
bool addRun(benchmark::State& state, const char* program, int batches, RunTotals& totals,
            const std::vector<std::string>& options = {})
{
  double cpu = 0;
  double peak = 0;
  if (!runProgram(program, batches, &cpu, &peak, options)) {
    state.SkipWithError((std::string(program) + " or /usr/bin/time failed").c_str());
    return false;
  }
  totals.cpu += cpu;
  totals.peak = peak > totals.peak ? peak : totals.peak;
  return true;
}

void BM_Program(benchmark::State& state, const char* program)
{
  const int batches = static_cast<int>(state.range(0));
  RunTotals totals;
  for (auto _ : state)
    if (!addRun(state, program, batches, totals))
      return;
  const double runs = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = totals.cpu / runs;
  state.counters["batches_per_cpu_s"] = batches * runs / totals.cpu;
  state.counters["peak_MB"] = totals.peak / 1024.0;
}

// One batch with a report size of ten million: the memory a run takes
// follows the observations it holds, not -n.
void BM_LargeReportSize(benchmark::State& state, const char* program)
{
  RunTotals totals;
  for (auto _ : state)
    if (!addRun(state, program, 1, totals, {"-n", "10000000"}))
      return;
  state.counters["peak_MB"] = totals.peak / 1024.0;
}

// The same program of the baseline build, or an empty string without one.
std::string baselineProgram(const char* program)
{
  const char* build = std::getenv("ZILVEX_BASELINE_BUILD");
  if (build == nullptr || *build == '\0')
    return "";
  const std::string path(program);
  return std::string(build) + "/models/" + path.substr(path.find_last_of('/') + 1);
}

// Runs this build's program and, when there is one, the baseline's, one
// after the other in every iteration.
void BM_Replications(benchmark::State& state, const char* program)
{
  const int batches = static_cast<int>(state.range(0));
  const std::string baseline = baselineProgram(program);
  RunTotals totals;
  RunTotals base;
  for (auto _ : state) {
    if (!baseline.empty() && !addRun(state, baseline.c_str(), batches, base))
      return;
    if (!addRun(state, program, batches, totals))
      return;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["replications_per_cpu_s"] = batches * runs / totals.cpu;
  state.counters["peak_MB"] = totals.peak / 1024.0;
  if (!baseline.empty()) {
    state.counters["base_replications_per_cpu_s"] = batches * runs / base.cpu;
    state.counters["base_peak_MB"] = base.peak / 1024.0;
  }
}

}  // namespace

BENCHMARK_TEMPLATE(BM_FirstDecision, SystemConfiguration_StrongFirewallsTALVEK, TALVEKModel::Plain)
    ->Name("FirstDecision/strong/plain")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_TEMPLATE(BM_FirstDecision, SystemConfiguration_StrongFirewallsTALVEK, TALVEKModel::Cached)
    ->Name("FirstDecision/strong/fast")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_TEMPLATE(BM_FirstDecision, SystemConfiguration_WeakFirewallsTALVEK, TALVEKModel::Plain)
    ->Name("FirstDecision/weak/plain")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_TEMPLATE(BM_FirstDecision, SystemConfiguration_WeakFirewallsTALVEK, TALVEKModel::Cached)
    ->Name("FirstDecision/weak/fast")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_TEMPLATE(BM_BuildModel, SystemConfiguration_StrongFirewallsTALVEK)
    ->Name("BuildModel/strong")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_TEMPLATE(BM_BuildModel, SystemConfiguration_WeakFirewallsTALVEK)
    ->Name("BuildModel/weak")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Program, strong, STRONG_PROGRAM)
    ->Name("Program/strong")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Program, weak, WEAK_PROGRAM)
    ->Name("Program/weak")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

BENCHMARK_CAPTURE(BM_LargeReportSize, strong, STRONG_PROGRAM)
    ->Name("LargeReport/strong")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Replications, strong, STRONG_PROGRAM)
    ->Name("Replications/strong")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Replications, weak, WEAK_PROGRAM)
    ->Name("Replications/weak")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Replications, strong, STRONG_PROGRAM)
    ->Name("Memory/strong")
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Replications, weak, WEAK_PROGRAM)
    ->Name("Memory/weak")
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
