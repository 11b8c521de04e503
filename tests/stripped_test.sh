#!/usr/bin/env bash
# The program stripped as distributions strip it, each copy run through the end-to-end suite: it
# keeps its identity (the banner's product name and version) and everything else. The strippers:
# binutils' strip, as Debian's dh_strip runs it; eu-strip, which Fedora's, RHEL's and openSUSE's
# find-debuginfo runs, the debug part split off (-f); llvm-strip.
#
#   tests/stripped_test.sh PROGRAM CLI_TESTS STRIP EU_STRIP LLVM_STRIP
#
# Paths are the caller's; the copies lie in a scratch folder, removed at the end.
set -euo pipefail
(($# == 5)) || { echo "usage: tests/stripped_test.sh PROGRAM CLI_TESTS STRIP EU_STRIP LLVM_STRIP" >&2; exit 1; }
program=$1 cli_tests=$2 strip=$3 eu_strip=$4 llvm_strip=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

strippings=(
  "binutils strip, as dh_strip runs it on a program|$strip --remove-section=.comment --remove-section=.note"
  "binutils strip --strip-all|$strip --strip-all"
  "eu-strip|$eu_strip"
  "eu-strip, the debug part split off as find-debuginfo does|$eu_strip --remove-comment -f $work/split.debug"
  "llvm-strip|$llvm_strip"
  "llvm-strip --strip-all|$llvm_strip --strip-all"
)
copies=0
for stripping in "${strippings[@]}"; do
  what=${stripping%%|*} command=${stripping#*|}
  # (Each copy under the program's own name, which the suite's examples run it by.)
  mkdir "$work/$((++copies))"
  copy=$work/$copies/addrpeek
  cp "$program" "$copy"
  # shellcheck disable=SC2086  # the stripper's words
  $command "$copy" || { echo "stripped_test: $what fails on $program" >&2; exit 1; }
  ADDRPEEK_EXE=$copy "$cli_tests" --gtest_brief=1 >"$work/suite.log" 2>&1 ||
    { cat "$work/suite.log" >&2; echo "stripped_test: the suite fails on $program after $what" >&2; exit 1; }
  echo "stripped_test: $what: the suite passes"
done
