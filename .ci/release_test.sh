#!/usr/bin/env bash
# Makes a release with .ci/release and checks it as a user and a distribution would: every
# artifact is there under its name and in SHA256SUMS; rpmlint and lintian are silent (but for the
# project's own filters and overrides); each RPM installs into a scratch root and each tarball
# unpacks anywhere, and the program in it prints the sample's address (under qemu-user for the
# other processors) and is hardened; `cmake --install` puts exactly four files in a prefix. Then
# the release is made again from a copy of the sources in another folder, with another umask,
# time zone and locale, and must give the same SHA256SUMS.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
root=$PWD
fail() { echo "release_test: $*" >&2; exit 1; }
say() { echo "release_test: $*"; }
sample=$root/examples/sample.bin
address=00:1A:2B:3C:4D:5E

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dist=$root/build/dist
.ci/release "$dist" >"$work/release.log" 2>&1 ||
  { cat "$work/release.log" >&2; fail "release failed"; }

version=$(sed -n 's/^ADDRPEEK_VERSION=//p' build/dist-x86_64/release.sh)
emulator() {  # Linux target: the command that runs its programs here
  [[ $1 == x86_64 ]] || sed -n 's/^set(ADDRPEEK_QEMU \(.*\))$/\1/p' "cmake/toolchain-linux-$1.cmake"
}
rpm_arch() {  # Linux target: its RPM architecture
  sed -n 's/^ADDRPEEK_RPM_ARCHITECTURE=//p' "build/dist-$1/release.sh"
}
installation() {  # prefix: the four files an installation holds under it, in sorted order
  printf '%s\n' "$1/bin/addrpeek" "$1/share/doc/addrpeek/LICENSE" "$1/share/doc/addrpeek/README.md" \
    "$1/share/man/man1/addrpeek.1.gz"
}

# Every artifact, by name, and nothing else.
expected=(SHA256SUMS "addrpeek-$version-win32.zip" "addrpeek-$version-win64.zip")
for target in x86_64 i686 aarch64 armhf; do
  deb_arch=$(sed -n 's/^set(ADDRPEEK_DEB_ARCHITECTURE \(.*\))$/\1/p' \
    "cmake/toolchain-linux-$target.cmake" 2>/dev/null || true)
  expected+=("addrpeek_${version}_${deb_arch:-amd64}.deb"
    "addrpeek-$version-1.$(rpm_arch "$target").rpm" "addrpeek-$version-linux-$target.tar.gz")
done
[[ $(ls "$dist" | sort) == "$(printf '%s\n' "${expected[@]}" | sort)" ]] ||
  fail "the release holds $(ls "$dist" | tr '\n' ' '), not ${expected[*]}"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
[[ $(wc -l <"$dist/SHA256SUMS") == $((${#expected[@]} - 1)) ]] || fail "SHA256SUMS misses a file"

# Distributions' own checks.
rpmlint_report=$(rpmlint -c packaging/rpm/rpmlint.toml -r packaging/rpm/addrpeek.rpmlintrc \
  "$dist"/*.rpm 2>&1) || fail "rpmlint: $rpmlint_report"
[[ $rpmlint_report == *" 0 errors, 0 warnings, 0 badness"* ]] || fail "rpmlint: $rpmlint_report"
for deb in "$dist"/*.deb; do
  report=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian on $deb: $report"
  report=$(grep -v '^running with root privileges' <<<"$report" || true)
  [[ -z $report ]] || fail "lintian on $deb: $report"
done
say "rpmlint and lintian are silent on every package"

# Each program as a user gets it, run on the sample.
runs() {  # Linux target, program, where it came from
  local got
  got=$($(emulator "$1") "$2" "$sample" 16) || fail "$3: the program failed"
  [[ $got == "$address" ]] || fail "$3: the program printed '$got', not $address"
  tests/hardening_test.sh "$2" >/dev/null || fail "$3: the program is not hardened"
}
for target in x86_64 i686 aarch64 armhf; do
  rpm=$dist/addrpeek-$version-1.$(rpm_arch "$target").rpm
  scratch=$work/rpm-root-$target
  # (Debian's rpm says on every install that its own packages come through alien.)
  rpm --root "$scratch" --initdb 2>/dev/null
  rpm --root "$scratch" -i --ignorearch --nosignature "$rpm" 2>"$work/rpm.log" ||
    { cat "$work/rpm.log" >&2; fail "$rpm does not install"; }
  files=$(rpm --root "$scratch" -ql addrpeek)
  [[ $files == "$(installation /usr)" ]] || fail "$rpm installs: $files"
  [[ $(rpm --root "$scratch" -qL addrpeek) == /usr/share/doc/addrpeek/LICENSE ]] ||
    fail "$rpm does not mark LICENSE as its licence"
  runs "$target" "$scratch/usr/bin/addrpeek" "$rpm"

  tarball=$dist/addrpeek-$version-linux-$target.tar.gz
  unpacked=$work/anywhere-$target
  mkdir -p "$unpacked"
  tar -xzf "$tarball" -C "$unpacked"
  top=addrpeek-$version-linux-$target
  listed=$(cd "$unpacked" && find . | sort | tr '\n' ' ')
  [[ $listed == ". ./$top ./$top/LICENSE ./$top/README.md ./$top/addrpeek ./$top/addrpeek.1 " ]] ||
    fail "$tarball holds: $(tar -tzf "$tarball" | tr '\n' ' ')"
  runs "$target" "$unpacked/$top/addrpeek" "$tarball"
done
say "each RPM installs into a scratch root, each tarball unpacks, and the program works"

# A plain installation: the program, its manual page, the README and the licence.
DESTDIR=$work/prefix cmake --install build/dist-x86_64 --prefix /opt/addrpeek >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sort)
[[ $installed == "$(installation ./opt/addrpeek)" ]] || fail "cmake --install installs $installed"

# The same release from another folder, umask, time zone and locale, a little later.
elsewhere=$work/another/folder/addrpeek
mkdir -p "$elsewhere"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$elsewhere"
(umask 077 && cd "$elsewhere" && TZ=Pacific/Kiritimati LANG=C.UTF-8 LC_ALL=C.UTF-8 \
  .ci/release "$work/dist-elsewhere" >"$work/release-elsewhere.log" 2>&1) ||
  { cat "$work/release-elsewhere.log" >&2; fail "the second release failed"; }
if ! diff "$dist/SHA256SUMS" "$work/dist-elsewhere/SHA256SUMS" >&2; then
  first=$({ diff "$dist/SHA256SUMS" "$work/dist-elsewhere/SHA256SUMS" || true; } |
    sed -n 's/^< [0-9a-f]*  //p' | head -n 1)
  diffoscope --text - "$dist/$first" "$work/dist-elsewhere/$first" 2>&1 | head -n 80 >&2 || true
  fail "two builds of the same sources differ, first in $first"
fi
say "a second build elsewhere gives the same SHA256SUMS: the release is reproducible"
