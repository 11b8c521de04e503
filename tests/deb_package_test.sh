#!/usr/bin/env bash
# Builds the Debian package for this machine, installs it with apt as the README does, checks the
# installed tool and manual page and that the package and the banner give one version, then
# removes it and checks that nothing is left. System-wide: for CI machines and throw-away
# containers; the package is removed on every way out. (The release's checks take each target's
# package apart: tests/release_test.sh.)
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh

cmake --workflow --preset package >/dev/null
build_facts build/package
deb=$(realpath build/package/addrpeek_*_"$ADDRPEEK_DEB_ARCHITECTURE".deb)
lintian_silent "$deb"
version=$(dpkg-deb -f "$deb" Version)

dpkg -s addrpeek >/dev/null 2>&1 && fail "addrpeek is installed already: remove it first"
trap 'dpkg -r addrpeek >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >/dev/null 2>&1 ||
  fail "apt-get install $deb failed"
tool=$(command -v addrpeek)
static_on_musl "$tool"
prints_sample_address addrpeek
shows_version "$version" addrpeek
man_text=$(MANWIDTH=80 man -P cat addrpeek 2>&1)
[[ $(tr -s ' ' <<<"$man_text") == *'addrpeek - print the MAC address'* ]] || fail "man addrpeek: $man_text"
size=$(stat -c %s "$tool")
dpkg -r addrpeek >/dev/null
trap - EXIT
! command -v addrpeek >/dev/null || fail "addrpeek is still installed"
[[ ! -e /usr/share/man/man1/addrpeek.1.gz ]] || fail "the manual page is still installed"
say "$deb holds a static musl program that installs, works and removes cleanly" \
  "(version $version, $size bytes)"
