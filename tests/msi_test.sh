#!/usr/bin/env bash
# Installs, upgrades and removes the release's Windows Installer packages under Wine as a Windows
# user meets them. For each MSI, in a fresh 64-bit prefix (the 32-bit program as 64-bit Windows
# runs it), side by side with each other and with the two architectures' MSIs in a third prefix
# (below, across_architectures):
#   1. msiexec /i … /qn installs it, with status 0;
#   2. a new console finds addrpeek through the system PATH, and it prints the sample's address;
#   3. the newer release's MSI replaces it: one PATH entry, one Apps & Features entry, the newer
#      program;
#   4. the older MSI again is refused, and the newer one stays;
#   5. msiexec /x leaves no file, folder, PATH entry or Apps & Features entry;
#   6. installed again into a folder the user names (a blank, letters beyond code page 437), given
#      as `winget install --location` gives it: by the winget manifest's InstallLocation switch, or
#      where it has none by winget's own for an MSI (TARGETDIR="<INSTALLPATH>"); Apps & Features
#      gives that folder, a plain upgrade stays in it (one folder, one PATH entry, the newer
#      program), and the removal leaves nothing there.
#
#   tests/msi_test.sh RELEASE_DIR NEWER_RELEASE_DIR
#
# The newer release is of the same sources with the version raised by one (tests/release_test.sh
# makes both). Paths are the caller's.
# Wine's msiexec, removing a PATH entry, leaves its separator behind (";;" once the newer one is
# appended), and Wine's cmd stops searching the PATH at an empty entry, where Windows' skips it. So
# only the first install's console runs addrpeek through the PATH here; after the upgrade the
# program is run where it is installed, and the PATH is read from the registry.
set -euo pipefail
# shellcheck source=.ci/lib.sh
source "$(dirname "$0")/../.ci/lib.sh"
(($# == 2)) || fail "usage: tests/msi_test.sh RELEASE_DIR NEWER_RELEASE_DIR"
release=$(caller_path "$1")
newer_release=$(caller_path "$2")
cd "$top"
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
work=$(mktemp -d)
# shellcheck disable=SC2317  # run by the trap
stop() {
  local prefix
  for prefix in "$work"/prefix-*; do WINEPREFIX=$prefix "$server" -k 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop EXIT
# (Names beyond ASCII pass to Wine and back as UTF-8.)
export WINEDEBUG=-all WINEARCH=win64 LC_ALL=C.UTF-8

# The one MSI of each kind in a release folder, and the version its name carries.
msi_of() {  # release folder, win32 or win64
  local found=("$1"/addrpeek-*-"$2".msi)
  [[ -f ${found[0]} && ${#found[@]} == 1 ]] || fail "$1 holds no one addrpeek-*-$2.msi"
  echo "${found[0]}"
}
version_of() { local name=${1##*/addrpeek-}; echo "${name%-win*}"; }
# The version that Windows Installer and Apps & Features give it.
product_version() { msi_property "$1" ProductVersion; }
msiexec() { "$wine" msiexec "$@" /qn >/dev/null 2>&1; }

# A key and all below it as regedit exports it, in UTF-16, read exactly (tests/registry_values.py):
# each key on a line, then each value as its name, a tab and the value; nothing where the key is
# not there. (reg query writes to a pipe in the OEM code page, 437 here, which holds few of the
# letters a folder's name may have.)
registry() {  # key
  local file
  file=$(mktemp -p "$work")
  rm "$file"
  "$wine" regedit /E "Z:${file//\//\\}" "$1" >/dev/null 2>&1 || true
  [[ -s $file ]] || return 0
  python3 tests/registry_values.py "$file"
  rm "$file"
}
environment_key='HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Session Manager\Environment'
# The entries of the system PATH that name the folder.
path_entries() {  # folder, as Windows writes it
  registry "$environment_key" | awk -F '\t' '$1 == "PATH" { print $2 }' | tr ';' '\n' |
    grep -ixcF -e "$1" -e "$1\\" || true
}
# A field of each Apps & Features entry named Addrpeek, in the system's view of 64-bit programs and
# of 32-bit ones: its DisplayVersion, say, or its InstallLocation.
uninstall_field() {  # field
  local view
  for view in 'HKEY_LOCAL_MACHINE\Software\Microsoft' 'HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft'; do
    registry "$view\\Windows\\CurrentVersion\\Uninstall" | awk -F '\t' -v field="$1" '
      NF == 1 { if (name == "Addrpeek") print value; name = value = "" }
      $1 == "DisplayName" { name = $2 }
      $1 == field { value = $2 }
      END { if (name == "Addrpeek") print value }'
  done
}
uninstall_entries() { uninstall_field DisplayVersion; }
install_location() { uninstall_field InstallLocation; }

# Wine started in the prefix (WINEPREFIX), or the test's own error, with what Wine said
# (tests/wine_start.sh): where the disk of the scratch folder has no room for a prefix, that first.
wine_started() {  # what for
  tests/wine_start.sh 180 "$wine" "$server" >/dev/null && return 0
  local free
  free=$(df --output=avail -B 1M "$work" | tail -n 1 | tr -d ' ')
  ((free >= 1400)) || fail "$1: Wine did not start: the disk of $work has $free MiB free, and a prefix takes 1.3 GB"
  fail "$1: Wine did not start"
}

one_package() {  # win32 or win64
  local kind=$1 old new new_version folder windows_folder got program_files="Program Files"
  old=$(msi_of "$release" "$kind")
  new=$(msi_of "$newer_release" "$kind")
  new_version=$(version_of "$new")
  export WINEPREFIX=$work/prefix-$kind
  wine_started "$kind"
  [[ $kind != win32 ]] || program_files="Program Files (x86)"
  folder=$WINEPREFIX/drive_c/$program_files/addrpeek
  windows_folder="C:\\$program_files\\addrpeek"

  msiexec /i "$old" || fail "$kind: msiexec /i ${old##*/} failed"
  got=$("$wine" cmd /c addrpeek "Z:${sample//\//\\}" 16 2>&1) ||
    fail "$kind: a new console does not run addrpeek from the PATH: $got"
  [[ $got == "$sample_address" ]] || fail "$kind: addrpeek printed '$got', not $sample_address"
  [[ $(path_entries "$windows_folder") == 1 && $(uninstall_entries) == "$(product_version "$old")" ]] ||
    fail "$kind: after the install, PATH names $windows_folder $(path_entries "$windows_folder") times;" \
      "Apps & Features has '$(uninstall_entries)'"
  # Its links to where the release is published, where the package names it.
  for link in URLInfoAbout:ARPURLINFOABOUT URLUpdateInfo:ARPURLUPDATEINFO; do
    [[ $(uninstall_field "${link%%:*}") == "$(msi_property "$old" "${link#*:}")" ]] ||
      fail "$kind: Apps & Features gives ${link%%:*} '$(uninstall_field "${link%%:*}")', the package" \
        "'$(msi_property "$old" "${link#*:}")'"
  done

  msiexec /i "$new" || fail "$kind: the newer ${new##*/} did not install over ${old##*/}"
  shows_version "$new_version" "$wine" "$windows_folder\\addrpeek.exe"
  [[ $(path_entries "$windows_folder") == 1 && $(uninstall_entries) == "$(product_version "$new")" ]] ||
    fail "$kind: after the upgrade, PATH names $windows_folder $(path_entries "$windows_folder") times;" \
      "Apps & Features has '$(uninstall_entries)'"

  ! msiexec /i "$old" /l "Z:${work//\//\\}\\msiexec-$kind.log" ||
    fail "$kind: the older ${old##*/} installed over the newer one"
  grep -q "WIX_DOWNGRADE_DETECTED = {" "$work/msiexec-$kind.log" ||
    fail "$kind: the older ${old##*/} was refused, but not for the newer one: $(cat "$work/msiexec-$kind.log")"
  shows_version "$new_version" "$wine" "$windows_folder\\addrpeek.exe"
  [[ $(uninstall_entries) == "$(product_version "$new")" ]] ||
    fail "$kind: after the refused downgrade, Apps & Features has '$(uninstall_entries)'"

  msiexec /x "$new" || fail "$kind: msiexec /x ${new##*/} failed"
  [[ ! -e $folder && $(path_entries "$windows_folder") == 0 && -z $(uninstall_entries) ]] ||
    fail "$kind: msiexec /x leaves $(find "$folder" 2>/dev/null | head -n 3) PATH entries:" \
      "$(path_entries "$windows_folder"), Apps & Features: '$(uninstall_entries)'"

  # A folder of the user's choosing, with a blank and letters beyond ASCII (and code page 437) in its name: installed
  # into, shown in Apps & Features, kept by a plain upgrade, and taken away by the removal.
  local chosen chosen_folder="C:\\Tools\\Ad drpeek \u00dc\u0436"
  chosen_folder=$(printf '%b' "$chosen_folder")
  chosen=$WINEPREFIX/drive_c/Tools/${chosen_folder##*\\}
  # (winget puts the switch into msiexec's command line as it is; Wine makes that line of words,
  # so the switch goes as the words that line parses into, its quotes dropped.)
  local location words=()
  # shellcheck disable=SC2016  # Python's text
  local manifest=("$release"/winget/*.installer.yaml)
  location=$(python3 -c 'import sys, yaml
manifest = yaml.safe_load(open(sys.argv[1], encoding="utf-8"))
installer = [i for i in manifest["Installers"] if i["InstallerUrl"].endswith("/" + sys.argv[2])][0]
switches = installer.get("InstallerSwitches") or manifest.get("InstallerSwitches") or {}
print(switches.get("InstallLocation", "TARGETDIR=\"<INSTALLPATH>\"").replace("<INSTALLPATH>", sys.argv[3]))' \
    "${manifest[0]}" "${old##*/}" "$chosen_folder")
  mapfile -d '' -t words < <(python3 -c 'import shlex, sys
words = shlex.shlex(sys.argv[1], posix=True)
words.whitespace_split, words.escape = True, ""  # Windows keeps backslashes as they are
sys.stdout.write("".join(word + "\0" for word in words))' "$location")
  msiexec /i "$old" "${words[@]}" || fail "$kind: msiexec /i ${old##*/} $location failed"
  [[ -e $chosen/addrpeek.exe && ! -e $folder && $(path_entries "$chosen_folder") == 1 &&
    $(install_location) == "$chosen_folder\\" ]] ||
    fail "$kind: given $location, installed into: $(find "$WINEPREFIX/drive_c/Tools" "$folder" 2>&1 | head -n 3)," \
      "PATH names it $(path_entries "$chosen_folder") times, Apps & Features gives '$(install_location)'"
  msiexec /i "$new" || fail "$kind: the newer ${new##*/} did not install over ${old##*/} in '$chosen_folder'"
  shows_version "$new_version" "$wine" "$chosen_folder\\addrpeek.exe"
  [[ ! -e $folder && $(path_entries "$chosen_folder") == 1 && $(path_entries "$windows_folder") == 0 &&
    $(uninstall_entries) == "$(product_version "$new")" ]] ||
    fail "$kind: after the upgrade, $folder is $( [[ -e $folder ]] && echo there || echo absent)," \
      "PATH names '$chosen_folder' $(path_entries "$chosen_folder") times and $windows_folder" \
      "$(path_entries "$windows_folder") times; Apps & Features has '$(uninstall_entries)'"
  msiexec /x "$new" || fail "$kind: msiexec /x ${new##*/} failed in '$chosen_folder'"
  [[ ! -e $chosen && $(path_entries "$chosen_folder") == 0 && -z $(uninstall_entries) ]] ||
    fail "$kind: msiexec /x leaves in '$chosen_folder' $(find "$chosen" 2>/dev/null | head -n 3) PATH entries:" \
      "$(path_entries "$chosen_folder"), Apps & Features: '$(uninstall_entries)'"
  say "$kind: ${old##*/} installs, runs from the PATH, gives way to $new_version, refuses to" \
    "replace it, and is removed without a trace; given a folder as winget's --location gives it" \
    "($location), the same there"
}

# One addrpeek on a machine, whatever the architecture: either MSI replaces the other, the newer
# release's over this one's in both orders, and the same release's: then Apps & Features has one
# entry, the PATH one entry, the other folder is gone, and the replacing program runs.
replaces() {  # MSI installed, MSI that replaces it
  local from=$1 to=$2 kept='C:\Program Files\addrpeek' gone='C:\Program Files (x86)\addrpeek'
  if [[ $to == *-win32.msi ]]; then
    kept='C:\Program Files (x86)\addrpeek' gone='C:\Program Files\addrpeek'
  fi
  msiexec /i "$from" || fail "across: msiexec /i ${from##*/} failed"
  msiexec /i "$to" || fail "across: ${to##*/} did not install over ${from##*/}"
  shows_version "$(version_of "$to")" "$wine" "$kept\addrpeek.exe"
  [[ $(uninstall_entries) == "$(product_version "$to")" && $(path_entries "$kept") == 1 &&
    $(path_entries "$gone") == 0 && ! -e $WINEPREFIX/drive_c/$(tr '\134' / <<<"${gone#C:\\}") ]] ||
    fail "across: ${to##*/} over ${from##*/} leaves Apps & Features with '$(uninstall_entries)'," \
      "PATH naming $kept $(path_entries "$kept") times and $gone $(path_entries "$gone") times"
  msiexec /x "$to" || fail "across: msiexec /x ${to##*/} failed"
  [[ -z $(uninstall_entries) ]] || fail "across: removing ${to##*/} leaves '$(uninstall_entries)'"
}
across_architectures() {
  export WINEPREFIX=$work/prefix-across
  wine_started across
  replaces "$(msi_of "$release" win32)" "$(msi_of "$newer_release" win64)"
  replaces "$(msi_of "$release" win64)" "$(msi_of "$newer_release" win32)"
  replaces "$(msi_of "$release" win32)" "$(msi_of "$release" win64)"
  replaces "$(msi_of "$release" win64)" "$(msi_of "$release" win32)"
  say "across architectures: either MSI replaces the other, newer or of the same version, in" \
    "both orders: one Apps & Features entry, one PATH entry, the replacing program"
}

pids=()
for kind in win32 win64; do
  one_package "$kind" >"$work/$kind.log" 2>&1 &
  pids+=($!)
done
across_architectures >"$work/across.log" 2>&1 &
pids+=($!)
status=0
for at in 0 1 2; do
  wait "${pids[$at]}" || status=1
done
cat "$work"/win*.log "$work/across.log"
exit $status
