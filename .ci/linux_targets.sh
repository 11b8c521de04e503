#!/usr/bin/env bash
# Tests addrpeek on the Linux targets besides this machine's, under qemu-user. Each target's unit
# tests and the checks of its built files are cross-built and run; the end-to-end suite of the dev
# build (built first, on this machine) runs against the target's programs: the release's (run
# .ci/release first), also with statx refused (EPERM, EACCES), and the glibc twin from the cross
# build. s390x, the big-endian canary, ships no release: its cross build's program stands in.
# Two targets run side by side; each one's output is shown when it has finished.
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
  local build=build/linux-$1 program=$PWD/build/dist-$1/addrpeek errno
  cmake --preset "linux-$1" >/dev/null
  cmake --build --preset "linux-$1" --target unit_tests addrpeek_glibc
  ctest --preset "linux-$1" -L 'unit|build'
  build_facts "$build"
  [[ $1 != s390x ]] || program=$PWD/$build/addrpeek
  suite "$program" "${ADDRPEEK_EMULATOR[@]}"
  for errno in EPERM EACCES; do
    suite "$program" "$PWD/build/dev/tests/refuse_statx" "$errno" "${ADDRPEEK_EMULATOR[@]}"
  done
  suite "$PWD/$build/addrpeek_glibc" "${ADDRPEEK_EMULATOR[@]}"
}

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
