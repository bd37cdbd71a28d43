// Benchmarks of the firewall models: building a model (whose cost is the
// adversary's first decision, a full look-ahead search from the initial
// state) and a 1000-batch run of each program.  Peak resident memory is
// reported as a counter, in kilobytes.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "models/strong_firewalls/SystemConfiguration_StrongFirewallsTALVEK.h"
#include "models/weak_firewalls/SystemConfiguration_WeakFirewallsTALVEK.h"

namespace {

double peakKilobytes(int who)
{
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

template <class Model>
void BM_FirstDecision(benchmark::State& state)
{
  for (auto _ : state) {
    state.PauseTiming();
    TALVEKModel::cache.clear();  // a real first decision, not a cache hit
    state.ResumeTiming();
    Model* model = new Model();
    benchmark::DoNotOptimize(model);
    state.PauseTiming();
    delete model;
    state.ResumeTiming();
  }
  state.counters["peak_kB"] = peakKilobytes(RUSAGE_SELF);
}

void BM_Program(benchmark::State& state, const char* program)
{
  const std::string out = std::string("/tmp/firewall_bench_") + std::to_string(getpid()) + ".txt";
  const std::string command = std::string("'") + program + "' -N 1000 -a '" + out + "' > /dev/null 2>&1";
  for (auto _ : state) {
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the program failed");
  }
  std::remove(out.c_str());
  state.counters["peak_kB"] = peakKilobytes(RUSAGE_CHILDREN);
}

}  // namespace

BENCHMARK_TEMPLATE(BM_FirstDecision, SystemConfiguration_StrongFirewallsTALVEK)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_TEMPLATE(BM_FirstDecision, SystemConfiguration_WeakFirewallsTALVEK)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Program, strong_firewalls_sim, STRONG_PROGRAM)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_Program, weak_firewalls_sim, WEAK_PROGRAM)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
