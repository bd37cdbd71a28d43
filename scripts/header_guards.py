#!/usr/bin/env python3
"""Checks (or, with --fix, rewrites) the include guard of every tracked header.

One pattern: ZILVEX_<path relative to the repository, upper case, every
character other than a letter or digit as '_'>, e.g. BaseClasses/List.h ->
ZILVEX_BASECLASSES_LIST_H, closed by '#endif  // <guard>'.
"""
import re
import subprocess
import sys


def expected_guard(path):
    return "ZILVEX_" + re.sub(r"[^A-Za-z0-9]", "_", path).upper()


def fix_text(text, guard):
    lines = text.split("\n")
    opened = next((i for i, l in enumerate(lines) if l.startswith("#ifndef ")), None)
    if opened is None or opened + 1 >= len(lines) or not lines[opened + 1].startswith("#define "):
        return None
    old = lines[opened].split()[1]
    if lines[opened + 1].split()[1] != old:
        return None
    closed = max((i for i, l in enumerate(lines) if l.startswith("#endif")), default=None)
    if closed is None:
        return None
    lines[opened] = "#ifndef " + guard
    lines[opened + 1] = "#define " + guard
    lines[closed] = "#endif  // " + guard
    return "\n".join(lines)


def main():
    fix = "--fix" in sys.argv[1:]
    files = subprocess.run(["git", "ls-files", "*.h"], capture_output=True, text=True,
                           check=True).stdout.split()
    bad = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        guard = expected_guard(path)
        fixed = fix_text(text, guard)
        if fixed is None:
            bad.append(f"{path}: no '#ifndef'/'#define' include guard pair")
            continue
        if fixed != text:
            if fix:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(fixed)
            else:
                bad.append(f"{path}: include guard is not {guard}")
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
