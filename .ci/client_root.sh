#!/usr/bin/env bash
# A root of a Debian release's package managers, in which the repositories' tests and the drill of
# the key's life run their clients (ADDRPEEK_CLIENT_ROOT), made with mmdebstrap from the archive
# that this machine's apt sources name (its mirror or proxy), checked by Debian's keys:
#   trixie  what users run today: apt 3 with sqv, dnf 4 and rpm 4.20 with rpm-sequoia, zypper,
#           gnupg 2.4, curl and libfaketime;
#   forky   what Fedora's users run next: apt 3.3, dnf5 under the name dnf, as Fedora names it,
#           rpm 6 and zypper. Its libdnf5 plugin `local`, which Fedora does not install and which
#           runs createrepo_c after every transaction (failing in a root), is turned off. Testing's
#           Release may be past its Valid-Until, a snapshot's: that suite alone is not checked for
#           it.
#
#   .ci/client_root.sh SUITE ROOT    ROOT is the caller's path; it is made afresh
set -euo pipefail
# shellcheck source=.ci/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=.ci/archive.sh
source "$top/.ci/archive.sh"
(($# == 2)) || fail "usage: .ci/client_root.sh trixie|forky ROOT"
suite=$1
root=$(caller_path "$2")
archive=$(bookworm_archive)
[[ -n $archive ]] || fail "apt's sources name no archive of bookworm"
# (Debian 14's also has sq, which makes keys of version 6, as rpm 6 takes them.)
case $suite in
  trixie) dnf=dnf extra="" source="$archive" ;;
  forky) dnf=dnf5 extra=,sq source="deb [check-valid-until=no] $archive forky main" ;;
  *) fail "no client root of $suite: trixie or forky" ;;
esac
rm -rf "$root"
mmdebstrap --quiet --variant=apt --include="gnupg,curl,rpm,$dnf,zypper,libfaketime,sqv$extra" "$suite" "$root" \
  "$source"
if [[ $dnf == dnf5 ]]; then
  ln -s dnf5 "$root/usr/bin/dnf"
  sed -i '0,/^enabled = .*/s//enabled = 0/' "$root/etc/dnf/libdnf5-plugins/local.conf"
  grep -qx 'enabled = 0' "$root/etc/dnf/libdnf5-plugins/local.conf" ||
    fail "libdnf5's plugin local could not be turned off"
fi
# shellcheck disable=SC2016  # dpkg-query's own fields
say "$root: $(chroot "$root" dpkg-query -W -f '${Package} ${Version}, ' apt sqv rpm "$dnf" zypper gpg |
  sed 's/, $//')"
