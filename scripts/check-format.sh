#!/usr/bin/env bash
# Fails when a tracked C++ source differs from .clang-format (as clang-format
# 14 writes it) or a header's include guard does not follow its path.
# With --fix, rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
# Another version would lay some lines out differently.
fmt=$(command -v clang-format-14 || true)
if [ -z "$fmt" ]; then
  echo "clang-format 14 is missing: run scripts/install-deps.sh" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  python3 scripts/header_guards.py --fix
  "$fmt" -i "${files[@]}"
  exit 0
fi
status=0
python3 scripts/header_guards.py || status=1
"$fmt" --dry-run --Werror "${files[@]}" || status=1
[ $status -eq 0 ] && echo "Format check: ${#files[@]} files follow .clang-format"
exit $status
