#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-san, runs it and both programs briefly.  Every sanitizer report is
# fatal (exit status 86) and fails the script.  AddressSanitizer's reports
# also go to files, which must not exist at the end: that catches one from a
# program that a test runs without looking at its exit status.  (The
# undefined-behaviour reports always go to the standard error stream.)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
start=$(date +%s)

cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Release -DZILVEX_SANITIZE=ON -DZILVEX_BUILD_BENCH=OFF
cmake --build build-san -j"$jobs"
built=$(date +%s)

reports="$PWD/build-san/sanitizer-report"
rm -f "$reports".*
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:exitcode=86:log_path=$reports"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86"
# The look-ahead identity tests check 40 of their 200 random states: the
# instrumented search is several times slower.
export ZILVEX_IDENTITY_STATES=40

status=0
# Runs a program with its output in the file $1, shown when it fails.
run() {
  local out=$1
  shift
  "$@" >"$out" 2>&1 || { status=1; echo "FAILED: $*"; cat "$out"; }
}
ctest --test-dir build-san --output-on-failure -j"$jobs" || status=1
# Both programs: a short run with both result files, and a traced one at the
# last int experiment, whose trace name is numbered past the int range.
for model in strong weak; do
  sim=./build-san/models/${model}_firewalls_sim
  run build-san/${model}_san.out "$sim" -N 1000 -s 7 -n 100 -a build-san/${model}_san.txt -b build-san/${model}_san.bin
  run build-san/${model}_san_trace.out "$sim" -N 2 -e 2147483647 -m -x -l 3 -f build-san/${model}_san_trace
  tail -n 1 build-san/${model}_san.txt || status=1
done
if compgen -G "$reports.*" >/dev/null; then
  echo "Sanitizer reports:"
  cat "$reports".*
  status=1
fi
end=$(date +%s)
echo "Sanitizer pass: build $((built - start)) s, tests and programs $((end - built)) s"
exit $status
