#!/usr/bin/env bash
# The plain build: addrpeek built and tested by the README's own two commands, from its source
# tarball alone, in a Debian 12 root that holds only build-essential, cmake, ninja-build and
# libgtest-dev (no git, no Python, no musl), with no network. The program is built on glibc; the suites that need musl,
# qemu, valgrind or Wine skip, and say so.
#   .ci/clean_root.sh make ROOT    makes the root with mmdebstrap (about a minute)
#   .ci/clean_root.sh check ROOT   builds and tests there the source tarball of the checkout (the
#                                  dev build's version and time), then removes the root
# ROOT is the caller's path.
set -euo pipefail
# shellcheck source=.ci/lib.sh
source "$(dirname "$0")/lib.sh"
(($# == 2)) || fail "usage: .ci/clean_root.sh make|check ROOT"
root=$(caller_path "$2")
cd "$top"

if [[ $1 == make ]]; then
  rm -rf "$root"
  exec mmdebstrap --quiet --variant=apt --include=build-essential,cmake,ninja-build,libgtest-dev \
    bookworm "$root"
fi

trap 'rm -rf "$root"' EXIT
needs "the dev build (cmake --workflow --preset test)" build/dev/release.sh
build_facts build/dev
source_tarball "$root/tmp" "$ADDRPEEK_VERSION" "$ADDRPEEK_RELEASE_EPOCH"
quick_start=$(readme_block 'cmake --workflow --preset release')
tests=$(readme_block 'cmake --workflow --preset test')
for tool in git python3 musl-gcc; do
  ! chroot "$root" sh -c "command -v $tool" >/dev/null || fail "the clean root has $tool"
done
# Mounts made in a namespace of the run's own go with it.
# shellcheck disable=SC2016  # the inner shells expand their own variables
unshare --mount --net --fork sh -c 'mount --rbind /dev "$1/dev" && mount -t proc proc "$1/proc" &&
  exec chroot "$1" sh -c "$2"' - "$root" "
  set -e
  cd /tmp && tar -xzf addrpeek-$ADDRPEEK_VERSION.tar.gz && cd addrpeek-$ADDRPEEK_VERSION
  $quick_start >/tmp/printed
  $tests" || fail "the README's commands fail in the clean root"
# (The build's own lines come first.)
[[ $(tail -n 1 "$root/tmp/printed") == "$sample_address" ]] ||
  fail "the clean root's program printed '$(tail -n 1 "$root/tmp/printed")', not $sample_address"
say "from the source tarball alone, the README's commands build and test addrpeek in a root of" \
  "build-essential, cmake, ninja-build and libgtest-dev"
