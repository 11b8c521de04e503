#!/usr/bin/env bash
# Every descriptor the program opens is closed at its exit, also where standard input is closed
# and the first file it opens gets descriptor 0: the program run under valgrind with
# --track-fds=all, which lists descriptors 0 to 2 too (the suite's --track-fds=yes leaves them
# out), must list none that the program opened rather than inherited.
#
#   tests/descriptors_test.sh VALGRIND PROGRAM SAMPLE    PROGRAM a dynamically linked build
set -euo pipefail
valgrind=$1 program=$2 sample=$3
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for args in "$sample 16" "$sample 1000" "" "$sample.missing 16"; do
  # shellcheck disable=SC2086  # the run's arguments, as words
  # (What the program prints and its status are the suite's to check: some of these end with 1.)
  # (valgrind writes to descriptor 3: a log file it opened itself would take descriptor 0.)
  "$valgrind" -q --track-fds=all --log-fd=3 "$program" $args <&- >/dev/null 3>"$log" || true
  opened=$(awk '/Open file descriptor/ { fd = $0; getline; if ($0 !~ /inherited from parent/) print fd }' "$log")
  if [[ -n $opened ]]; then
    echo "descriptors_test: '$program $args', standard input closed, leaves open: $opened" >&2
    cat "$log" >&2
    exit 1
  fi
done
echo "descriptors_test: $program closes every descriptor it opens, standard input closed"
