#!/usr/bin/env bash
# The repositories over three releases of a key's life, lived through by machines that the
# README set up at the first, each doing only what the README says for updates, unattended: apt
# update and upgrade, dnf -y upgrade, zypper update. Each release is of a copy of the sources,
# for this machine's target alone, signed by keys that tools/release_key.sh makes:
#   N    signed by the project's key K1, made to last one year;
#   N+1  K1 extended by two years, and its successor K2: signed by both, whose keyring packages
#        carry both;
#   N+2  K2 promoted to the project's key: signed by it alone.
# Every machine takes each release, its keyring package with it, and goes on taking them on a
# day past K1's first expiry. Then the refusals hold: an older repository published again is
# not installed; apt refuses a Release signed by a key in neither keyring.
#
#   tests/key_life_test.sh
#
# The sources name their keys by paths of the machine itself, which this test points at the
# files of the root at hand, and removes.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
source tests/package_roots.sh
export LC_ALL=C
host_key=/etc/pki/rpm-gpg/RPM-GPG-KEY-addrpeek
host_keyring=/usr/share/keyrings/addrpeek-archive-keyring.gpg
for file in "$host_key" "$host_keyring"; do
  [[ ! -e $file && ! -L $file ]] || fail "$file is there already: remove it first"
done
work=$(mktemp -d)
trap 'stop_gpg_agents; rm -rf "$work" "$host_key" "$host_keyring"' EXIT
private_gpg_home "$work/gnupg"
export GNUPGHOME=$work/gnupg
REPO=file://$work/published
host=$(dpkg --print-architecture)
architectures=("$host")
sources=$work/sources
mkdir "$sources"
copy_sources "$sources"
keys=$work/keys
mkdir -m 700 "$keys"
key() { "$sources/tools/release_key.sh" "$@" >/dev/null; }
project_key() { gpg --batch --with-colons --show-keys "$sources/packaging/addrpeek-release-key.asc" |
  awk -F: '$1 == "fpr" { print $10; exit }'; }

# A release of the copy, its version's last field raised to the given one, at this moment,
# published in place of the last.
release() {  # version's last field, signing key file
  sed -i "s/^\(project(addrpeek VERSION [0-9.]*\)\.[0-9]*/\1.$1/" "$sources/CMakeLists.txt"
  (cd "$sources" && ADDRPEEK_SIGNING_KEY=$2 ADDRPEEK_REPOSITORY_URL=$REPO ADDRPEEK_RELEASE_TARGETS=x86_64 \
    SOURCE_DATE_EPOCH=$(date +%s) .ci/release "$work/release-$1") >"$work/release.log" 2>&1 ||
    { cat "$work/release.log" >&2; fail "release $1 failed"; }
  publish "$1"
}
publish() {  # version's last field
  rm -rf "$work/published"
  cp -R "$work/release-$1/repo" "$work/published"
}

# What each package manager does, as the README says, in its root: install, then update.
managers=(apt dnf zypper)
keyring_of() { [[ $1 == apt ]] && echo addrpeek-archive-keyring || echo addrpeek-release; }
install_on() {  # manager, root
  case $1 in
    apt) apt_in "$2" update && apt_in "$2" install addrpeek ;;
    *) "$1_in" "$2" install addrpeek ;;
  esac
}
update_on() {  # manager, root
  case $1 in
    apt) apt_in "$2" update && apt_in "$2" upgrade ;;
    dnf) dnf_in "$2" upgrade ;;
    zypper) zypper_in "$2" update ;;
  esac
}
# A machine does it at a time moved by libfaketime, with the paths its sources name pointing into
# its root.
on() {  # install_on or update_on, manager, time (FAKETIME's form)
  local root=$work/$2
  ln -sfn "$root$host_key" "$host_key"
  ln -sfn "$root$host_keyring" "$host_keyring"
  FAKETIME=$3 LD_PRELOAD=$faketime "$1" "$2" "$root" >"$work/$2.log" 2>&1
}
# The machine holds the release: addrpeek and the keyring package.
holds() {  # manager, version's last field, what it did
  local package version
  for package in addrpeek "$(keyring_of "$1")"; do
    version=$(installed_version "$work/$1" "$package") || version=none
    [[ $version == *".$2" ]] || fail "$1 holds $package $version after $3: $(cat "$work/$1.log")"
  done
  prints_sample_address "$work/$1/usr/bin/addrpeek"
}
# Every machine named does the same, succeeds and holds the release.
machines() {  # install_on or update_on, version's last field, time, manager...
  local manager
  for manager in "${@:4}"; do
    on "$1" "$manager" "$3" || { cat "$work/$manager.log" >&2; fail "$manager: $1 failed at release $2, $3"; }
    holds "$manager" "$2" "$1 at release $2, $3"
  done
}
mkdir -p "$(dirname "$host_key")" "$(dirname "$host_keyring")"

# N: the machines set up by the README.
key make "$keys/k1.asc" 1y
k1=$(project_key)
release 20 "$keys/k1.asc"
readme_downloads "$work/user" "$k1"
machines install_on 20 +0 "${managers[@]}"
say "release N, signed by K1: installed as the README says"

# N+1: K1 extended, K2 beside it; then, on a day past K1's first expiry, the machines go on.
key extend "$keys/k1.asc" 2y
key successor "$keys/k1.asc" "$keys/k2.asc"
k2=$(gpg --batch --with-colons --show-keys "$keys/k2.asc" | awk -F: '$1 == "fpr" { print $10; exit }')
cat "$keys/k1.asc" "$keys/k2.asc" >"$keys/both.asc"
release 21 "$keys/both.asc"
machines update_on 21 +7h "${managers[@]}"
# dnf checks the repository's metadata with a keyring of its own, into which it imports a key
# only when it has none: K1 keeps its first expiry there, and only a release signed by K2 gets
# through after it.
machines update_on 21 +370d apt
say "release N+1, signed by K1 extended and K2: taken, and apt still updates after K1's first expiry"

# N+2: K2 alone.
key promote "$keys/k2.asc"
[[ $(project_key) == "$k2" && $(grep -c "^    FPR=$k2 " "$sources/README.md") == 1 ]] ||
  fail "promoting K2 does not make it the committed key and the README's fingerprint"
release 22 "$keys/k2.asc"
# zypper takes no new key by itself: the README's command brings it K2 from the keyring package.
read -r _ _ option file < <(readme_block 'sudo rpm --import /etc/pki/rpm-gpg/RPM-GPG-KEY-addrpeek')
rpm --root "$work/zypper" "$option" "$work/zypper$file" || fail "the README's import of a new key fails"
machines update_on 22 +370d "${managers[@]}"
say "release N+2, signed by K2 alone: taken by apt and dnf with no step by hand, by zypper after the" \
  "README's import of the key"

# An older repository published again is not installed: apt ignores its older Release, zypper
# takes it but updates nothing, and dnf refuses its metadata (K1 expired in its keyring).
publish 21
for manager in "${managers[@]}"; do
  on update_on "$manager" +371d || true
  holds "$manager" 22 "an older repository was published again"
done
# A Release signed by a key in neither keyring.
gpg --batch --quiet --passphrase '' --quick-gen-key "addrpeek drill stranger <drill@addrpeek.invalid>" \
  ed25519 sign never 2>/dev/null
# (apt warns, keeps the lists it uses, the refused one aside in partial/, and exits 0.)
publish 22
(cd "$work/published/deb/dists/stable" && rm InRelease Release.gpg &&
  sed -i 's/^Description: .*/Description: a stranger/' Release &&
  gpg --batch --quiet --local-user "addrpeek drill stranger" --clearsign -o InRelease Release)
on update_on apt +371d || true
if ! grep -q NO_PUBKEY "$work/apt.log" ||
  grep -qs 'Description: a stranger' "$work/apt/var/lib/apt/lists/"*InRelease; then
  fail "apt takes a Release signed by a key in neither keyring: $(cat "$work/apt.log")"
fi
holds apt 22 "a Release signed by a stranger"
say "an older repository is not installed, and a Release signed by another key is refused"
