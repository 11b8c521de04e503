#!/usr/bin/env bash
# Tests addrpeek on the Linux targets besides this machine's, under qemu-user. Each target's unit
# tests and the checks of its built files are cross-built in the release's own build of the target
# (run .ci/release first); the end-to-end suite of the dev build (built first, on this machine) runs
# against the program the target's packages ship (the release's installed tree of the target),
# also with statx refused (EPERM, EACCES), and against the build's glibc twin. s390x, the big-endian canary, ships no release: a
# build of its own stands in. Two targets run side by side; each one's output is shown when it has
# finished.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT

suite() {  # program, launcher words...
  local program=$1
  shift
  ADDRPEEK_EXE=$program ADDRPEEK_LAUNCHER="$*" ADDRPEEK_OBJCOPY=$ADDRPEEK_OBJCOPY \
    build/dev/tests/cli_tests --gtest_brief=1 || fail "the end-to-end suite fails for $program under $*"
}

target() {  # target
  local build=build/dist-$1 errno
  if [[ $1 == s390x ]]; then
    build=build/linux-$1
    cmake --preset "linux-$1" >/dev/null
  else
    # (Configured anew, without the preset, the folder would be a build for this machine.)
    needs "the release (.ci/release)" "$build/CMakeCache.txt"
    # The release built no tests: adding them leaves its program as it is.
    cmake -S . -B "$build" -DBUILD_TESTING=ON >/dev/null
  fi
  cmake --build "$build" --target unit_tests addrpeek_glibc
  ctest --preset "linux-$1" --test-dir "$build" -L 'unit|build'
  build_facts "$build"
  local program=$PWD/$build/addrpeek
  [[ $1 == s390x ]] || program=$(staged_program "$1")
  suite "$program" "${ADDRPEEK_EMULATOR[@]}"
  for errno in EPERM EACCES; do
    suite "$program" "$PWD/build/dev/tests/refuse_statx" "$errno" "${ADDRPEEK_EMULATOR[@]}"
  done
  suite "$PWD/$build/addrpeek_glibc" "${ADDRPEEK_EMULATOR[@]}"
}

needs "the dev build (cmake --workflow --preset test)" build/dev/tests/cli_tests build/dev/tests/refuse_statx
status=0
for pair in "i686 aarch64" "armhf s390x"; do
  declare -A running=()
  for t in $pair; do
    target "$t" >"$log/$t" 2>&1 &
    running[$t]=$!
  done
  for t in $pair; do
    if wait "${running[$t]}"; then
      cat "$log/$t"
    else
      cat "$log/$t" >&2
      say "linux-$t failed"
      status=1
    fi
  done
  unset running
done
exit $status
