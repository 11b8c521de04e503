#!/usr/bin/env bash
# A distribution's packaging of a release's signed source tarball (tests/debian: debhelper's CMake
# build, no option of the project's), built as Debian builds it: the tarball checked against its
# signature as uscan checks it, then dpkg-buildpackage, which runs the upstream suite, in two clean
# Debian 12 roots, each without network, in a build folder of mode 700. One holds only the
# build-dependencies and builds as a user; the other also holds musl-tools and python3 and builds
# as root. Both must give the same
# files. The program is a dynamic PIE with full RELRO and BIND_NOW, its banner after dh_strip that
# of the release's own program, lintian says nothing, and the upstream end-to-end suite passes
# against the installed program, as autopkgtest would run it.
#
#   tests/debian_package_test.sh RELEASE_DIR WORK_DIR    (as root: mmdebstrap, chroot)
#
# WORK_DIR is made afresh and removed at the end, roots and all.
set -euo pipefail
# shellcheck source=.ci/lib.sh
source "$(dirname "$0")/../.ci/lib.sh"
(($# == 2)) || fail "usage: tests/debian_package_test.sh RELEASE_DIR WORK_DIR"
dist=$(caller_path "$1")
work=$(caller_path "$2")
cd "$top"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

tarball=$(find "$dist" -maxdepth 1 -regex '.*/addrpeek-[0-9.]*[0-9]\.tar\.gz' -printf '%f\n')
[[ $tarball =~ ^addrpeek-([0-9.]+)\.tar\.gz$ ]] || fail "no one source tarball in $dist: '$tarball'"
version=${BASH_REMATCH[1]}
gpg --dearmor <"$dist/addrpeek-release-key.asc" >"$work/release-key.gpg"
gpgv --keyring "$work/release-key.gpg" "$dist/$tarball.asc" "$dist/$tarball" 2>"$work/gpgv.log" ||
  fail "the source tarball's signature does not verify: $(cat "$work/gpgv.log")"

# The roots, made side by side.
make_root() {  # root, packages beyond the build-dependencies
  mmdebstrap --quiet --variant=buildd --include="debhelper,cmake,libgtest-dev$2" bookworm "$1" \
    >"$1.log" 2>&1 || { cat "$1.log" >&2; return 1; }
}
make_root "$work/plain" "" &
plain=$!
make_root "$work/more" ",musl-tools,python3"
wait "$plain"

# What the packager writes for the release at hand: the changelog's entry, dated at the release's
# time (the release's own Debian changelog), and the copyright file.
release_deb=$dist/addrpeek_${version}_$(dpkg --print-architecture).deb
dpkg-deb -x "$release_deb" "$work/release"
date=$(zcat "$work/release/usr/share/doc/addrpeek/changelog.gz" | sed -n 's/^ -- .*>  //p' | head -n 1)
[[ -n $date ]] || fail "the release's Debian changelog gives no date"
source_tree() {  # root
  local tree=$1/build/addrpeek-$version
  mkdir -p "$1/build"
  tar -xzf "$dist/$tarball" -C "$1/build"
  cp -R tests/debian "$tree/debian"
  cat >"$tree/debian/changelog" <<EOF
addrpeek ($version-1) unstable; urgency=medium

  * Upstream release $version.

 -- addrpeek packaging test <packaging-test@addrpeek.invalid>  $date
EOF
  # (The sources' own machine-readable copyright, then each licence: the text after the copyright
  # line, each line indented, a blank one as " ."; Apache's from Debian's copy.)
  {
    cat "$tree/.reuse/dep5"
    printf '\nLicense: MIT\n'
    awk 'text && !begun && $0 == "" { next } text { begun = 1; print ($0 == "" ? " ." : " " $0) }
      /^Copyright/ { text = 1 }' "$tree/LICENSE"
    printf '\nLicense: Apache-2.0\n On Debian systems, the complete text of the Apache License, Version 2.0 is\n'
    printf ' in /usr/share/common-licenses/Apache-2.0.\n'
  } >"$tree/debian/copyright"
}

# dpkg-buildpackage in a root, by its user; then the upstream end-to-end suite against the program
# the package installs there.
build_in() {  # root, user (root or a user made there)
  source_tree "$1"
  # The build folder of mode 700, as sbuild makes it: the user's own, or, built as root, another
  # user's, which root without its right to override permissions can no longer enter.
  if [[ $2 != root ]]; then
    chroot "$1" useradd --create-home "$2"
    chroot "$1" chown -R "$2:" /build
  else
    chroot "$1" chown nobody: /build
  fi
  chmod 700 "$1/build"
  # shellcheck disable=SC2016  # the inner shells expand their own variables
  unshare --mount --net --fork sh -c 'mount --rbind /dev "$1/dev" && mount -t proc proc "$1/proc" &&
    exec chroot "$1" runuser -u "$2" -- sh -c "$3"' - "$1" "$2" "
    set -e
    cd /build/addrpeek-$version
    dpkg-buildpackage -us -uc -b" >"$1/build.log" 2>&1 ||
    { tail -n 60 "$1/build.log" >&2; fail "dpkg-buildpackage fails as $2 in ${1##*/}"; }
  grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$1/build.log" ||
    fail "dpkg-buildpackage ran no upstream suite as $2 in ${1##*/}: $(grep -A3 dh_auto_test "$1/build.log")"
  # shellcheck disable=SC2016  # as above
  unshare --mount --net --fork sh -c 'mount --rbind /dev "$1/dev" && mount -t proc proc "$1/proc" &&
    chroot "$1" sh -c "dpkg -i /build/addrpeek_*.deb" >/dev/null &&
    exec chroot "$1" runuser -u "$2" -- sh -c "$3"' - "$1" "$2" "
    set -e
    cd /build/addrpeek-$version
    ADDRPEEK_EXE=/usr/bin/addrpeek obj-*/tests/cli_tests" >"$1/suite.log" 2>&1 ||
    { tail -n 60 "$1/suite.log" >&2; fail "the suite fails against the installed program in ${1##*/}"; }
  grep -q '^\[  PASSED  \] [1-9]' "$1/suite.log" ||
    fail "the suite against the installed program ran no test in ${1##*/}: $(tail -n 5 "$1/suite.log")"
}
build_in "$work/plain" builder
build_in "$work/more" root
say "dpkg-buildpackage builds the source tarball, its suite passing, as a user and as root, and the" \
  "suite passes against the installed program"

# The same files, the same bytes, from either root: each package's contents, by name, mode and
# digest.
contents() {  # package, listing to write
  dpkg-deb --fsys-tarfile "$1" | tar -tvf - | awk '{ print $1, $6 }' | sort >"$2"
  rm -rf "$work/x"
  dpkg-deb -x "$1" "$work/x"
  (cd "$work/x" && find . -type f -exec sha256sum {} + | sort -k 2) >>"$2"
}
for package in "$work/plain/build/"*.deb; do
  name=${package##*/}
  [[ -e $work/more/build/$name ]] || fail "the root with musl-tools and python3 made no $name"
  contents "$package" "$work/plain.contents"
  contents "$work/more/build/$name" "$work/more.contents"
  diff "$work/plain.contents" "$work/more.contents" >"$work/diff" ||
    fail "$name differs between the roots: $(cat "$work/diff")"
done
[[ $(cd "$work/plain/build" && ls -- *.deb) == "$(cd "$work/more/build" && ls -- *.deb)" ]] ||
  fail "the roots made other packages: $(ls "$work/plain/build" "$work/more/build")"
say "both roots give the same packages, file for file"

lintian_silent "$work/plain/build/"*.changes

# The program as the package holds it, stripped by dh_strip: dynamic, position-independent, with
# full RELRO and BIND_NOW, and the release's banner.
dpkg-deb -x "$work/plain/build/addrpeek_${version}-1_$(dpkg --print-architecture).deb" "$work/package"
program=$work/package/usr/bin/addrpeek
headers=$(readelf -h -l -d "$program")
for mark in "DYN (Position-Independent" INTERP GNU_RELRO "Flags: NOW"; do
  [[ $headers == *"$mark"* ]] || fail "the packaged program lacks '$mark': $headers"
done
banner() { "$1" | head -n 1 || true; }
[[ $(banner "$program") == "$(banner "$work/release/usr/bin/addrpeek")" && $(banner "$program") == *" v$version "* ]] ||
  fail "the packaged program's banner is '$(banner "$program")', the release's '$(banner "$work/release/usr/bin/addrpeek")'"
say "the packaged program is a dynamic PIE with full RELRO and BIND_NOW, its banner the release's," \
  "and lintian says nothing"
