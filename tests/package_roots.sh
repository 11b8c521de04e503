# What the repositories' tests share: package managers, each in a root of its own set up as the
# README says by the first command run there, and what is installed in a root. Sourced after
# .ci/lib.sh. The caller sets REPO, where the repositories are published, and host and
# architectures, this machine's Debian architecture and those apt takes; readme_downloads sets the
# rest.
# (The caller's variables are used here, and faketime is .ci/lib.sh's; work is the caller's scratch
# folder.)
# shellcheck shell=bash disable=SC2154,SC2034

# The sources name their keys by paths of the machine itself, where the keyring packages put them:
# the tests put them there, and remove them, so they must be free.
host_key=/etc/pki/rpm-gpg/RPM-GPG-KEY-addrpeek
host_keyring=/usr/share/keyrings/addrpeek-archive-keyring.gpg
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
  (cd "$1" && FPR=$2 REPO=$REPO TMPDIR=$1 bash -e -c "$commands"$'\n''echo "$deb $rpm" >keyring-packages') \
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
    rpm --root "$1" -q --qf '%{VERSION}' "$package"
  fi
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
  rpm --root "$1" --initdb && rpm --root "$1" -i "$base" 2>/dev/null &&
    rpm --root "$1" --import "$checked_key" && "$2" "$1" install "$keyring_rpm"
}
dnf_in() {  # root, dnf arguments...
  mkdir -p "$1/etc/yum.repos.d"
  set_up_once "$1" rpm_set_up "$1" dnf_in || return
  dnf -y --quiet --installroot="$1" --setopt=reposdir="$1/etc/yum.repos.d" \
    --setopt=skip_if_unavailable=False --releasever=12 "${@:2}"
}
zypper_in() {  # root, zypper arguments...
  set_up_once "$1" rpm_set_up "$1" zypper_in || return
  zypper --non-interactive --root "$1" "${@:2}"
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
  APT_CONFIG=$root/apt.conf apt-get -q -y "${@:2}"
}
apt_update_and() { apt_in "$1" update && apt_in "$@"; }
