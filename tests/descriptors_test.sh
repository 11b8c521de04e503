#!/usr/bin/env bash
# Every descriptor the program opens is closed at its exit, also where standard input is closed
# and the first file it opens gets descriptor 0: the program run under valgrind with
# --track-fds=all, which lists descriptors 0 to 2 too (the suite's --track-fds=yes leaves them
# out), must list none that the program opened rather than inherited. What a library that the
# environment preloads (LD_PRELOAD: libfaketime, say) opened is that library's, not the program's.
#
#   tests/descriptors_test.sh VALGRIND PROGRAM SAMPLE    PROGRAM a dynamically linked build
set -euo pipefail
valgrind=$1 program=$2 sample=$3
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# (A run that never started would leave nothing open: valgrind must run the program.)
[[ $("$valgrind" -q "$program" "$sample" 16) == 00:1A:2B:3C:4D:5E ]] ||
  { echo "descriptors_test: valgrind does not run $program" >&2; exit 1; }
for args in "$sample 16" "$sample 1000" "" "$sample.missing 16"; do
  # shellcheck disable=SC2086  # the run's arguments, as words
  # (What the program prints and its status are the suite's to check: some of these end with 1.)
  # (valgrind writes to descriptor 3: a log file it opened itself would take descriptor 0.)
  "$valgrind" -q --track-fds=all --log-fd=3 "$program" $args <&- >/dev/null 3>"$log" || true
  opened=$(awk -v preload="${LD_PRELOAD:-}" '
    BEGIN { n = split(preload, libraries, /[ :]/); for (i = 1; i <= n; i++) sub(/.*\//, "", libraries[i]) }
    function done() { if (fd != "" && !inherited && !preloaded) print fd; fd = "" }
    /Open file descriptor/ { done(); fd = $0; inherited = preloaded = 0; next }
    fd != "" && /inherited from parent/ { inherited = 1 }
    fd != "" { for (i = 1; i <= n; i++) if (libraries[i] != "" && index($0, "/" libraries[i] ")")) preloaded = 1 }
    END { done() }' "$log")
  if [[ -n $opened ]]; then
    echo "descriptors_test: '$program $args', standard input closed, leaves open: $opened" >&2
    cat "$log" >&2
    exit 1
  fi
done
echo "descriptors_test: $program closes every descriptor it opens, standard input closed"
