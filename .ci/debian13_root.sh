#!/usr/bin/env bash
# A Debian 13 root of the package managers that users run today, in which the repositories' tests
# and the drill of the key's life run their clients (ADDRPEEK_CLIENT_ROOT): apt 3 with sqv, dnf and
# rpm with rpm-sequoia, zypper, gnupg 2.4, curl and libfaketime. Made with mmdebstrap from the
# archive that this machine's apt sources name (its mirror or proxy), checked by Debian's keys.
#
#   .ci/debian13_root.sh ROOT    ROOT is the caller's path; it is made afresh
set -euo pipefail
# shellcheck source=.ci/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=.ci/archive.sh
source "$top/.ci/archive.sh"
(($# == 1)) || fail "usage: .ci/debian13_root.sh ROOT"
root=$(caller_path "$1")
archive=$(bookworm_archive)
[[ -n $archive ]] || fail "apt's sources name no archive of bookworm"
rm -rf "$root"
mmdebstrap --quiet --variant=apt --include=gnupg,curl,rpm,dnf,zypper,libfaketime,sqv trixie "$root" \
  "$archive"
# shellcheck disable=SC2016  # dpkg-query's own fields
say "$root: $(chroot "$root" dpkg-query -W -f '${Package} ${Version}, ' apt sqv rpm dnf zypper gpg | sed 's/, $//')"
