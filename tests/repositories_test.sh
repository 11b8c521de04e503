#!/usr/bin/env bash
# Installs addrpeek from the repositories of a signed release, published by .ci/publish, as the
# README says, each in a scratch root and with only its own configuration (nothing of the
# machine's apt.conf.d): the key and the keyring package checked with the README's own commands,
# the keyring package installed, then addrpeek from the repository it sets up. Then publishes a
# newer release at the same place and upgrades as the README says: apt, dnf and zypper must each install it, the newer keyring
# package with it, and then remove both again as the README says, leaving no key or source. Each
# must refuse what the release key did not sign: apt a changed InRelease and a Release dated in
# the future; dnf and zypper an unsigned RPM and one signed by another key, and dnf a changed
# repomd.xml.
#
#   tests/repositories_test.sh RELEASE_DIR NEWER_RELEASE_DIR SIGNING_KEY PUBLISHED_DIR ATTACKER \
#     CARRIER_KEY
#
# Both releases were made with ADDRPEEK_REPOSITORY_URL=file://PUBLISHED_DIR and signed by the
# secret key in the file SIGNING_KEY, which GNUPGHOME holds too, with an attacker's key ATTACKER
# besides; CARRIER_KEY is an attacker's key that carries the release key as a subkey. The README's
# key check must keep the published key and refuse CARRIER_KEY in its place.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
source tests/package_roots.sh
enter_client_root "$0" "$@"
dist=$(realpath "$1") newer=$(realpath "$2") signing_key=$(realpath "$3") published=$4 attacker=$5
carrier_key=$6
fpr=$(key_file_fingerprint "$signing_key")
REPO=file://$published  # where the repositories are published, as the README calls it
host_paths_free
work=$(mktemp -d)
trap 'rm -rf "$work" "$host_key" "$host_keyring"; faked_time_done' EXIT
faked_time_setup
# This machine's Debian architecture, and every one the release has a package for.
host=$(dpkg --print-architecture)
newer_version=$(dpkg-deb -f "$(echo "$newer"/addrpeek_*_"$host".deb)" Version)
mapfile -t architectures < <(for deb in "$dist"/addrpeek_*.deb; do dpkg-deb -f "$deb" Architecture; done)

# A release published afresh, or over the one published.
publish() {  # release folder
  rm -rf "$published" "$published.trees"
  publish_over "$1"
}
publish_over() {  # release folder
  ADDRPEEK_SIGNING_KEY=$signing_key .ci/publish "$1" "$published" >"$work/publish.log" 2>&1 ||
    fail "publishing $1 fails: $(cat "$work/publish.log")"
}
# A published copy changed by a command run in it, for a package manager to refuse.
publish_changed() {  # command...
  publish "$dist"
  (cd "$published" && "$@")
}

# The README's check of the key, as its text stands: it leaves addrpeek-release-key.asc in the
# folder only when the published key is the release key alone.
key_check=$(readme_block 'FPR=' | sed 1d)
readme_key_check() {  # folder
  mkdir -p "$1"
  client env FPR="$fpr" REPO="$REPO" TMPDIR="$work" bash -c "cd '$1'"$'\n'"$key_check" >/dev/null 2>&1
  [[ -e $1/addrpeek-release-key.asc ]]
}
publish_changed cp "$carrier_key" addrpeek-release-key.asc
! readme_key_check "$work/user-carrier" || fail "the README's check keeps a key that carries the release key"
# The release key served with a user ID and a subkey it did not sign (the attacker's key): the check
# refuses it, or keeps the key without them.
gpg --batch --armor --export "$attacker" >"$work/attacker.asc"
publish "$dist"
python3 tests/release_checks.py foreign-parts "$published/addrpeek-release-key.asc" "$work/attacker.asc" \
  "$work/foreign-parts.gpg"
cp "$work/foreign-parts.gpg" "$published/addrpeek-release-key.asc"
if readme_key_check "$work/user-foreign"; then
  kept=$(gpg --batch --list-packets "$work/user-foreign/addrpeek-release-key.asc" 2>&1)
  [[ $kept != *Mallory* && $kept != *"public sub key"* ]] ||
    fail "the README's check keeps a user ID or a subkey that the release key did not sign: $kept"
fi

# The README's commands in a user's folder: the key, the sums checked by it, and both keyring
# packages checked against the sums.
publish "$dist"
readme_downloads "$work/user" "$fpr"
# They hold the release key: what the README's check kept.
dpkg-deb -x "$keyring_deb" "$work/keyring"
rpm2cpio "$keyring_rpm" | (cd "$work/keyring" && cpio -idm --quiet)
gpg --batch --dearmor <"$checked_key" | cmp -s - "$work/keyring$machine_keyring" ||
  fail "addrpeek-archive-keyring does not hold the release key"
cmp -s "$checked_key" "$work/keyring$machine_key" ||
  fail "addrpeek-release does not hold the release key"
install -D -m 644 "$work/keyring$machine_key" "$host_key"
install -D -m 644 "$work/keyring$machine_keyring" "$host_keyring"

# The keyring RPM's scriptlets, in a root where systemctl is (tests/systemctl_stub.c): silent, the
# path unit enabled on install and disabled on removal, and started and stopped only where systemd
# runs.
cc -static -O2 -o "$work/systemctl" tests/systemctl_stub.c
for systemd in none running; do
  root=$work/scriptlets-$systemd
  client rpm --root "$root" --initdb
  install -D "$work/systemctl" "$root/usr/bin/systemctl"
  now=""
  if [[ $systemd == running ]]; then
    mkdir -p "$root/run/systemd/system"
    now=" --now"
  fi
  for step in "-i --nodeps --nosignature $keyring_rpm" "-e addrpeek-release"; do
    # shellcheck disable=SC2086  # the step's words
    client rpm --root "$root" $step >"$work/scriptlets.log" 2>&1 ||
      fail "rpm $step fails, systemd $systemd: $(cat "$work/scriptlets.log")"
    # (Debian's rpm says on every install that its own packages come through alien; rpm 4.20 run in
    # a chroot, as in the client root, that it cannot give a scriptlet mounts of its own.)
    printed=$(awk '!/^rpm: (RPM should not be used directly|However assuming you know)/ &&
      !/^warning: private mounts in chroot not implemented$/' "$work/scriptlets.log")
    [[ -z $printed ]] || fail "rpm $step prints, systemd $systemd: $printed"
  done
  [[ $(cat "$root/systemctl.log") == "--quiet enable$now addrpeek-release-keys.path"$'\n'"--quiet disable$now addrpeek-release-keys.path" ]] ||
    fail "the keyring RPM's scriptlets, systemd $systemd, ran: $(cat "$root/systemctl.log")"
done

# A retired key of version 6, which rpm 6 takes, leaves rpm's database by the keyring package's
# command, and the key that the package holds stays. (Where the clients have sq to make one.)
if client sh -c 'command -v sq' >/dev/null; then
  root=$work/v6
  client rpm --root "$root" --initdb
  install -D -m 644 "$work/keyring$machine_key" "$root$machine_key"
  client env SEQUOIA_HOME="$work/sq" sq key generate --profile rfc9580 --own-key --userid 'retired <r@addrpeek.invalid>' \
    --without-password --can-sign --cannot-encrypt --cannot-authenticate --output "$work/v6.key" \
    --rev-cert "$work/v6.rev" >/dev/null 2>&1
  client env SEQUOIA_HOME="$work/sq" sq key delete --cert-file="$work/v6.key" --output="$work/v6.asc" >/dev/null 2>&1
  v6=$(sed -n 's/^Comment: \([0-9A-F ]*\)$/\1/p' "$work/v6.asc" | head -n 1 | tr -d ' ')
  [[ ${#v6} == 64 ]] || fail "sq made no key of version 6: $(head -n 3 "$work/v6.asc")"
  client rpmkeys --root "$root" --import "$work/v6.asc"
  install -D -m 644 /dev/stdin "$root/usr/share/addrpeek-release/retired-keys" <<<"$v6"
  client "$work/keyring/usr/libexec/addrpeek-release-keys" "$root" >"$work/v6.log" 2>&1 ||
    fail "the keyring package's command fails on a key of version 6: $(cat "$work/v6.log")"
  ! rpm_holds_key "$root" "$v6" || fail "the keyring package's command leaves a retired key of version 6"
  rpm_holds_key "$root" "$fpr" || fail "the keyring package's command erased the release key with a key of version 6"
  say "a retired key of version 6 leaves rpm's database, and the release key stays"
fi

# Installs from the published release, upgrades once the newer one is published, and checks the
# program and version each time. The upgrade runs seven hours later (libfaketime), past the
# metadata's lifetime.
# The newer release upgrades the keyring package ($keyring, the one of the package manager at hand)
# too.
installs_and_upgrades() {  # name, root, install command..., --, upgrade command...
  local name=$1 root=$2 split
  shift 2
  for ((split = 1; split <= $#; split++)); do [[ ${!split} == -- ]] && break; done
  publish "$dist"
  "${@:1:split-1}" >"$work/$name.log" 2>&1 || { cat "$work/$name.log" >&2; fail "$name does not install addrpeek"; }
  prints_sample_address "$root/usr/bin/addrpeek"
  publish_over "$newer"
  at_faked_time +7h "${@:split+1}" >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; fail "$name does not upgrade addrpeek"; }
  local package
  for package in addrpeek "$keyring"; do
    [[ $(installed_version "$root" "$package") == "$newer_version"* ]] ||
      fail "$name kept $package $(installed_version "$root" "$package"), not $newer_version: $(cat "$work/$name.log")"
  done
  prints_sample_address "$root/usr/bin/addrpeek"
}
# Refused: the command fails, saying why.
refuses() {  # name, what it says, command...
  ! "${@:3}" >"$work/$1.log" 2>&1 || fail "$1 takes it: $(tail -n 5 "$work/$1.log")"
  grep -q "$2" "$work/$1.log" || fail "$1 refuses it for another reason: $(cat "$work/$1.log")"
}

# RPMs the release key did not sign: none, or an attacker's key's, in a repository whose
# metadata the release key signed.
rpms_resigned() {  # key to sign with, or "" for none
  local rpm
  for rpm in rpm/*.rpm; do
    rpmsign --delsign "$rpm" >/dev/null
    [[ -z $1 ]] || rpmsign --addsign --define "__gpg $(command -v gpg)" --define "_gpg_name $1" \
      "$rpm" >/dev/null 2>&1
  done
  rm -r rpm/repodata
  createrepo_c --quiet --no-database rpm
  gpg --batch --quiet --local-user "$fpr" --armor --detach-sign -o rpm/repodata/repomd.xml.asc \
    rpm/repodata/repomd.xml 2>/dev/null
}

# dnf: the key into rpm's database, the keyring package, then addrpeek; dnf upgrade brings the
# newer release.
keyring=addrpeek-release
installs_and_upgrades dnf "$work/dnf" dnf_in "$work/dnf" install addrpeek -- dnf_in "$work/dnf" upgrade
# Taken away again as the README says: the package, and the key from rpm's database by its id.
# (Debian's zypper removes the package, then fails to cache the root's rpm database: the state of
# the root is what counts.)
removes() {  # name, root, command...
  "${@:3}" >"$work/$1.log" 2>&1 || true
  local left
  left=$(cd "$2" && find usr etc -path '*addrpeek*' 2>/dev/null) || true
  if [[ -n $left ]] || installed_version "$2" >/dev/null 2>&1 ||
    installed_version "$2" "$keyring" >/dev/null 2>&1; then
    cat "$work/$1.log" >&2
    fail "$1 does not remove addrpeek and $keyring: $left"
  fi
}
removes dnf "$work/dnf" dnf_in "$work/dnf" remove addrpeek addrpeek-release
readme_unkey "$work/dnf" "$fpr" >"$work/unkey.log" 2>&1 ||
  fail "the README's command does not remove the release key: $(cat "$work/unkey.log")"
! rpm_holds_key "$work/dnf" "$fpr" || fail "the README's command leaves the release key in rpm's database"
# A repository whose metadata the key did not sign fails the upgrade, though the machine's dnf.conf
# passes over a repository it cannot use (Debian's does): the package's .repo says so.
publish "$dist"
dnf_in "$work/dnf-1" install addrpeek >"$work/dnf-1.log" 2>&1 ||
  { cat "$work/dnf-1.log" >&2; fail "dnf does not install addrpeek"; }
publish_changed sed -i 's|<revision>|<revision>1|' rpm/repodata/repomd.xml
# (Its metadata read afresh: dnf5 takes a file: repository's cached metadata, --refresh or not.)
dnf_in "$work/dnf-1" clean metadata >/dev/null
refuses dnf 'repomd.xml GPG signature verification error' dnf_in "$work/dnf-1" upgrade
publish_changed rpms_resigned ""
refuses dnf 'is not signed' dnf_in "$work/dnf-2" install addrpeek
publish_changed rpms_resigned "$attacker"
refuses dnf 'GPG check FAILED\|not installed\|OpenPGP check for package .* has failed' dnf_in "$work/dnf-3" install addrpeek
say "dnf installs, upgrades and removes addrpeek and its keyring package from the published rpm-md repository, and" \
  "refuses a changed repomd.xml, an unsigned RPM and one signed by another key"

# zypper: the key into rpm's database, the keyring package, then addrpeek; zypper update brings
# the newer release. zypper on rpm 6 (Debian 14's libzypp 17.38) refuses every signed package:
# rpm reports its header's signature good in words of rpm 6's ("Header OpenPGP V4 …: OK"), and
# zypper, finding none in rpm 4's, calls the header unsigned ("Package header is not signed!"). No
# signature of ours can change that: there it must fail closed, installing nothing; a zypper that
# takes the packages goes through every check.
publish "$dist"
if ! zypper_in "$work/zypper" install addrpeek >"$work/zypper.log" 2>&1 &&
  grep -q "Package header is not signed!" "$work/zypper.log"; then
  ! installed_version "$work/zypper" >/dev/null 2>&1 || fail "zypper installs addrpeek, refusing it"
  client rpmkeys --root "$work/zypper" -K "$keyring_rpm" >"$work/zypper-k.log" 2>&1 ||
    fail "rpm does not take the keyring package's signature: $(cat "$work/zypper-k.log")"
  say "zypper on rpm $(client rpm --version | cut -d ' ' -f 3) refuses addrpeek, saying its header is not signed," \
    "which rpm takes: it fails closed"
else
  installs_and_upgrades zypper "$work/zypper" zypper_in "$work/zypper" install addrpeek -- \
    zypper_in "$work/zypper" update
  # The keyring package's command, run while another transaction holds rpm's lock (as zypper or
  # dnf may, still installing the package whose new keys started it), waits for the lock, then
  # imports.
  root=$work/zypper
  readme_unkey "$root" "$fpr" >/dev/null
  lock=$root$(client rpm --eval '%{_rpmlock_path}')
  python3 -c 'import fcntl, sys, time
with open(sys.argv[1], "a") as lock:
    fcntl.lockf(lock, fcntl.LOCK_EX)
    print("held", flush=True)
    time.sleep(3)' "$lock" >"$work/lock.log" &
  holder=$!
  for _ in {1..50}; do [[ -s $work/lock.log ]] && break; sleep 0.1; done
  client "$root/usr/libexec/addrpeek-release-keys" "$root" >"$work/keys.log" 2>&1 ||
    fail "the keyring package's command fails while rpm's lock is held: $(cat "$work/keys.log")"
  wait "$holder"
  rpm_holds_key "$root" "$fpr" ||
    fail "the keyring package's command, run while rpm's lock was held, did not import the release key"
  say "the keyring package's command waits while another transaction holds rpm's lock, then imports"
  removes zypper "$work/zypper" zypper_in "$work/zypper" remove addrpeek addrpeek-release
  say "zypper installs, updates and removes addrpeek and its keyring package from the published" \
    "rpm-md repository"
fi
publish_changed rpms_resigned ""
refuses zypper 'not signed\|Signature verification failed\|unsigned' zypper_in "$work/zypper-1" install addrpeek
publish_changed rpms_resigned "$attacker"
refuses zypper 'Signature verification failed\|NOKEY\|unknown key\|not signed' zypper_in "$work/zypper-2" install addrpeek
say "zypper refuses an unsigned RPM and one signed by another key"

# apt: the keyring package, the lists, then addrpeek; apt upgrade brings the newer release. apt has
# a root of its own and only its own configuration, as a stock system has.
keyring=addrpeek-archive-keyring
installs_and_upgrades apt "$work/apt" apt_update_and "$work/apt" install addrpeek -- \
  apt_update_and "$work/apt" upgrade
apt_remove() { apt_in "$1" remove addrpeek && apt_in "$1" purge addrpeek-archive-keyring; }
removes apt "$work/apt" apt_remove "$work/apt"
publish "$dist"
# shellcheck disable=SC2016  # the inner shell expands its own $1 and $@
(apt_in "$work/apt-archs" update && client env APT_CONFIG="$work/apt-archs/apt.conf" bash -c \
  'cd "$1" && shift && exec apt-get -q download "$@"' - "$work/apt-archs" "${architectures[@]/#/addrpeek:}") \
  >"$work/apt.log" 2>&1 || fail "apt does not download every architecture: $(cat "$work/apt.log")"
for deb in "$work"/apt-archs/*.deb; do
  cmp -s "$deb" "$dist/$(basename "$deb")" || fail "apt downloaded $deb, which the release lacks"
done
[[ $(find "$work/apt-archs" -maxdepth 1 -name '*.deb' | wc -l) == "${#architectures[@]}" ]] ||
  fail "apt downloads $(find "$work/apt-archs" -maxdepth 1 -name '*.deb')"
publish_changed sed -i 's/^Label: addrpeek$/Label: addrpeek2/' deb/dists/stable/InRelease
refuses apt 'BADSIG\|Message has been manipulated' apt_in "$work/apt-1" update
future_release() {
  sed -i "s/^Date: .*/Date: $(date -u -R -d '+2 days')/" deb/dists/stable/Release
  rm deb/dists/stable/InRelease deb/dists/stable/Release.gpg
  gpg --batch --quiet --local-user "$fpr" --clearsign -o deb/dists/stable/InRelease \
    deb/dists/stable/Release 2>/dev/null
}
publish_changed future_release
refuses apt 'not valid yet' apt_in "$work/apt-2" update
say "apt installs, upgrades and purges addrpeek and its keyring package from the published apt repository, downloads" \
  "every architecture, and refuses a changed InRelease and one dated in the future"

# A publishing that fails in a step leaves the published folder as it was: here one of the
# published indices, which name files that clients may still fetch, cannot be read.
publish "$dist"
ln -sf nowhere "$published/deb/dists/stable/main/binary-$host/Packages"
files_of() { (cd "$published" && find . -type f -exec sha256sum {} + | sort); }
before=$(files_of)
refuses publish "can't read .*binary-$host/Packages" env ADDRPEEK_SIGNING_KEY="$signing_key" \
  .ci/publish "$newer" "$published"
[[ $(files_of) == "$before" ]] || fail "a publishing that failed changed $published"
say "a publishing that cannot read a published index leaves the published folder as it was"
