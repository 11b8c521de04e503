#!/usr/bin/env bash
# The repositories over the releases of a key's life, lived through by machines that the
# README set up at the first, each doing only what the README says for updates, unattended: apt
# update and upgrade, dnf -y upgrade, zypper update. Each release is of a copy of the sources,
# its version raised by one from the last, for this machine's target alone, signed by keys that
# tools/release_key.sh makes, and published by .ci/publish (run from another folder, with relative
# paths):
#   N    signed by the project's key K1, made to last 390 days (the release refuses a key that
#        expires within a year);
#   N+1  K1 extended by two years, and its successor K2 announced: signed by K1 alone, whose
#        keyring packages carry both;
#   N+1b another release of the year in which K2 is announced, the same way;
#   N+2  K2 promoted to the project's key, which tools/release_key.sh refuses within 13 months of
#        the announcement and does after it: signed by K2 alone.
# Every machine takes each release but N+1b, its keyring package with it; a machine of each package
# manager skips N+1, takes N+1b, then N+2 with no step more; a new user whom N+1's sums and keyring
# packages are replayed to, beside K2, is refused by the README's checks. apt and dnf go on updating
# past K1's first expiry, and apt while N+2 is half published; zypper takes K2 through the keyring
# package's path unit, and apt and dnf by themselves. Once N+2's keyring package dropped K1, the
# path unit erases it from rpm's database, and apt, dnf and zypper refuse a newer release signed by
# K1 alone. Machines without systemd, which only update, go through it all too, their package
# managers' hooks in the path unit's place. Then the other refusals hold: .ci/publish refuses an
# older release, and where a mirror serves one no machine goes back; apt refuses a Release signed by
# a key in neither keyring, and one frozen past its window (.ci/publish --resign); the next release
# is published after that. apt goes back one release when told to; dnf refuses to, that release
# being signed by the retired K1.
#
#   tests/key_life_test.sh
#
# The keyring packages' paths on the machine itself (tests/package_roots.sh) point at the files of
# the root at hand, and are removed.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
source tests/package_roots.sh
enter_client_root "$0" "$@"
export LC_ALL=C
host_paths_free
work=$(mktemp -d)
trap 'stop_gpg_agents; [[ -z ${server:-} ]] || kill "$server"; [[ -z ${alone:-} ]] || alone_done
  rm -rf "$work" "$host_key" "$host_keyring"; faked_time_done' EXIT
faked_time_setup
private_gpg_home "$work/gnupg"
export GNUPGHOME=$work/gnupg
# The published folder served over HTTP on 127.0.0.1 (tests/repository_server.py): apt fetches
# indices by their digest over HTTP, not from a file: source.
published=$work/published
mkdir "$published"
python3 -u tests/repository_server.py "$published" >"$work/server.log" 2>&1 &
server=$!
for _ in {1..50}; do grep -q '^port [0-9]' "$work/server.log" && break; sleep 0.1; done
REPO=http://127.0.0.1:$(sed -n 's/^port //p' "$work/server.log")
[[ $REPO =~ :[0-9]+$ ]] || fail "the web server did not start: $(cat "$work/server.log")"
host=$(dpkg --print-architecture)
architectures=("$host")
sources=$work/sources
mkdir "$sources"
copy_sources "$sources"
keys=$work/keys
mkdir -m 700 "$keys"
key() { "$sources/tools/release_key.sh" "$@" >/dev/null; }
project_key() { key_file_fingerprint "$sources/packaging/addrpeek-release-key.asc"; }

# A release of the copy at this moment, then published (.ci/publish, from the scratch folder, by
# relative paths), and the published folder as it then stands kept aside.
publish=$PWD/.ci/publish
release() {  # version the copy holds, signing key file under keys/, [time of publishing]
  (cd "$sources" && ADDRPEEK_SIGNING_KEY=$keys/$2 ADDRPEEK_REPOSITORY_URL=$REPO ADDRPEEK_RELEASE_TARGETS=x86_64 \
    SOURCE_DATE_EPOCH=${release_time:-$(date +%s)} .ci/release "$work/release-$1") >"$work/release.log" 2>&1 ||
    { cat "$work/release.log" >&2; fail "release $1 failed"; }
  publish_at "${3:-+0}" "release-$1" "$2"
  cp -R "$published/." "$work/published-$1"
}
publish_at() {  # time (FAKETIME's form), release folder under the scratch folder, signing key file
  (cd "$work" && ADDRPEEK_SIGNING_KEY=keys/$3 at_faked_time "$1" "$publish" "$2" published) \
    >"$work/publish.log" 2>&1 || { cat "$work/publish.log" >&2; fail "publishing $2 failed"; }
}
# A release's repositories served as they were published, as a mirror might serve them later.
serve() {  # version
  replace_published "$work/published-$1"
}
# The contents of the tree served (.ci/publish's link to it) replaced by a copy of another's.
replace_published() {  # folder
  find "$published/" -mindepth 1 -delete
  cp -R "$1/." "$published/"
}

# What each package manager does, as the README says, in its root: install, then update.
managers=(apt dnf zypper)
keyring_of() { [[ $1 == apt* ]] && echo addrpeek-archive-keyring || echo addrpeek-release; }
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
on() {  # manager, time (FAKETIME's form), command...
  ln -sfn "$work/$1$machine_key" "$host_key"
  ln -sfn "$work/$1$machine_keyring" "$host_keyring"
  at_faked_time "$2" "${@:3}" >"$work/$1.log" 2>&1
}
# The machine holds the release: addrpeek and the keyring package.
holds() {  # manager, version, what it did
  local package version
  for package in addrpeek "$(keyring_of "$1")"; do
    version=$(installed_version "$work/$1" "$package") || version=none
    [[ $version == "$2" ]] || fail "$1 holds $package $version after $3: $(cat "$work/$1.log")"
  done
  prints_sample_address "$work/$1/usr/bin/addrpeek"
}
# Every machine named does the same, succeeds and holds the release. (A machine named
# MANAGER-skip is one of MANAGER's.)
machines() {  # install_on or update_on, version, time, manager...
  local manager
  for manager in "${@:4}"; do
    on "$manager" "$3" "$1" "${manager%-skip}" "$work/$manager" ||
      { cat "$work/$manager.log" >&2; fail "$manager: $1 failed at release $2, $3"; }
    holds "$manager" "$2" "$1 at release $2, $3"
  done
}
mkdir -p "$(dirname "$host_key")" "$(dirname "$host_keyring")"

# N: the machines set up by the README.
# The release's time set first, a day ago, and K1 made after it: N is released at that time.
sed -i "s/^set(ADDRPEEK_RELEASE_EPOCH [0-9]*)/set(ADDRPEEK_RELEASE_EPOCH $(($(date +%s) - 86400)))/" \
  "$sources/cmake/release_time.cmake"
key make "$keys/k1.asc" 390d
k1=$(project_key)
n=$(sources_version "$sources")
release_time=$(cmake -P "$sources/cmake/release_time.cmake" 2>&1) release "$n" k1.asc
readme_downloads "$work/user" "$k1"
machines install_on "$n" +0 apt dnf
# zypper on rpm 6 refuses every signed package (tests/repositories_test.sh says why, and checks that
# it fails closed): there the drill goes on without it.
if on zypper +0 install_on zypper "$work/zypper" || ! grep -q "Package header is not signed!" "$work/zypper.log"; then
  holds zypper "$n" "install_on at release $n"
else
  managers=(apt dnf)
  say "zypper on rpm $(client rpm --version | cut -d ' ' -f 3) refuses every package: the drill goes on without it"
fi
# The machines whose keyring is rpm's database (as zypper's is), for the path unit's command.
rpm_machines=("${managers[@]:1}")
# A second apt machine, which stays at N until N+2 is half published; and a machine of each
# package manager that skips N+1.
on apt-late +0 install_on apt "$work/apt-late" ||
  { cat "$work/apt-late.log" >&2; fail "apt-late: install failed"; }
skipping=("${managers[@]/%/-skip}")
for manager in "${skipping[@]}"; do
  on "$manager" +0 install_on "${manager%-skip}" "$work/$manager" ||
    { cat "$work/$manager.log" >&2; fail "$manager: install failed"; }
done
# Machines without systemd, as containers are: each a system of its own (an overlay of the
# clients' root, in memory, with its /dev and /proc), on whose / its package manager runs, and so
# runs the keyring package's hook: zypper's commit plugin, dnf 5's action. Set up by the README's
# commands, each then does nothing but update. dnf 4 has no hook of its own (its post-transaction
# actions are a plugin few install): it takes the new key by itself, and keeps the retired one in
# rpm's database. (zypper not where it refuses every package.)
alone=$(mktemp -d)
mount -t tmpfs tmpfs "$alone"
# What the machines left running (dnf's gpg-agent) stopped, then the machines unmounted, which hold
# this machine's /dev: never removed into.
alone_done() {
  local process try
  for process in /proc/[0-9]*; do
    [[ $(readlink "$process/root") != "$alone"/* ]] || kill "${process#/proc/}" 2>/dev/null || true
  done 2>/dev/null
  for try in {1..100}; do
    if umount -R "$alone" 2>/dev/null; then
      rm -rf --one-file-system "$alone"
      return 0
    fi
    sleep 0.1
  done
  fail "the machines without systemd in $alone are still in use after $try tries"
}
alone_machines=()
alone_in() {  # manager, command...
  chroot "$alone/$1/root" env NO_FAKE_STAT=1 "${@:2}"
}
alone_manage() {  # manager, its arguments...
  case $1 in
    dnf) alone_in dnf dnf -y --quiet --releasever=12 "${@:2}" ;;
    zypper) alone_in zypper zypper --non-interactive "${@:2}" ;;
  esac
}
# The README's update, at a time moved by libfaketime, into the machine's log.
alone_updates() {  # manager, time (FAKETIME's form)
  local verb=update
  [[ $1 == zypper ]] || verb=upgrade
  at_faked_time "$2" alone_manage "$1" "$verb" >"$work/$1-alone.log" 2>&1
}
alone_update() {  # manager, time (FAKETIME's form), what came
  alone_updates "$1" "$2" ||
    { cat "$work/$1-alone.log" >&2; fail "$1 without systemd: its update failed after $3"; }
  alone_holds "$1" "$3"
}
alone_holds() {  # manager, what came
  local package version
  for package in addrpeek addrpeek-release; do
    version=$(alone_in "$1" rpm -q --qf '%{VERSION}' "$package") || version=none
    [[ $version == "$expected" ]] ||
      fail "$1 without systemd holds $package $version after $2: $(cat "$work/$1-alone.log")"
  done
  prints_sample_address "$alone/$1/root/usr/bin/addrpeek"
}
# Whether the machine's manager runs the keyring package's hook, which erases a retired key.
alone_hooked() {  # manager
  [[ $1 == zypper || -e $alone/$1/root/etc/dnf/libdnf5-plugins/actions.conf ]]
}
alone_keys() {  # manager, what came, fingerprint it holds, fingerprint it must not hold
  local keys
  keys=$(alone_in "$1" rpm -qa 'gpg-pubkey*' --qf '%{VERSION}\n' | tr a-f A-F)
  grep -qx -e "$3" -e "${3: -8}" <<<"$keys" ||
    fail "$1 without systemd: rpm's database lacks $3 after $2: $(cat "$work/$1-alone.log")"
  [[ -z ${4:-} ]] || ! grep -qx -e "$4" -e "${4: -8}" <<<"$keys" ||
    fail "$1 without systemd: rpm's database still holds $4 after $2: $(cat "$work/$1-alone.log")"
}
expected=$n
for manager in "${managers[@]:1}"; do
  mkdir "$alone/$manager" "$alone/$manager"/{upper,work,root}
  mount -t overlay overlay \
    -o "lowerdir=${client_root:-/},upperdir=$alone/$manager/upper,workdir=$alone/$manager/work" \
    "$alone/$manager/root"
  mount --rbind /dev "$alone/$manager/root/dev"
  mount -t proc proc "$alone/$manager/root/proc"
  cp "$work/system-base/RPMS/noarch/system-base-1-1.noarch.rpm" "$checked_key" "$keyring_rpm" \
    "$alone/$manager/root/root/"
  # (Debian's rpm keeps its database in root's home; an rpm system's, where zypper looks, is here.)
  mkdir -p "$alone/$manager/root/etc/rpm"
  echo '%_dbpath /var/lib/rpm' >"$alone/$manager/root/etc/rpm/macros.dbpath"
  {
    alone_in "$manager" rpm --initdb && alone_in "$manager" rpm -i /root/system-base-1-1.noarch.rpm &&
      alone_in "$manager" rpm --import "/root/${checked_key##*/}" &&
      alone_manage "$manager" install "/root/${keyring_rpm##*/}" && alone_manage "$manager" install addrpeek
  } >"$work/$manager-alone.log" 2>&1 ||
    { cat "$work/$manager-alone.log" >&2; fail "$manager without systemd: its set-up failed"; }
  alone_holds "$manager" "its set-up"
  alone_machines+=("$manager")
done
say "release N, signed by K1: installed as the README says"

# zypper takes no new key by itself: the keyring package's path unit brings rpm's database in line
# with the keys once a keyring package has written them (here its service's command, run as
# systemd would, in the roots of the managers that use rpm's database). The README gives the same
# command for a machine without systemd.
unit=/usr/lib/systemd/system/addrpeek-release-keys.service
command=$(sed -n 's/^ExecStart=//p' "$work/dnf$unit")
[[ $(readme_block 'sudo /usr/libexec/') == "sudo $command" ]] ||
  fail "the README's command for the keys is not the path unit's: $command"
keys_in_line() {  # after what, root...
  local root
  for root in "${@:2}"; do
    client "$work/$root$command" "$work/$root" >"$work/$root.log" 2>&1 ||
      { cat "$work/$root.log" >&2; fail "the path unit's command fails in the $root root after $1"; }
  done
}

# N+1: K1 extended, and its successor K2 announced: signed by K1 alone, its keyring packages carry
# both; then, on a day past K1's first expiry, the machines go on.
key extend "$keys/k1.asc" 2y
key successor "$keys/k1.asc" "$keys/k2.asc"
k2=$(key_file_fingerprint "$keys/k2.asc")
n1=$(raise_version "$sources")
# An announced key that would not outlast its year of announcement and a year of signing is
# refused.
key extend "$keys/k2.asc" 1y
if (cd "$sources" && ADDRPEEK_SIGNING_KEY=$keys/k1.asc ADDRPEEK_REPOSITORY_URL=$REPO ADDRPEEK_RELEASE_TARGETS=x86_64 \
  SOURCE_DATE_EPOCH=$(date +%s) .ci/release "$work/refused") >"$work/release.log" 2>&1 ||
  ! grep -q "the announced key $k2 expires within two years" "$work/release.log"; then
  fail "a release announces a key that expires within two years: $(tail -n 3 "$work/release.log")"
fi
key extend "$keys/k2.asc" 5y
release "$n1" k1.asc
machines update_on "$n1" +7h "${managers[@]}"
keys_in_line "release N+1" "${rpm_machines[@]}"
expected=$n1
for manager in "${alone_machines[@]}"; do
  alone_update "$manager" +7h "release N+1"
  alone_keys "$manager" "release N+1" "$k1"
  if alone_hooked "$manager"; then alone_keys "$manager" "release N+1" "$k2"; fi
done
# (Not zypper: its keyring is rpm's database, which keeps K1's first copy and ignores the extended
# one.)
machines update_on "$n1" +395d apt dnf
say "release N+1, signed by K1 extended, announcing K2: taken, and apt and dnf still update after" \
  "K1's first expiry"

# N+1b: a second release of the year in which K2 is announced, taken by the machines that skipped
# N+1.
n1b=$(raise_version "$sources")
release "$n1b" k1.asc
machines update_on "$n1b" +30d "${skipping[@]}"
keys_in_line "release N+1b" "${rpm_machines[@]/%/-skip}"
say "release N+1b, signed by K1, announcing K2: taken by machines that skipped N+1"

# N+2: K2 alone, once it has been announced for a year.
if key promote "$keys/k2.asc" 2>"$work/promote.log" ||
  ! grep -q "was announced on .*: it may sign alone from" "$work/promote.log"; then
  fail "K2 is promoted within its year of being announced: $(cat "$work/promote.log")"
fi
at_faked_time +400d key promote "$keys/k2.asc"
[[ $(project_key) == "$k2" && $(grep -c "^    FPR=$k2 " "$sources/README.md") == 1 &&
  ! -e $sources/packaging/keyring/next-key.asc ]] ||
  fail "promoting K2 does not make it the committed key and the README's fingerprint, announced no more"
# While N+2 is published, a cache may serve the new InRelease with the old indices by name, or the
# old InRelease with the new indices: apt, fetching each index by its digest, updates either way.
n2=$(raise_version "$sources")
release "$n2" k2.asc
cp "$work/published-$n1b"/deb/dists/stable/*Release* "$published/deb/dists/stable/"
# (A machine that reads N+1b's InRelease now for the first time needs N+1b's indices, which
# .ci/publish kept.)
on apt-late +8h update_on apt "$work/apt-late" ||
  { cat "$work/apt-late.log" >&2; fail "apt fails on N+1b's InRelease with N+2's indices"; }
holds apt-late "$n1b" "N+1b's InRelease with N+2's indices published"
serve "$n2"
for packages in "$work/published-$n1b"/deb/dists/stable/main/binary-*/Packages*; do
  cp "$packages" "$published/deb/dists/stable/main/${packages#*/main/}"
done
on apt +400d update_on apt "$work/apt" ||
  { cat "$work/apt.log" >&2; fail "apt fails on N+2's InRelease with N+1b's indices"; }
holds apt "$n2" "N+2's InRelease with N+1b's indices by name"
serve "$n2"
say "apt updates while N+2 is half published, either half"
machines update_on "$n2" +400d "${managers[@]}" "${skipping[@]}"
keys_in_line "release N+2" "${rpm_machines[@]}" "${rpm_machines[@]/%/-skip}"
expected=$n2
hooked=()
for manager in "${alone_machines[@]}"; do
  alone_update "$manager" +400d "release N+2"
  if alone_hooked "$manager"; then
    alone_keys "$manager" "release N+2" "$k2" "$k1"
    hooked+=("$manager")
  else
    alone_keys "$manager" "release N+2" "$k2"
  fi
done
say "release N+2 taken without systemd by ${alone_machines[*]}, doing nothing but update; the hooks of" \
  "${hooked[*]:-none} imported K2 and erased K1"
say "release N+2, signed by K2 alone: taken by apt and dnf with no step by hand, by zypper after the" \
  "keyring package's path unit imported the key, and by the machines that skipped N+1"

# A replay, to a new user who checks by K2's fingerprint: today's key file beside an older
# release's sums, their signature and keyring packages, which carry the retired K1. Every set that
# K2 signed is one whose keyring packages hold no retired key; the sums of N+1, K1's alone, are
# refused.
cp "$work/published-$n1"/SHA256SUMS* "$published/"
cp "$work/published-$n1/deb/pool/main/addrpeek-archive-keyring_${n1}_all.deb" "$published/deb/pool/main/"
cp "$work/published-$n1/rpm/addrpeek-release-$n1-1.noarch.rpm" "$published/rpm/"
if (readme_downloads "$work/user-replayed" "$k2") 2>/dev/null || grep -q "good signature by" "$work/user-replayed.log"; then
  fail "the README's checks take N+1's sums and keyring packages, replayed: $(cat "$work/user-replayed.log")"
fi
serve "$n2"
readme_downloads "$work/user-n2" "$k2"
gpg --batch --show-keys --with-colons "$checked_key" | primary_fingerprints | grep -qx "$k2" ||
  fail "the README's checks of N+2 keep another key than K2"
say "a replay of N+1's sums and keyring packages is refused by the README's checks, which take N+2's"

# K1 retired leaves rpm's database, and no other key does: a repository signed by K1 alone, of a
# release newer than N+2, is refused by every machine, and nothing of it is installed.
for manager in "${rpm_machines[@]}" "${rpm_machines[@]/%/-skip}"; do
  ! rpm_holds_key "$work/$manager" "$k1" ||
    fail "$manager's rpm database still holds the retired K1 after N+2's keyring package"
  rpm_holds_key "$work/$manager" "$k2" || fail "$manager's rpm database lost K2 with K1"
done
retired=$(raise_version "$sources")
(cd "$sources" && ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY=$keys/k1.asc ADDRPEEK_REPOSITORY_URL=$REPO \
  ADDRPEEK_RELEASE_TARGETS=x86_64 SOURCE_DATE_EPOCH=$(date +%s) .ci/release "$work/release-k1") \
  >"$work/release.log" 2>&1 || { cat "$work/release.log" >&2; fail "the release signed by K1 alone failed"; }
serve "$n2"
publish_at +1s release-k1 k1.asc
for manager in "${managers[@]}"; do
  on "$manager" +401d update_on "$manager" "$work/$manager" || true
  holds "$manager" "$n2" "a repository signed by the retired K1 alone offered $retired"
done
for manager in "${alone_machines[@]}"; do
  alone_updates "$manager" +401d || true
  alone_holds "$manager" "a repository signed by the retired K1 alone offered $retired"
done
grep -qE "$apt_missing_key" "$work/apt.log" || fail "apt does not refuse K1's Release for its key: $(cat "$work/apt.log")"
serve "$n2"
say "the retired K1 leaves rpm's database, and a newer release signed by it alone is refused by" \
  "${managers[*]}"

# An older repository published again is refused by .ci/publish, and where a mirror serves it no
# machine goes back, whether its package manager ignores it (apt), takes it and updates nothing
# or refuses it.
if (cd "$work" && ADDRPEEK_SIGNING_KEY=keys/k1.asc "$publish" "release-$n1" published) \
  >"$work/publish.log" 2>&1 || ! grep -q "is not newer than the published $n2" "$work/publish.log"; then
  fail ".ci/publish publishes an older release: $(cat "$work/publish.log")"
fi
serve "$n1"
for manager in "${managers[@]}"; do
  on "$manager" +402d update_on "$manager" "$work/$manager" || true
  holds "$manager" "$n2" "an older repository was published again"
done
# N+2's Release signed again by a key that the keyring lacks: refused. (apt warns, keeps the lists
# it uses, the refused one aside in partial/, and exits 0.)
apt_refuses_signer() {  # key, who it is
  serve "$n2"
  (cd "$published/deb/dists/stable" && rm InRelease Release.gpg &&
    sed -i "s/^Description: .*/Description: signed by $2/" Release &&
    gpg --batch --quiet --local-user "$1" --clearsign -o InRelease Release)
  on apt +402d update_on apt "$work/apt" || true
  if ! grep -qE "$apt_missing_key" "$work/apt.log" ||
    grep -qs "^Description: signed by $2" "$work/apt/var/lib/apt/lists/"*InRelease; then
    fail "apt takes a Release signed by $2: $(cat "$work/apt.log")"
  fi
  holds apt "$n2" "a Release signed by $2"
}
gpg --batch --quiet --passphrase '' --quick-gen-key "addrpeek drill stranger <drill@addrpeek.invalid>" \
  ed25519 sign never 2>/dev/null
apt_refuses_signer "addrpeek drill stranger" "a stranger"
say "an older repository is not installed, and a Release signed by a stranger is refused"

# One release back, as N+2's repositories list N+1b's packages too: apt goes back. dnf refuses to,
# since N+1b's packages are signed by K1 alone, which the machine no longer trusts.
serve "$n2"
on apt +403d apt_update_and "$work/apt" install --allow-downgrades "addrpeek=$n1b" ||
  { cat "$work/apt.log" >&2; fail "apt cannot go back to N+1b"; }
[[ $(installed_version "$work/apt") == "$n1b" ]] || fail "apt went back to $(installed_version "$work/apt")"
on dnf +403d update_on dnf "$work/dnf" || { cat "$work/dnf.log" >&2; fail "dnf does not update"; }
if on dnf +403d dnf_in "$work/dnf" downgrade addrpeek || ! grep -q "GPG check FAILED\|OpenPGP check for package .* has failed" "$work/dnf.log"; then
  fail "dnf goes back to N+1b, signed by the retired K1 alone: $(cat "$work/dnf.log")"
fi
holds dnf "$n2" "going back to N+1b, signed by the retired K1"
say "apt goes back one release, and dnf refuses a release signed by the retired key"

# A window for the Release: signed again with a Valid-Until seven days on (.ci/publish --resign),
# apt takes it within the window and refuses it, frozen, past it. The next release is published
# after it, and every machine takes it.
(cd "$work" && ADDRPEEK_SIGNING_KEY=keys/k2.asc ADDRPEEK_VALID_DAYS=7 at_faked_time +403d \
  "$publish" --resign published) >"$work/resign.log" 2>&1 ||
  { cat "$work/resign.log" >&2; fail "the published Release cannot be signed again"; }
# (apt exits 0 on a Release it refuses: what it keeps in its lists tells.)
on apt +404d apt_in "$work/apt" update || true
grep -qs '^Valid-Until: ' "$work/apt/var/lib/apt/lists/"*InRelease ||
  fail "apt refuses a Release signed again within its window: $(cat "$work/apt.log")"
on apt +411d apt_in "$work/apt" update || true
grep -q 'is expired' "$work/apt.log" ||
  fail "apt takes a Release frozen past its window: $(cat "$work/apt.log")"
n3=$(raise_version "$sources")
release "$n3" k2.asc +412d
machines update_on "$n3" +413d "${managers[@]}"
say "a Release signed again is taken within its window and refused past it, and the next release" \
  "is published after it and taken"
