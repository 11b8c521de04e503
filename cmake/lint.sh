#!/usr/bin/env bash
# Checks the formatting of every C and C++ file, lints every source the tool is built from with
# clang-tidy, and renders the manual page with every groff warning on. The POSIX sources use the
# dev build's compile commands and the Windows ones the windows-x86 build's: run those presets
# first. The Windows sources are checked as MinGW-w64 compiles them, with its own headers.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t all < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${all[@]}"

# clang-tidy counts the warnings it suppressed in system headers on standard error; drop that.
tidy() { clang-tidy --quiet "$@" 2> >(grep -v 'warnings\? generated\.$' >&2); }
mapfile -t posix < <(git ls-files 'src/*.cpp' 'res/*.cpp' | grep -v '_win32\.cpp$')
tidy -p build/dev "${posix[@]}"
mapfile -t windows < <(git ls-files 'src/*_win32.cpp')
mingw=i686-w64-mingw32
windows_args=(--extra-arg=--target=$mingw)
while read -r dir; do windows_args+=("--extra-arg=-isystem$dir"); done < <(
  $mingw-g++ -E -x c++ -v - </dev/null 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list\./{/^ /s/^ //p}')
tidy -p build/windows-x86 "${windows_args[@]}" "${windows[@]}"

# The manual page renders without a warning.
warnings=$(groff -ww -z -man man/addrpeek.1 2>&1)
[[ -z $warnings ]] || { echo "$warnings" >&2; exit 1; }
echo "lint: ${#all[@]} files formatted, $((${#posix[@]} + ${#windows[@]})) sources lint-clean" \
  "(${#windows[@]} of them for Windows)"
