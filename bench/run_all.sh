#!/bin/sh
# Runs the firewall-model benchmarks and prints their figures as one table.
#
#   bench/run_all.sh [build-directory [baseline-build-directory]]
#
# The build directory (default: build) must hold bench/models_bench and the
# two programs (cmake --build <dir> --target models_bench builds all three).
# A baseline build directory, the build of an earlier version that holds
# its two programs in models/, adds that version's replication figures
# side by side, measured in the same run, and the speed-up.

set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../build"}
baseline=${2:-}
bench="$build/bench/models_bench"
if [ ! -x "$bench" ]; then
  echo "run_all.sh: $bench not found; build the target models_bench first" >&2
  exit 1
fi
if [ ! -x /usr/bin/time ]; then
  echo "run_all.sh: /usr/bin/time is needed for the programs' figures" >&2
  exit 1
fi

if [ -n "$baseline" ]; then
  for program in strong_firewalls_sim weak_firewalls_sim; do
    if [ ! -x "$baseline/models/$program" ]; then
      echo "run_all.sh: $baseline/models/$program not found" >&2
      exit 1
    fi
  done
  baseline=$(cd "$baseline" && pwd)
fi

json=$(mktemp)
trap 'rm -f "$json"' EXIT
ZILVEX_BASELINE_BUILD="$baseline" "$bench" --benchmark_format=json > "$json"

awk -v cores="$(nproc)" -v baseline="$baseline" '
  function number(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); return line + 0 }
  /"name":/ { name = $0; sub(/^[^:]*: *"/, "", name); sub(/".*$/, "", name)
              sub(/\/iterations:.*$/, "", name)
              part[3] = ""; split(name, part, "/"); family = part[1]; model = part[2]; kind = part[3] }
  /"real_time":/         { real[family, model, kind] = number($0) }
  /"nodes":/             { nodes[model, kind] = number($0) }
  /"batches_per_cpu_s":/ { rate[model] = number($0) }
  /"cpu_s":/             { cpu[model] = number($0) }
  /"peak_MB":/           { peak[family, model] = number($0) }
  /"replications_per_cpu_s":/      { repl[family, model] = number($0) }
  /"base_replications_per_cpu_s":/ { baseRepl[family, model] = number($0) }
  /"base_peak_MB":/                { basePeak[family, model] = number($0) }
  /"error_message":/     { failed = 1 }
  END {
    line = "------------------------------------------------------------------------"
    printf "%s\n%-52s %9s %9s\n%s\n", line, "Figure (" cores " cores)", "strong", "weak", line
    printf "%-52s %9.1f %9.1f\n", "First decision, plain search (ms)", \
      real["FirstDecision", "strong", "plain"], real["FirstDecision", "weak", "plain"]
    printf "%-52s %9.2f %9.2f\n", "First decision, fast path (ms)", \
      real["FirstDecision", "strong", "fast"], real["FirstDecision", "weak", "fast"]
    for (i = 1; i <= 2; i++) {
      m = (i == 1) ? "strong" : "weak"
      f = real["FirstDecision", m, "fast"]
      speed[m] = (f > 0) ? real["FirstDecision", m, "plain"] / f : 0
    }
    printf "%-52s %8.0fx %8.0fx\n", "  speed-up (target: at least 50x)", speed["strong"], speed["weak"]
    printf "%-52s %9d %9d\n", "Search-tree nodes recorded, plain search", \
      nodes["strong", "plain"], nodes["weak", "plain"]
    printf "%-52s %9d %9d\n", "Search-tree nodes recorded, fast path", \
      nodes["strong", "fast"], nodes["weak", "fast"]
    printf "%-52s %9.2f %9.2f\n", "Building the model, first decision included (ms)", \
      real["BuildModel", "strong", ""], real["BuildModel", "weak", ""]
    printf "%-52s %9.3f %9.3f\n", "10,000-batch run: processor time (s)", cpu["strong"], cpu["weak"]
    printf "%-52s %9.0f %9.0f\n", "10,000-batch run: batches per CPU-second", rate["strong"], rate["weak"]
    printf "%-52s %9.1f %9.1f\n", "10,000-batch run: peak memory (MB, target < 100)", \
      peak["Program", "strong"], peak["Program", "weak"]
    printf "%-52s %9.1f %9s\n", "-n 10000000 -N 1: peak memory (MB, target < 20)", \
      peak["LargeReport", "strong"], "-"
    if (baseline != "")
      printf "%-52s %9.0f %9.0f\n", "100,000 replications, before: replications per CPU-s", \
        baseRepl["Replications", "strong"], baseRepl["Replications", "weak"]
    printf "%-52s %9.0f %9.0f\n", "100,000 replications: replications per CPU-second", \
      repl["Replications", "strong"], repl["Replications", "weak"]
    gain["strong"] = gain["weak"] = 0
    if (baseline != "") {
      for (i = 1; i <= 2; i++) {
        m = (i == 1) ? "strong" : "weak"
        b = baseRepl["Replications", m]
        gain[m] = (b > 0) ? repl["Replications", m] / b : 0
      }
      printf "%-52s %8.2fx %8.2fx\n", "  speed-up over the baseline (target: at least 1.7x)", \
        gain["strong"], gain["weak"]
      printf "%-52s %9.1f %9.1f\n", "1,000,000 replications, before: peak memory (MB)", \
        basePeak["Memory", "strong"], basePeak["Memory", "weak"]
    }
    printf "%-52s %9.1f %9.1f\n", "1,000,000 replications: peak memory (MB, target <= 12)", \
      peak["Memory", "strong"], peak["Memory", "weak"]
    printf "%s\n", line
    ok = !failed && speed["strong"] >= 50 && speed["weak"] >= 50 \
         && peak["Program", "strong"] > 0 && peak["Program", "strong"] < 100 \
         && peak["Program", "weak"] > 0 && peak["Program", "weak"] < 100 \
         && peak["LargeReport", "strong"] > 0 && peak["LargeReport", "strong"] < 20 \
         && peak["Memory", "strong"] > 0 && peak["Memory", "strong"] <= 12 \
         && peak["Memory", "weak"] > 0 && peak["Memory", "weak"] <= 12 \
         && (baseline == "" || (gain["strong"] >= 1.7 && gain["weak"] >= 1.7))
    printf "Targets %s\n", ok ? "met" : "NOT met"
  }' "$json"
