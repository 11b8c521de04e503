#!/usr/bin/env bash
# .ci/lint.sh quick: checks the formatting of every C and C++ file, and every shell script and
# Python file with their checkers (shellcheck, pyflakes3), in seconds and before any build.
# .ci/lint.sh: lints every source the project builds with clang-tidy, and renders the manual page
# with every groff warning on, and checks every file's licence with reuse. clang-tidy takes each
# file's compile commands from the build that compiles it: dev (the tool, the version block writer,
# the tests), windows-x86 (the Windows sources, checked as MinGW-w64 compiles them, with its own
# headers; configured here where it is not built), fuzz and bench. Build the others first.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
if [[ ${1:-} == quick ]]; then
  mapfile -t all < <(git ls-files '*.cpp' '*.h' '*.c')
  clang-format --dry-run --Werror "${all[@]}"
  # Every shell script (by its first line) and every Python file.
  mapfile -t shell < <(git grep -lE '^#!/usr/bin/env bash|^#!/bin/sh|^# shellcheck shell=bash' -- ':!*.md')
  shellcheck -x "${shell[@]}"
  mapfile -t python < <(git ls-files '*.py')
  pyflakes3 "${python[@]}"
  echo "lint: ${#all[@]} files formatted, ${#shell[@]} shell scripts and ${#python[@]} Python files clean"
  exit 0
fi

# clang-tidy counts the warnings it suppressed in system headers on standard error; drop that.
# Files go to it a few at a time, on both cores, with the options in `tidy_options`.
tidy_options=()
tidy() {  # build, files...
  local build=$1
  shift
  printf '%s\0' "$@" | xargs -0 -P 2 -n 4 clang-tidy --quiet -p "$build" "${tidy_options[@]}" \
    2> >(grep -v 'warnings\? generated\.$' >&2)
}
[[ -e build/windows-x86/compile_commands.json ]] || cmake --preset windows-x86 >/dev/null
needs "the test stage (the dev preset)" build/dev/compile_commands.json build/dev/debian/addrpeek.1
needs "the Wine stage's fuzzers (fuzz/run)" build/fuzz/compile_commands.json
needs "the benchmark check (bench/run)" build/bench/compile_commands.json
mapfile -t posix < <(git ls-files 'src/*.cpp' 'tools/*.cpp' 'tests/*.cpp' | grep -v '_win32\.cpp$')
tidy build/dev "${posix[@]}"
mapfile -t fuzzers < <(git ls-files 'fuzz/*.cpp')
tidy build/fuzz "${fuzzers[@]}"
mapfile -t bench < <(git ls-files 'bench/*.c')
tidy build/bench "${bench[@]}"
mapfile -t windows < <(git ls-files '*_win32.cpp')
mingw=i686-w64-mingw32
tidy_options=("--extra-arg=--target=$mingw")
while read -r dir; do tidy_options+=("--extra-arg=-isystem$dir"); done < <(
  $mingw-g++ -E -x c++ -v - </dev/null 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list\./{/^ /s/^ //p}')
tidy build/windows-x86 "${windows[@]}"

# The manual page, as the build fills it in, renders without a warning.
warnings=$(groff -ww -z -man build/dev/debian/addrpeek.1 2>&1)
[[ -z $warnings ]] || { echo "$warnings" >&2; exit 1; }
# Every file's copyright and licence are machine-readable (.reuse/dep5), each licence's text in
# LICENSES/ (links to the one copy each).
if ! report=$(reuse lint 2>&1); then
  echo "$report" >&2
  exit 1
fi
echo "lint: $((${#posix[@]} + ${#windows[@]} + ${#fuzzers[@]} + ${#bench[@]})) sources lint-clean"
