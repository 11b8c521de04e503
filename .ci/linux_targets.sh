#!/usr/bin/env bash
# Builds, tests and packages addrpeek for the Linux targets besides this machine's: each is
# cross-built, runs its unit and end-to-end tests under qemu-user, and has its package checked.
# s390x, the big-endian canary, is tested and not packaged. Two targets run side by side: each
# one's tests run one after another, so two share the machine's two cores. Each target's output
# is shown when it has finished.
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT

target() {  # target
  cmake --workflow --preset "linux-$1" && { [[ $1 == s390x ]] || .ci/deb_package_test.sh "$1"; }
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
      echo "linux_targets: linux-$t failed" >&2
      status=1
    fi
  done
  unset running
done
exit $status
