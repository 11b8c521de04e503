#!/usr/bin/env bash
# Checks a Debian package of addrpeek. With no argument: builds the package for this machine,
# installs it with apt, checks the installed tool and manual page and that the package and the
# banner give one version, then removes it and checks that nothing is left (system-wide: for CI
# machines and throw-away containers; a package it installed is removed on every way out). With a
# Linux target (aarch64, armhf, i686) whose workflow, linux-<target>, has run: checks that
# package's architecture and contents and runs the tool inside it under the target's emulator.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh

if (($# == 0)); then
  cmake --workflow --preset package >/dev/null
  build_facts build/package
else
  build_facts "build/linux-$1"
fi
deb=$(ls build/"${1:+linux-}${1:-package}"/addrpeek_*_"$ADDRPEEK_DEB_ARCHITECTURE".deb)

lintian_silent "$deb"
[[ $(dpkg-deb -f "$deb" Section) == utils ]] || fail "section is not utils"
[[ -z $(dpkg-deb -f "$deb" Depends) ]] || fail "a static build should depend on nothing"
package_version=$(dpkg-deb -f "$deb" Version)

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
tool=$contents/usr/bin/addrpeek
static_on_musl "$tool"
expected_banner="Addrpeek v$package_version utility for MAC address extraction and print"$'\r'

if (($# == 0)); then
  dpkg -s addrpeek >/dev/null 2>&1 && fail "addrpeek is installed already: remove it first"
  trap 'dpkg -r addrpeek >/dev/null 2>&1 || true; rm -rf "$contents"' EXIT
  # As the README installs a downloaded package.
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$(realpath "$deb")" >/dev/null 2>&1 ||
    fail "apt-get install $deb failed"
  prints_sample_address addrpeek
  banner=$(addrpeek | head -n 1 || true)
  [[ $banner == "$expected_banner" ]] ||
    fail "banner '$banner' does not show package version $package_version"
  man_text=$(MANWIDTH=80 man -P cat addrpeek 2>&1)
  [[ $(tr -s ' ' <<<"$man_text") == *'addrpeek - print the MAC address'* ]] ||
    fail "man addrpeek: $man_text"
  dpkg -r addrpeek >/dev/null
  trap 'rm -rf "$contents"' EXIT
  ! command -v addrpeek >/dev/null || fail "addrpeek is still installed"
  [[ ! -e /usr/share/man/man1/addrpeek.1 ]] || fail "the manual page is still installed"
  echo "deb_package_test: $deb holds a static musl program that installs, works and removes" \
    "cleanly (version $package_version, $(stat -c %s "$tool") bytes)"
  exit 0
fi

architecture=$ADDRPEEK_DEB_ARCHITECTURE
emulator=("${ADDRPEEK_EMULATOR[@]}")
[[ $(dpkg-deb -f "$deb" Architecture) == "$architecture" ]] ||
  fail "$deb is for $(dpkg-deb -f "$deb" Architecture), not $architecture"
[[ -e $contents/usr/share/man/man1/addrpeek.1.gz ]] || fail "no manual page in $deb"
prints_sample_address "${emulator[@]}" "$tool"
banner=$("${emulator[@]}" "$tool" | head -n 1 || true)
[[ $banner == "$expected_banner" ]] || fail "banner '$banner' does not show version $package_version"
echo "deb_package_test: $deb is for $architecture, static on musl ($(stat -c %s "$tool") bytes)," \
  "and works under ${emulator[0]}"
