#!/usr/bin/env bash
# Checks the formatting of every C and C++ file, lints the tool's own sources for this platform
# with clang-tidy (using the dev build's compile commands: run its preset first) and renders the
# manual page with every groff warning on.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t all < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${all[@]}"
mapfile -t own < <(git ls-files 'src/*.cpp' 'res/*.cpp' | grep -v '_win32\.cpp$')
# clang-tidy counts the warnings it suppressed in system headers on standard error; drop that.
clang-tidy -p build/dev --quiet "${own[@]}" 2> >(grep -v 'warnings\? generated\.$' >&2)
# The manual page renders without a warning.
warnings=$(groff -ww -z -man man/addrpeek.1 2>&1)
[[ -z $warnings ]] || { echo "$warnings" >&2; exit 1; }
echo "lint: ${#all[@]} files formatted, ${#own[@]} sources lint-clean"
