#!/usr/bin/env bash
# Rewrites the golden result files (tests/models/golden) from the current
# programs: both configurations, seeds 1, 31415 and 12345, 2000 replications
# each, as models_golden_test runs them.  Run it only when a change of
# results is intended, and say in the commit why the results moved.
#
#   bash scripts/update-golden.sh [build-dir]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
golden="$root/tests/models/golden"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j"$(nproc)" --target strong_firewalls_sim weak_firewalls_sim > /dev/null

# Every run first writes into a scratch folder: a failed run leaves the
# golden files as they were.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for variant in strong weak; do
  for seed in 1 31415 12345; do
    name="${variant}_firewalls_seed${seed}.txt"
    if ! (cd "$scratch" && "$build/models/${variant}_firewalls_sim" -a "$name" -s "$seed" -N 2000 \
          > "$name.log" 2>&1); then
      cat "$scratch/$name.log" >&2
      echo "update-golden: ${variant}_firewalls_sim -s $seed failed; golden files unchanged" >&2
      exit 1
    fi
  done
done
for f in "$scratch"/*.txt; do cp "$f" "$golden"/; done
git -C "$root" status --short -- tests/models/golden
