#!/usr/bin/env bash
# Makes the Wine prefix that the end-to-end suite runs the Windows program in (WINEPREFIX, and
# WINEARCH for its kind), starts a server that stays up until `wineserver -k`, and starts Wine's
# services with a first program, so that none of this mixes with the tool's output or time.
# The whole start has SECONDS to finish; one that fails is tried once more from a fresh prefix.
#
#   tests/wine_start.sh SECONDS WINE WINESERVER
set -uo pipefail
: "${WINEPREFIX:?names the prefix to make}"
seconds=$1
wine=$2
server=$3

step() {  # what, command...: runs the command within the time left, or says what did not start
  local what=$1
  shift
  local left=$((deadline - SECONDS))
  ((left > 0)) || left=1
  timeout --kill-after=10 "$left" "$@" </dev/null >>"$log" 2>&1
  local status=$?
  ((status == 0)) && return 0
  if ((status == 124 || status == 137)); then
    echo "wine_start: $what had not finished $seconds s after the start began" >&2
  else
    echo "wine_start: $what failed with status $status" >&2
  fi
  return 1
}

start() {
  step "the prefix's set-up (wineboot --init)" "$wine" wineboot --init &&
    step "the end of the set-up's processes (wineserver -w)" "$server" -w &&
    step "the persistent server (wineserver -p)" "$server" -p &&
    step "Wine's services and a first program (cmd /c exit 0)" "$wine" cmd /c exit 0
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2; do
  begin=$SECONDS
  deadline=$((begin + seconds))
  if start; then
    echo "wine_start: $WINEPREFIX ready in $((SECONDS - begin)) s ($("$wine" --version))"
    exit 0
  fi
  echo "wine_start: attempt $attempt failed; Wine said:" >&2
  tail -n 20 "$log" >&2
  timeout 30 "$server" -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX"
  : >"$log"
done
exit 1
