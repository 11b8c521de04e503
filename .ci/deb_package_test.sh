#!/usr/bin/env bash
# Checks a Debian package of addrpeek. With no argument: builds the package for this machine,
# installs it with apt, checks the installed tool and manual page and that the package and the
# banner give one version, then removes it and checks that nothing is left (system-wide: for CI
# machines and throw-away containers; a package it installed is removed on every way out). With a Linux target (aarch64, armhf, i686) whose workflow,
# linux-<target>, has run: checks that package's architecture and contents and runs the tool
# inside it under the target's emulator.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "deb_package_test: $*" >&2; exit 1; }
sample=examples/sample.bin

if (($# == 0)); then
  cmake --workflow --preset package >/dev/null
  deb=$(ls build/package/addrpeek_*_"$(dpkg --print-architecture)".deb)
else
  toolchain=cmake/toolchain-linux-$1.cmake
  setting() { sed -n "s/^set($1 \(.*\))$/\1/p" "$toolchain"; }
  architecture=$(setting ADDRPEEK_DEB_ARCHITECTURE)
  emulator=$(setting ADDRPEEK_QEMU)
  deb=$(ls build/linux-"$1"/addrpeek_*_"$architecture".deb)
fi

# Debian's own checks: no error, no warning (the static executable's override says why).
lintian_status=0
lintian_report=$(lintian --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
lintian_report=$(grep -v '^running with root privileges' <<<"$lintian_report" || true)
((lintian_status == 0)) && [[ -z $lintian_report ]] || fail "lintian on $deb: $lintian_report"
[[ $(dpkg-deb -f "$deb" Section) == utils ]] || fail "section is not utils"
[[ -z $(dpkg-deb -f "$deb" Depends) ]] || fail "a static build should depend on nothing"
package_version=$(dpkg-deb -f "$deb" Version)

# The program shipped is static and built on musl: glibc marks every program it links with the
# GNU ABI note, musl marks none.
contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
tool=$contents/usr/bin/addrpeek
[[ $(readelf -l "$tool") == *INTERP* ]] && fail "the tool in $deb is not static"
[[ $(readelf -n "$tool") == *NT_GNU_ABI_TAG* ]] && fail "the tool in $deb is built on glibc, not musl"
expected_banner="Addrpeek v$package_version utility for MAC address extraction and print"$'\r'

if (($# == 0)); then
  dpkg -s addrpeek >/dev/null 2>&1 && fail "addrpeek is installed already: remove it first"
  trap 'dpkg -r addrpeek >/dev/null 2>&1 || true; rm -rf "$contents"' EXIT
  # As the README installs a downloaded package.
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$(realpath "$deb")" >/dev/null 2>&1 ||
    fail "apt-get install $deb failed"
  [[ $(addrpeek $sample 16) == 00:1A:2B:3C:4D:5E ]] || fail "installed tool gives a wrong address"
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
  echo "deb_package_test: $deb holds a static musl program that installs, works and removes cleanly" \
  "(version $package_version, $(stat -c %s "$tool") bytes)"
  exit 0
fi

[[ $(dpkg-deb -f "$deb" Architecture) == "$architecture" ]] ||
  fail "$deb is for $(dpkg-deb -f "$deb" Architecture), not $architecture"
[[ -e $contents/usr/share/man/man1/addrpeek.1.gz || -e $contents/usr/share/man/man1/addrpeek.1 ]] ||
  fail "no manual page in $deb"
[[ $($emulator "$tool" $sample 16) == 00:1A:2B:3C:4D:5E ]] || fail "the tool in $deb gives a wrong address"
banner=$($emulator "$tool" | head -n 1 || true)
[[ $banner == "$expected_banner" ]] || fail "banner '$banner' does not show version $package_version"
echo "deb_package_test: $deb is for $architecture, static on musl ($(stat -c %s "$tool") bytes)," \
  "and works under $emulator"
