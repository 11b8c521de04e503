# What the repositories' tests share: package managers, each in a root of its own set up as the
# README says by the first command run there, and what is installed in a root. The clients (the
# package managers, rpm and the README's commands) are this machine's, or, where
# ADDRPEEK_CLIENT_ROOT names one, those of that root (a Debian 13 or 14 root: .ci/client_root.sh). Sourced
# after .ci/lib.sh. The caller sets REPO, where the repositories are published, and host and
# architectures, this machine's Debian architecture and those apt takes; readme_downloads sets the
# rest.
# (The caller's variables are used here, and faketime is .ci/lib.sh's; work is the caller's scratch
# folder.)
# shellcheck shell=bash disable=SC2154,SC2034

client_root=${ADDRPEEK_CLIENT_ROOT:-}
# A command of the clients', run on this machine or in the client root. There the scratch folders
# lie at the same paths, and libfaketime must leave files' times as they are (NO_FAKE_STAT) for dnf
# and zypper.
client() {  # command...
  if [[ -z $client_root ]]; then
    "$@"
  else
    chroot "$client_root" env NO_FAKE_STAT=1 "$@"
  fi
}
# The test run again in a mount namespace of its own, all of whose mounts go when the test ends.
# There the client root has this machine's /dev, /proc and scratch folder (TMPDIR); or, where the
# clients are this machine's, the folders of the keyring packages' paths (machine_key,
# machine_keyring) are copies of their own in memory, so that nothing the test puts there reaches
# the machine or another test beside it. (A folder missing is made, empty, first.)
enter_client_root() {  # the test's own command line
  if [[ -z ${ADDRPEEK_CLIENT_NAMESPACE:-} ]]; then
    exec unshare --mount --propagation private env ADDRPEEK_CLIENT_NAMESPACE=1 "$@"
  fi
  local scratch=${TMPDIR:-/tmp} folder kept
  if [[ -z $client_root ]]; then
    for folder in "$(dirname "$machine_key")" "$(dirname "$machine_keyring")"; do
      mkdir -p "$folder"
      kept=$(mktemp -d)
      cp -a "$folder/." "$kept/"
      mount -t tmpfs -o mode=755 tmpfs "$folder"
      cp -a "$kept/." "$folder/"
      rm -rf "$kept"
    done
    return 0
  fi
  mkdir -p "$client_root$scratch"
  mount --rbind /dev "$client_root/dev"
  mount -t proc proc "$client_root/proc"
  mount --rbind "$scratch" "$client_root$scratch"
}

# What apt says of a Release signed by a key its keyring lacks: gpgv's status (Debian 12), or sqv's
# words (Debian 13).
apt_missing_key='NO_PUBKEY|Missing key'

# The sources name their keys by paths of the machine itself (machine_key, machine_keyring), where
# the keyring packages put them: the tests put them there (host_key, host_keyring: in the client
# root where there is one), and remove them, so they must be free.
machine_key=/etc/pki/rpm-gpg/RPM-GPG-KEY-addrpeek
machine_keyring=/usr/share/keyrings/addrpeek-archive-keyring.gpg
host_key=$client_root$machine_key
host_keyring=$client_root$machine_keyring
host_paths_free() {
  local file
  for file in "$host_key" "$host_keyring"; do
    [[ ! -e $file && ! -L $file ]] || fail "$file is there already: remove it first"
  done
}

# The README's commands in a new folder, run as a user runs them: the key served at $REPO checked by
# its fingerprint, the sums by the key, both keyring packages against the sums. Sets checked_key,
# keyring_deb and keyring_rpm to the files they leave there.
readme_downloads() {  # folder, fingerprint
  local commands log=$1.log
  # shellcheck disable=SC2016  # the README's first words, not expanded
  commands=$(readme_block 'FPR=' | sed 1d)$'\n'$(readme_block 'gpg --import addrpeek-release-key.asc')$'\n'$(
    readme_block 'deb=$(grep' | head -n 2)$'\n'$(readme_block 'rpm=$(grep' | head -n 2)
  mkdir "$1"
  # shellcheck disable=SC2016  # the inner shell expands $deb and $rpm
  (cd "$1" && client env FPR="$2" REPO="$REPO" TMPDIR="$1" bash -e -c "cd '$1'"$'\n'"$commands"$'\n''echo "$deb $rpm" >keyring-packages') \
    >"$log" 2>&1 || fail "the README's download checks fail: $(cat "$log")"
  read -r keyring_deb keyring_rpm <"$1/keyring-packages"
  checked_key=$1/addrpeek-release-key.asc keyring_deb=$1/$keyring_deb keyring_rpm=$1/$keyring_rpm
  [[ -s $keyring_deb && -s $keyring_rpm ]] || fail "the README's commands downloaded no keyring packages"
}

installed_version() {  # root[, package]: the version rpm or dpkg says is installed there
  local package=${2:-addrpeek}
  if [[ -e $1/var/lib/dpkg/status ]]; then
    dpkg-query --admindir="$1/var/lib/dpkg" -W -f '${db:Status-Status} ${Version}' "$package" |
      sed -n 's/^installed //p' | grep .
  else
    client rpm --root "$1" -q --qf '%{VERSION}' "$package"
  fi
}

# Whether rpm's database in a root holds the key of a fingerprint, which rpm names by its last
# eight digits (rpm 6: by the whole fingerprint).
rpm_holds_key() {  # root, fingerprint
  client rpm --root "$1" -qa 'gpg-pubkey*' --qf '%{VERSION}\n' | tr a-f A-F | grep -qx -e "$2" -e "${2: -8}"
}
# The README's command that takes the key of the fingerprint out of rpm's database, run in a root.
readme_unkey() {  # root, fingerprint
  local removal
  removal=$(readme_command 'sudo rpm -e ')
  # shellcheck disable=SC2016  # the inner shell expands $0
  client env FPR="$2" bash -c 'rpm() { command rpm --root "$0" "$@"; }'$'\n'"${removal#sudo }" "$1"
}

# A root is set up by the first command run in it, which marks it first.
set_up_once() {  # root, command...
  [[ ! -e $1/set-up ]] || return 0
  mkdir -p "$1" && touch "$1/set-up" && "${@:2}"
}
# rpm's database with the system a machine has (tests/system_base.rpmbuild, made once), the checked
# key, as the README imports it, then the keyring package.
rpm_set_up() {  # root, the package manager's function
  local base=$work/system-base/RPMS/noarch/system-base-1-1.noarch.rpm
  [[ -e $base ]] || rpmbuild -bb --quiet --define "_topdir $work/system-base" tests/system_base.rpmbuild ||
    return
  client rpm --root "$1" --initdb && client rpm --root "$1" -i "$base" 2>/dev/null &&
    client rpm --root "$1" --import "$checked_key" && "$2" "$1" install "$keyring_rpm"
}
dnf_in() {  # root, dnf arguments...
  mkdir -p "$1/etc/yum.repos.d"
  set_up_once "$1" rpm_set_up "$1" dnf_in || return
  client dnf -y --quiet --installroot="$1" --setopt=reposdir="$1/etc/yum.repos.d" --releasever=12 "${@:2}"
}
zypper_in() {  # root, zypper arguments...
  set_up_once "$1" rpm_set_up "$1" zypper_in || return
  client zypper --non-interactive --root "$1" "${@:2}"
}

apt_in() {  # root, apt-get arguments...
  local root=$1
  if [[ ! -e $root/set-up ]]; then
    mkdir -p "$root"/etc/apt/{apt.conf.d,preferences.d,sources.list.d} \
      "$root"/var/lib/dpkg/{info,updates} "$root"/var/lib/apt/lists/partial \
      "$root"/var/cache/apt/archives/partial "$root"/var/log
    touch "$root/var/lib/dpkg/status"
    cat >"$root/apt.conf" <<EOF
Dir "$root/";
Dir::State::status "$root/var/lib/dpkg/status";
APT::Architecture "$host";
APT::Architectures { $(printf '"%s"; ' "${architectures[@]}")};
DPkg::Options { "--root=$root"; "--log=$root/var/log/dpkg.log"; "--force-script-chrootless"; };
APT::Sandbox::User "root";
EOF
    touch "$root/set-up"
    apt_in "$root" install "$keyring_deb" || return
  fi
  client env APT_CONFIG="$root/apt.conf" apt-get -q -y "${@:2}"
}
apt_update_and() { apt_in "$1" update && apt_in "$@"; }
