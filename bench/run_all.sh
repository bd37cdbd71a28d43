#!/bin/sh
# Runs the firewall-model benchmarks and prints their figures as one table.
#
#   bench/run_all.sh [build-directory]      (default: build)
#
# The build directory must hold bench/models_bench and the two programs
# (cmake --build <dir> --target models_bench builds all three).

set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../build"}
bench="$build/bench/models_bench"
if [ ! -x "$bench" ]; then
  echo "run_all.sh: $bench not found; build the target models_bench first" >&2
  exit 1
fi
if [ ! -x /usr/bin/time ]; then
  echo "run_all.sh: /usr/bin/time is needed for the programs' figures" >&2
  exit 1
fi

json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_format=json > "$json"

awk -v cores="$(nproc)" '
  function number(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); return line + 0 }
  /"name":/ { name = $0; sub(/^[^:]*: *"/, "", name); sub(/".*$/, "", name)
              sub(/\/iterations:.*$/, "", name)
              part[3] = ""; split(name, part, "/"); family = part[1]; model = part[2]; kind = part[3] }
  /"real_time":/         { real[family, model, kind] = number($0) }
  /"nodes":/             { nodes[model, kind] = number($0) }
  /"batches_per_cpu_s":/ { rate[model] = number($0) }
  /"cpu_s":/             { cpu[model] = number($0) }
  /"peak_MB":/           { peak[family, model] = number($0) }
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
    printf "%s\n", line
    ok = !failed && speed["strong"] >= 50 && speed["weak"] >= 50 \
         && peak["Program", "strong"] > 0 && peak["Program", "strong"] < 100 \
         && peak["Program", "weak"] > 0 && peak["Program", "weak"] < 100 \
         && peak["LargeReport", "strong"] > 0 && peak["LargeReport", "strong"] < 20
    printf "Targets %s\n", ok ? "met" : "NOT met"
  }' "$json"
