#!/usr/bin/env bash
# Installs what building and testing needs, when the machine lacks it.
set -euo pipefail
need=()
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v make >/dev/null 2>&1 || need+=(make)
command -v python3 >/dev/null 2>&1 || need+=(python3)
command -v clang-format-14 >/dev/null 2>&1 || need+=(clang-format-14)  # scripts/check-format.sh
[ -x /usr/bin/time ] || need+=(time)  # peak-memory figures of bench/run_all.sh
for p in libgtest-dev libgmock-dev libbenchmark-dev; do
  dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${need[@]}"
fi
