#!/usr/bin/env bash
# A plain configure, as a distribution runs it (no option of the project's), builds the toolchain's
# ordinary program whatever else is installed (musl, Python 3 and dpkg among it here): a dynamic
# PIE on the system's C library, and no notices installed, since nothing was linked in from
# outside.
#
#   tests/plain_build_test.sh SOURCE_DIR WORK_DIR GENERATOR
#
# GENERATOR is the build's own (CMake's name for it), which the build here uses too.
set -euo pipefail
source_dir=$1
work=$2
fail() { echo "plain_build_test: $*" >&2; exit 1; }
rm -rf "$work"
log=$(cmake -S "$source_dir" -B "$work/build" -G "$3" -DBUILD_TESTING=OFF 2>&1) || fail "configure failed: $log"
log=$(cmake --build "$work/build" 2>&1) || fail "build failed: $log"
log=$(DESTDIR=$work/stage cmake --install "$work/build" --prefix /usr 2>&1) || fail "install failed: $log"
tool=$work/stage/usr/bin/addrpeek
headers=$(readelf -h -l "$tool")
[[ $headers == *"Type:"*"DYN"* ]] || fail "the program is not position-independent: $headers"
[[ $headers == *INTERP* ]] || fail "the program is not dynamic: $headers"
[[ $(readelf -n "$tool") == *NT_GNU_ABI_TAG* ]] || fail "the program is not on the system's C library"
notices=$(find "$work/stage" -name 'THIRD-PARTY-NOTICES*')
[[ -z $notices ]] || fail "a plain build installs notices: $notices"
got=$("$tool" "$source_dir/examples/sample.bin" 16)
[[ $got == 00:1A:2B:3C:4D:5E ]] || fail "the program printed '$got'"
rm -rf "$work"
echo "plain_build_test: a plain configure builds a dynamic PIE on the system's C library, no notices"
