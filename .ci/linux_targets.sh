#!/usr/bin/env bash
# Builds, tests and packages addrpeek for the Linux targets besides this machine's: each is
# cross-built, runs its unit and end-to-end tests under qemu-user, and has its package checked.
# s390x, the big-endian canary, is tested and not packaged.
set -euo pipefail
cd "$(dirname "$0")/.."
for target in i686 aarch64 armhf s390x; do
  cmake --workflow --preset "linux-$target"
  [[ $target == s390x ]] || .ci/deb_package_test.sh "$target"
done
