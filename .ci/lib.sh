# What the CI and release scripts share. Sourced from any folder: `top` is the checkout's root, and
# a script turns the paths its caller gave into absolute ones (caller_path) before it moves there.
# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source it
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Messages carry the script's name; fail ends the script.
say() { echo "${0##*/}: $*"; }
fail() {
  say "$*" >&2
  exit 1
}

# A path as the caller gave it, relative to the folder the caller is in, made absolute; nothing for
# nothing.
caller_path() {  # path
  if [[ -n $1 ]]; then realpath -m -- "$1"; fi
}

# The sample EEPROM dump shipped with the sources, and the address it holds at offset 16.
sample=$top/examples/sample.bin
sample_address=00:1A:2B:3C:4D:5E

# The program (after the words that run it: an emulator) prints the sample's address.
prints_sample_address() {  # [emulator...] program
  local got
  got=$("$@" "$sample" 16) || fail "$*: the program failed"
  [[ $got == "$sample_address" ]] || fail "$*: the program printed '$got', not $sample_address"
}

# A folder as GNU tar with gzip -n: names in order, root as owner, the given time, and
# permissions that do not follow the umask (read for all, execute where the owner may).
pack() {  # folder holding the top folder, top folder, archive, time
  LC_ALL=C tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mode=a+rX,go-w,u+w \
    --mtime="@$4" -C "$1" -cf - "$2" | gzip -9n >"$3"
}

# Whether the sources here are a git checkout of their own (not an unpacked source tarball).
in_checkout() { [[ $(git -C "$top" rev-parse --show-toplevel 2>/dev/null) == "$top" ]]; }

# The sources copied into an existing folder: the files git tracks here, or, in an unpacked source
# tarball (no checkout of its own), its files but build/.
copy_sources() {  # folder
  if in_checkout; then
    git -C "$top" ls-files -z | tar -C "$top" --null -T - -cf -
  else
    tar -C "$top" --exclude=./build -cf - .
  fi | tar -xf - -C "$1"
}

# The source tarball, OUT_DIR/addrpeek-VERSION.tar.gz: the sources under addrpeek-VERSION/, packed
# as above. A checkout and an unpacked source tarball of it give the same bytes.
source_tarball() {  # out dir, version, time
  local tree name=addrpeek-$2
  tree=$(mktemp -d)
  mkdir "$tree/$name"
  copy_sources "$tree/$name"
  pack "$tree" "$name" "$1/$name.tar.gz" "$3"
  rm -rf "$tree"
}

# The README's commands that the tests run as the README gives them: the indented block whose
# first line starts, past its indent, with the given text, without that indent. Fails when the
# README has no such block.
readme=$top/README.md
readme_block() {  # start of the block's first line
  awk -v start="$1" '
    !indent && match($0, /^ +/) && substr($0, RLENGTH + 1, length(start)) == start {
      indent = substr($0, 1, RLENGTH)
    }
    indent { if (index($0, indent) != 1) exit; print substr($0, length(indent) + 1) }
    END { exit !indent }' "$readme" || fail "README.md has no commands that start '$1'"
}

# The README's command in running text, `between backquotes`, that starts with the given text.
readme_command() {  # start of the command
  grep -o "\`$1[^\`]*\`" "$readme" | sed -n "1s/^\`//; 1s/\`\$//p" | grep . ||
    fail "README.md gives no command that starts '$1'"
}

# The program's banner, the first line of its usage text, shows the version.
shows_version() {  # version, [emulator...] program
  local version=$1 banner
  shift
  banner=$("$@" | head -n 1 || true)
  [[ $banner == "Addrpeek v$version utility for MAC address extraction and print"$'\r' ]] ||
    fail "$*: banner '$banner' does not show version $version"
}

# The Linux targets a release ships, each built by its preset in build/dist-<target>; and the
# Windows ones.
linux_targets=(x86_64 i686 aarch64 armhf)
windows_targets=(windows-x86 windows-x64)
preset_of() {  # target
  case $1 in
    x86_64) echo package ;;
    windows-*) echo "$1" ;;
    *) echo "linux-$1" ;;
  esac
}

# The facts a build wrote for the release and its checks (release.sh), each set afresh here: the
# version, the release's time; of a Linux build (cmake/Packaging.cmake) who makes the packages, the
# package architectures, the emulator of its programs and its objcopy; of a Windows build
# (cmake/WindowsInstaller.cmake) the name of its artifacts, wixl's architecture, whether it is
# 64-bit, the program's language and the MSI's summary.
build_facts() {  # build folder
  ADDRPEEK_VERSION="" ADDRPEEK_RELEASE_EPOCH="" ADDRPEEK_CONTACT="" ADDRPEEK_RPM_ARCHITECTURE=""
  ADDRPEEK_DEB_ARCHITECTURE="" ADDRPEEK_EMULATOR=() ADDRPEEK_OBJCOPY=""
  ADDRPEEK_ARTIFACT="" ADDRPEEK_MSI_PLATFORM="" ADDRPEEK_MSI_WIN64="" ADDRPEEK_MSI_LANGUAGE=""
  ADDRPEEK_MSI_SUMMARY=()
  # shellcheck source=/dev/null
  source "$1/release.sh"
  [[ -n $ADDRPEEK_VERSION ]] || fail "$1/release.sh names no version"
}

# The installed tree that a release staged for a target (cmake --install), from which each of the
# target's packages is made; and the one program in it, the program that ships.
stage_of() { echo "$top/build/dist-$1/stage"; }  # target
staged_program() {  # target
  local found
  found=$(find "$(stage_of "$1")" -type f -perm -u+x)
  [[ -n $found && $found != *$'\n'* ]] || fail "$(stage_of "$1") holds no one program: run .ci/release"
  echo "$found"
}

# The version that comes after a version: its fourth field raised by one (or, at 99, the most
# that a Windows Installer version can count there, its third).
next_version() {  # version
  local fields
  IFS=. read -ra fields <<<"$1"
  if ((fields[3] < 99)); then
    echo "${fields[0]}.${fields[1]}.${fields[2]}.$((fields[3] + 1))"
  else
    echo "${fields[0]}.${fields[1]}.$((fields[2] + 1)).0"
  fi
}
# The version of the sources in a folder (project() in CMakeLists.txt); and raised to the next.
sources_version() {  # folder
  sed -n 's/^project(addrpeek VERSION \([0-9.]*\) .*/\1/p' "$1/CMakeLists.txt" | grep . ||
    fail "$1/CMakeLists.txt names no version"
}
raise_version() {  # folder: prints the new version
  local next
  next=$(next_version "$(sources_version "$1")")
  sed -i "s/^project(addrpeek VERSION [0-9.]* /project(addrpeek VERSION $next /" "$1/CMakeLists.txt"
  echo "$next"
}

# libfaketime, which moves the clock of a program and everything it starts (FAKETIME: "+7h", or
# "2026-01-01 00:00:00" to stop it there). Loaded directly: the faketime command keeps shared
# memory named by its process id, which it leaves behind at times, and then refuses to start when
# a later one gets that id.
# (The same path in a root of another Debian release.)
faketime=/usr/lib/$(gcc -print-multiarch)/faketime/libfaketime.so.1

# A command run at a faked time, it and all it starts (shells, package managers). libfaketime's
# processes share a semaphore and shared memory that the first of them makes and removes at its
# exit; so does each copy of it that a shell forks, and once such a copy has exited, a process
# started later fails at once ("sem_open failed": about one publishing in a hundred, under load).
# faked_time_setup makes the pair once, by a process that leaves it, and every command run here
# is given it, made by no process of its own; faked_time_done removes it.
faked_pair=""
# (The pair is named by its maker's process id, and libfaketime makes none where a pair of that id
# was left behind: a few tries, each by another process.)
faked_time_setup() {
  local try
  for try in 1 2 3 4 5; do
    # shellcheck disable=SC2016  # the inner shell's variable
    faked_pair=$(FAKETIME=+0 LD_PRELOAD=$faketime bash -c 'printf %s "$FAKETIME_SHARED"; exec true' 2>/dev/null)
    [[ ! $faked_pair =~ ^/faketime_sem_[0-9]+\ /faketime_shm_[0-9]+$ ]] || return 0
  done
  fail "libfaketime made no semaphore and shared memory in $try tries"
}
at_faked_time() {  # time (FAKETIME's form), command...
  [[ -n $faked_pair ]] || fail "at_faked_time needs faked_time_setup first"
  FAKETIME=$1 FAKETIME_SHARED=$faked_pair LD_PRELOAD=$faketime "${@:2}"
}
faked_time_done() {
  local semaphore=${faked_pair%% *}
  [[ -z $faked_pair ]] || rm -f "/dev/shm/sem.${semaphore#/}" "/dev/shm/${faked_pair#* /}"
}

# What a stage needs from an earlier one: each path must be there, or the stage stops at once,
# naming it and what makes it.
needs() {  # what makes them, path...
  local path
  for path in "${@:2}"; do
    [[ -e $path ]] || fail "$path is missing: $1 makes it, and must run first"
  done
}
# The fingerprint of each primary key, public or secret, in gpg's --with-colons listing on standard
# input (not those of its subkeys).
primary_fingerprints() {
  awk -F: '$1 == "pub" || $1 == "sec" { p = 1 } $1 == "fpr" && p { print $10; p = 0 }'
}
# The fingerprint of the first primary key in a key file.
key_file_fingerprint() {  # file
  gpg --batch --with-colons --show-keys "$1" | primary_fingerprints | sed -n 1p
}

# A new OpenPGP key that only signs, without a passphrase, in a gpg home, made at a given time or
# now; prints its fingerprint.
new_signing_key() {  # gpg home, user id, algorithm, expiry, [creation time]
  local created=()
  [[ -z ${5:-} ]] || created=(--faked-system-time "$5!")
  gpg --homedir "$1" --batch --yes --passphrase '' --pinentry-mode loopback --status-fd 1 "${created[@]}" \
    --quick-gen-key "$2" "$3" sign "$4" 2>/dev/null | awk '$2 == "KEY_CREATED" { print $4 }' | grep . ||
    fail "gpg made no key for $2"
}

# A private gpg home, its agent stopped when the script ends.
gpg_homes=()
private_gpg_home() {  # folder
  install -d -m 700 "$1"
  gpg_homes+=("$1")
}
stop_gpg_agents() {
  local home
  for home in "${gpg_homes[@]}"; do gpgconf --homedir "$home" --kill all 2>/dev/null || true; done
}

# A property of a Windows Installer package, from its Property table.
msi_property() {  # package, property
  msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v property="$2" '$1 == property { print $2 }'
}

# lintian says nothing on the Debian packages: no error, no warning (the package's overrides say
# why its static program is as it is). One run takes them all.
lintian_silent() {  # deb...
  local report status=0 scratch
  # (lintian leaves a file of its own in TMPDIR at every run.)
  scratch=$(mktemp -d)
  report=$(TMPDIR=$scratch lintian --fail-on error,warning "$@" 2>&1) || status=$?
  rm -rf "$scratch"
  report=$(grep -v '^running with root privileges' <<<"$report" || true)
  if ((status != 0)) || [[ -n $report ]]; then fail "lintian on $*: $report"; fi
}

# The program is static and built on musl: glibc marks every program it links with the GNU ABI
# note, musl none.
static_on_musl() {  # program
  [[ $(readelf -l "$1") != *INTERP* ]] || fail "$1 is not static"
  [[ $(readelf -n "$1") != *NT_GNU_ABI_TAG* ]] || fail "$1 is built on glibc"
}
