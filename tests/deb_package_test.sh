#!/usr/bin/env bash
# Builds the Debian package, installs it with dpkg, checks the installed tool and manual page and
# that the package and the banner give one version, then removes it and checks nothing is left.
# Installs system-wide: for CI machines and throw-away containers.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset package >/dev/null
deb=$(ls build/release/addrpeek_*_amd64.deb)
fail() { echo "deb_package_test: $*" >&2; exit 1; }

[[ $(dpkg-deb -f "$deb" Section) == utils ]] || fail "section is not utils"
[[ -z $(dpkg-deb -f "$deb" Depends) ]] || fail "a static build should depend on nothing"
package_version=$(dpkg-deb -f "$deb" Version)

dpkg -i "$deb" >/dev/null
[[ $(addrpeek examples/sample.bin 16) == 00:1A:2B:3C:4D:5E ]] || fail "installed tool gives a wrong address"
banner=$(addrpeek | head -n 1 || true)
[[ $banner == "Addrpeek v$package_version utility for MAC address extraction and print"$'\r' ]] ||
  fail "banner '$banner' does not show package version $package_version"
man_text=$(MANWIDTH=80 man -P cat addrpeek 2>&1)
tr -s ' ' <<<"$man_text" | grep -q 'addrpeek - print the MAC address' || fail "man addrpeek: $man_text"

dpkg -r addrpeek >/dev/null
! command -v addrpeek >/dev/null || fail "addrpeek is still installed"
[[ ! -e /usr/share/man/man1/addrpeek.1 ]] || fail "the manual page is still installed"
echo "deb_package_test: $deb installs, works and removes cleanly (version $package_version)"
