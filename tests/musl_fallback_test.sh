#!/usr/bin/env bash
# A release build on a machine without musl (made to look for musl under a name that does not
# exist): configure says so once and the program is the static glibc one, hardened as the musl one
# is, which works; requiring musl stops at configure time and says what to install.
#
#   tests/musl_fallback_test.sh SOURCE_DIR WORK_DIR GENERATOR
#
# GENERATOR is the build's own (CMake's name for it), which the builds here use too.
set -euo pipefail
source_dir=$1
work=$2
fail() { echo "musl_fallback_test: $*" >&2; exit 1; }
rm -rf "$work"
# (As the release preset asks: static, on musl where it is installed.)
absent=(-G "$3" -DADDRPEEK_MUSL_TRIPLET=absent-linux-musl -DBUILD_TESTING=OFF
  -DCMAKE_BUILD_TYPE=Release -DADDRPEEK_STATIC=ON -DADDRPEEK_MUSL=AUTO)

log=$(cmake -S "$source_dir" -B "$work/auto" "${absent[@]}" 2>&1) || fail "configure failed: $log"
notes=$(grep -c 'musl not found' <<<"$log" || true)
((notes == 1)) || fail "configure said 'musl not found' $notes times: $log"
cmake --build "$work/auto" --target addrpeek addrpeek_library >/dev/null
tool=$work/auto/addrpeek
[[ $(readelf -l "$tool") == *INTERP* ]] && fail "the program is not static"
[[ $(readelf -n "$tool") == *NT_GNU_ABI_TAG* ]] || fail "the program is not the glibc one"
"$source_dir/tests/hardening_test.sh" "$tool" "$work/auto/libaddrpeek_library.a" >/dev/null ||
  fail "the glibc program is not hardened as the musl one is"
got=$("$tool" "$source_dir/examples/sample.bin" 16)
[[ $got == 00:1A:2B:3C:4D:5E ]] || fail "the glibc program printed '$got'"

status=0
log=$(cmake -S "$source_dir" -B "$work/required" "${absent[@]}" -DADDRPEEK_MUSL=ON 2>&1) || status=$?
((status != 0)) || fail "configure requiring musl succeeded without it"
[[ $(tr -s ' \n' ' ' <<<"$log") == *"install musl-tools"* ]] || fail "no word of what to install: $log"
rm -rf "$work"
echo "musl_fallback_test: without musl the release is the static glibc program; requiring it stops"
