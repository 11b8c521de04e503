#!/usr/bin/env bash
# The release key's life, a command for each step (CONTRIBUTING's "Signed releases" says when).
# SECRET files are armored secret keys without a passphrase, as .ci/release takes them: keep them
# outside the repository. Each command prints the fingerprints it leaves.
#
#   tools/release_key.sh make SECRET [PERIOD]    a new key that only signs, valid for PERIOD
#                                                (default 3y), into SECRET, made at the
#                                                release's time where that is past; it becomes
#                                                the project's key
#   tools/release_key.sh extend SECRET [PERIOD]  every key in SECRET valid for PERIOD (default 3y)
#                                                from now, SECRET rewritten
#   tools/release_key.sh successor SECRET NEXT   a new key into NEXT (valid for five years),
#                                                announced: its public half
#                                                committed as packaging/keyring/next-key.asc, which
#                                                the keyring packages of every release carry
#                                                beside the key that signs, so that every machine
#                                                that updates within a year takes it
#   tools/release_key.sh promote SECRET          SECRET's key becomes the project's key; an
#                                                announced key only after 13 months (a year of
#                                                releases that carry it, and a month to make the
#                                                first), and it is then no longer announced
#
# The project's key is its public half, committed as packaging/addrpeek-release-key.asc, and its
# fingerprint on the README's FPR= line: make and promote write both; extend rewrites the committed
# key when it extends the project's. make and successor add the new key's fingerprint to
# packaging/keyring/release-keys, the list of every key the project has had; successor writes the
# announced key, and promote removes it. Paths are the caller's.
set -euo pipefail
# shellcheck source=.ci/lib.sh
source "$(dirname "$0")/../.ci/lib.sh"
(($# >= 2)) || fail "usage: tools/release_key.sh make|extend|successor|promote SECRET [PERIOD|NEXT]"
command=$1
secret=$(caller_path "$2")
[[ $command != successor || $# != 3 ]] || set -- "$1" "$2" "$(caller_path "$3")"
cd "$top"
pinned=packaging/addrpeek-release-key.asc
announced=packaging/keyring/next-key.asc
announcement_days=395
home=$(mktemp -d)
trap 'stop_gpg_agents; rm -rf "$home"' EXIT
private_gpg_home "$home/gnupg"
key_gpg() {
  gpg --homedir "$home/gnupg" --batch --quiet --trust-model always --no-auto-check-trustdb --passphrase '' --pinentry-mode loopback "$@"
}

# The primary fingerprints of a key file, public or secret.
fingerprints_of() {  # file
  gpg --homedir "$home/gnupg" --batch --with-colons --show-keys "$1" | primary_fingerprints
}
# A new key that signs and nothing else, its secret half written to a file no one else may read.
new_key() {  # file, period, [time it is made at]
  [[ ! -e $1 ]] || fail "$1 is there already"
  local fpr
  fpr=$(new_signing_key "$home/gnupg" "addrpeek release key <addrpeek@users.noreply.invalid>" rsa3072 "$2" \
    "${3:-}")
  (umask 077 && key_gpg --armor --export-secret-keys "$fpr" >"$1")
  echo "$fpr" >>packaging/keyring/release-keys
}
# The committed public key and the README's fingerprint become the key of a file.
promote() {  # file
  local fpr
  fpr=$(fingerprints_of "$1")
  [[ $(wc -l <<<"$fpr") == 1 ]] || fail "$1 must hold one key to be the project's"
  key_gpg --import "$1"
  key_gpg --armor --export "$fpr" >"$pinned"
  sed -i "s/^    FPR=[^ ]*   # .*/    FPR=$fpr   # the release key's fingerprint/" README.md
  grep -q "^    FPR=$fpr " README.md || fail "README.md has no FPR= line to write $fpr into"
}

case $command in
  make)
    # Made at the release's time where that is earlier (cmake/release_time.cmake: the release's
    # time may be set first), since a key signs only what comes after its making.
    made=$(cmake -P cmake/release_time.cmake 2>&1)
    ((made < $(date +%s))) || made=""
    new_key "$secret" "${3:-3y}" "$made"
    promote "$secret"
    ;;
  extend)
    key_gpg --import "$secret"
    project=$(fingerprints_of "$pinned" 2>/dev/null || true)
    mapfile -t keys < <(fingerprints_of "$secret")
    for fpr in "${keys[@]}"; do
      key_gpg --quick-set-expire "$fpr" "${3:-3y}"
      key_gpg --quick-set-expire "$fpr" "${3:-3y}" '*' 2>/dev/null || true  # its subkeys, if any
      [[ $fpr != "$project" ]] || key_gpg --armor --export "$fpr" >"$pinned"
      [[ ! -e $announced || $fpr != "$(fingerprints_of "$announced")" ]] ||
        key_gpg --armor --export "$fpr" >"$announced"
    done
    (umask 077 && key_gpg --armor --export-secret-keys "${keys[@]}" >"$secret.new")
    mv "$secret.new" "$secret"
    ;;
  successor)
    (($# == 3)) || fail "usage: tools/release_key.sh successor SECRET NEXT"
    [[ -r $secret ]] || fail "$secret cannot be read"
    [[ ! -e $announced ]] || fail "$announced announces a successor already: promote it first"
    new_key "$3" 5y
    key_gpg --import "$3"
    key_gpg --armor --export "$(fingerprints_of "$3")" >"$announced"
    secret=$3
    ;;
  promote)
    # The announced key, once every machine that updates within a year has had it for a year.
    [[ -e $announced ]] || fail "no successor is announced ($announced): make one with successor"
    fpr=$(fingerprints_of "$secret")
    [[ $fpr == "$(fingerprints_of "$announced")" ]] || fail "$secret is not the announced key"
    made=$(gpg --homedir "$home/gnupg" --batch --with-colons --show-keys "$secret" | awk -F: '$1 == "sec" || $1 == "pub" { print $6; exit }')
    (($(date +%s) >= made + announcement_days * 86400)) ||
      fail "$fpr was announced on $(date -u -d "@$made" +%F): it may sign alone from" \
        "$(date -u -d "@$((made + announcement_days * 86400))" +%F)"
    promote "$secret"
    rm "$announced"
    ;;
  *) fail "no command $command: make, extend, successor or promote" ;;
esac
say "$secret holds $(fingerprints_of "$secret" | tr '\n' ' ')(the project's key: $(fingerprints_of "$pinned"))"
