#!/usr/bin/env bash
# Installs addrpeek from the package repositories of a signed release as users do, with the
# README's commands, each pointed at a scratch root so that the machine's own package state is
# left alone: dnf and zypper install from repo/rpm, and apt reads repo/deb through a signed-by
# source and downloads the package. The installed program must print the sample's address. Each
# must refuse a tampered copy: dnf a repomd.xml changed after signing and a repository whose RPM is
# unsigned, apt an InRelease changed after signing.
#
#   .ci/repositories_test.sh RELEASE_DIR GNUPG_HOME
#
# RELEASE_DIR was made by .ci/release with ADDRPEEK_REPOSITORY_URL=file://RELEASE_DIR/repo;
# GNUPG_HOME holds the secret key it was signed with, to sign the tampered copies.
set -euo pipefail
cd "$(dirname "$0")/.."
dist=$1
export GNUPGHOME=$2
fail() { echo "repositories_test: $*" >&2; exit 1; }
say() { echo "repositories_test: $* ($SECONDS s)"; }
sample=$PWD/examples/sample.bin
address=00:1A:2B:3C:4D:5E
REPO=file://$dist/repo  # where the release's repo/ was published, as the README calls it

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prints_address() {  # program, where it came from
  local got
  got=$("$1" "$sample" 16) || fail "$2: the program failed"
  [[ $got == "$address" ]] || fail "$2: the program printed '$got', not $address"
}

# A copy of the repositories, changed by `change` (a command run in the copy), for a package
# manager to refuse.
tampered() {  # name, change...
  local copy=$work/$1
  cp -R "$dist/repo" "$copy"
  (cd "$copy" && "${@:2}")
  sed -i "s|$dist/repo|$copy|" "$copy/rpm/addrpeek.repo"
  echo "file://$copy"
}
repomd_changed() {
  sed -i 's|<revision>|<revision>1|' rpm/repodata/repomd.xml
}
rpm_unsigned() {
  local rpm
  for rpm in rpm/*.rpm; do rpmsign --delsign "$rpm" >/dev/null; done
  rm -r rpm/repodata
  createrepo_c --quiet --no-database rpm
  gpg --batch --quiet --armor --detach-sign -o rpm/repodata/repomd.xml.asc rpm/repodata/repomd.xml \
    2>/dev/null
}
inrelease_changed() {
  sed -i 's/^Label: addrpeek$/Label: addrpeek2/' deb/dists/stable/InRelease
}

# dnf: the .repo file, then the package; gpgcheck and repo_gpgcheck are on in the .repo file.
dnf_install() {  # repository address, scratch root
  local root=$2
  mkdir -p "$root/etc/yum.repos.d"
  curl -fsSLo "$root/etc/yum.repos.d/addrpeek.repo" "$1/rpm/addrpeek.repo"
  dnf -y --quiet --installroot="$root" --setopt=reposdir="$root/etc/yum.repos.d" \
    --setopt=skip_if_unavailable=False --releasever=12 install addrpeek
}
dnf_install "$REPO" "$work/dnf" >"$work/dnf.log" 2>&1 ||
  { cat "$work/dnf.log" >&2; fail "dnf does not install addrpeek from repo/rpm"; }
prints_address "$work/dnf/usr/bin/addrpeek" "dnf"
! dnf_install "$(tampered repomd repomd_changed)" "$work/dnf-repomd" >"$work/dnf.log" 2>&1 ||
  fail "dnf installs from a repository whose repomd.xml changed after signing"
grep -q 'repomd.xml GPG signature verification error' "$work/dnf.log" ||
  fail "dnf refuses a changed repomd.xml for another reason: $(cat "$work/dnf.log")"
! dnf_install "$(tampered unsigned rpm_unsigned)" "$work/dnf-unsigned" >"$work/dnf.log" 2>&1 ||
  fail "dnf installs an unsigned RPM"
grep -q 'is not signed' "$work/dnf.log" ||
  fail "dnf refuses an unsigned RPM for another reason: $(cat "$work/dnf.log")"
say "dnf installs from repo/rpm, and refuses a changed repomd.xml and an unsigned RPM"

# zypper: the key, the .repo file, then the package.
root=$work/zypper
mkdir -p "$root"
{
  rpm --root "$root" --import "$REPO/addrpeek-release-key.asc" &&
    zypper --non-interactive --root "$root" addrepo "$REPO/rpm/addrpeek.repo" &&
    zypper --non-interactive --root "$root" install addrpeek
} >"$work/zypper.log" 2>&1 || { cat "$work/zypper.log" >&2; fail "zypper does not install addrpeek"; }
prints_address "$root/usr/bin/addrpeek" "zypper"
say "zypper installs from repo/rpm"

# apt: the key, a source that names it, then the lists and the package, all in scratch folders.
apt_download() {  # repository address, scratch folder
  local scratch=$2
  mkdir -p "$scratch/keyrings" "$scratch/lists/partial" "$scratch/cache" "$scratch/download"
  curl -fsSLo "$scratch/keyrings/addrpeek.asc" "$1/addrpeek-release-key.asc"
  echo "deb [signed-by=$scratch/keyrings/addrpeek.asc] $1/deb stable main" >"$scratch/addrpeek.list"
  local apt=(-o Dir::Etc::SourceList="$scratch/addrpeek.list" -o Dir::Etc::SourceParts=/nonexistent
    -o Dir::State::Lists="$scratch/lists" -o Dir::Cache="$scratch/cache"
    -o APT::Architecture=amd64 -o APT::Architectures=amd64,i386,arm64,armhf
    # The files lie in a folder that apt's own unprivileged user may not read.
    -o APT::Sandbox::User=root)
  apt-get "${apt[@]}" update &&
    (cd "$scratch/download" && apt-get "${apt[@]}" download addrpeek addrpeek:i386 addrpeek:arm64 addrpeek:armhf)
}
apt_download "$REPO" "$work/apt" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt does not download addrpeek from repo/deb"; }
for deb in "$work"/apt/download/*.deb; do
  cmp -s "$deb" "$dist/$(basename "$deb")" || fail "apt downloaded $deb, which the release lacks"
done
[[ $(ls "$work/apt/download" | wc -l) == 4 ]] || fail "apt downloaded $(ls "$work/apt/download")"
dpkg-deb -x "$work"/apt/download/addrpeek_*_amd64.deb "$work/apt/unpacked"
prints_address "$work/apt/unpacked/usr/bin/addrpeek" "apt"
! apt_download "$(tampered inrelease inrelease_changed)" "$work/apt-inrelease" >"$work/apt.log" 2>&1 ||
  fail "apt takes a repository whose InRelease changed after signing"
grep -q 'BADSIG' "$work/apt.log" ||
  fail "apt refuses a changed InRelease for another reason: $(cat "$work/apt.log")"
say "apt reads repo/deb through its signed chain for all four architectures, and refuses a changed" \
  "InRelease"
