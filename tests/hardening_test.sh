#!/usr/bin/env bash
# Checks, from the file itself, that a Linux program of addrpeek is hardened: a static
# position-independent executable (ELF type DYN, no interpreter, nothing needed), with its
# relocated data marked to be made read-only once relocated (a GNU_RELRO segment and BIND_NOW:
# glibc's start acts on the mark, musl's does not, so on musl the mark alone is checked), a stack
# that cannot execute, and no segment both writable and executable. With the tool's own code as an archive of
# objects, also that it was compiled with the strong stack protector: command_line.cpp.o and
# files_linux.cpp.o call it only under -fstack-protector-strong, not under -fstack-protector.
#
#   tests/hardening_test.sh PROGRAM [CORE_ARCHIVE]
set -euo pipefail
program=$1
fail() { echo "hardening_test: $program: $*" >&2; exit 1; }

header=$(readelf -hW "$program") || fail "not an ELF file"
segments=$(readelf -lW "$program")
dynamic=$(readelf -dW "$program")

[[ $header == *"Type:"*"DYN ("* ]] || fail "not position-independent: $(grep 'Type:' <<<"$header")"
[[ $segments != *INTERP* ]] || fail "asks for a program interpreter: not static"
[[ $dynamic != *"(NEEDED)"* ]] || fail "needs shared libraries: $(grep NEEDED <<<"$dynamic")"
[[ $segments == *GNU_RELRO* ]] || fail "no GNU_RELRO segment"
grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" ||
  fail "relocations are not all resolved at start (no BIND_NOW): partial RELRO only"
# Each segment's type and flags (R, W, E run together), from the lines that name a type.
flags=$(awk '$1 ~ /^[A-Z_]+$/ && NF >= 8 {
    f = ""; for (i = 7; i < NF; i++) f = f $i; print $1, f
  }' <<<"$segments")
stack=$(awk '$1 == "GNU_STACK" { print $2 }' <<<"$flags")
[[ -n $stack ]] || fail "no GNU_STACK segment: the stack may execute"
[[ $stack != *E* ]] || fail "executable stack ($stack)"
! grep -qE '^LOAD .*W.*E' <<<"$flags" || fail "a segment is writable and executable: $flags"

if (($# > 1)); then
  symbols=$(readelf -sW "$2")
  for object in command_line.cpp.o files_linux.cpp.o; do
    awk -v object="($object)" '
      /^File: / { inside = index($0, object) > 0 }
      inside && /UND __stack_chk_fail/ { found = 1 }
      END { exit !found }' <<<"$symbols" || fail "$object in $2 has no stack protector"
  done
fi
echo "hardening_test: $program is static-pie, marked GNU_RELRO with BIND_NOW, non-executable stack"
