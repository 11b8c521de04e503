# OpenPGP signing with the release's keys, shared by .ci/release and .ci/publish. Sourced after
# .ci/lib.sh; the caller sets `work` (a scratch folder), `now` and `signing_time` (the time every
# signature carries, as seconds since the epoch), then calls load_signing_keys.
# shellcheck shell=bash disable=SC2154  # the caller's variables

keyring=""
fingerprints=()

# gpg at the signing time, in a keyring of its own: the same key and time give the same bytes.
gpg_release() {
  gpg --homedir "$keyring" --batch --quiet --pinentry-mode error \
    --faked-system-time "$signing_time!" "$@" 2>"$work/gpg.log" ||
    { grep -v 'running with faked system time' "$work/gpg.log" >&2; return 1; }
}

# Why the key that gpg lists (--with-colons) cannot sign, now and at the signing time; nothing
# when it can. The primary key must be valid, and one key that signs (it or a subkey).
key_problem() {
  awk -F: -v now="$now" -v release="$signing_time" '
    function day(t) { return strftime("%Y-%m-%d", t, 1) }
    function problem(kind) {
      if ($2 == "r") return kind " is revoked"
      if ($6 > release) return kind " was made on " day($6) ", after the release'"'"'s time"
      if ($7 != "" && $7 <= release) return kind " had expired at the release'"'"'s time"
      if ($7 != "" && $7 <= now) return kind " expired on " day($7)
      # A key must not run out within a year of a release: a machine that took the release would
      # stop taking updates, though it slept less than a year.
      if ($7 != "" && $7 <= now + 365 * 86400)
        return kind " expires on " day($7) ", within a year: extend it first (tools/release_key.sh extend)"
      return ""
    }
    $1 == "pub" { primary = problem("the signing key") }
    ($1 == "pub" || $1 == "sub") && $12 ~ /s/ && problem("") == "" { signs = 1 }
    END {
      if (primary != "") print primary
      else if (!signs) print "the signing key has no (sub)key that can sign now and at the release'"'"'s time"
    }'
}

# The keys of a file of armored secret keys into the keyring, each checked and tried: fingerprints
# names them. One key alone: a successor is announced in the keyring packages, never signed with
# beside the key (tools/release_key.sh), or sums it signed beside the old key's keyring packages
# could be served to a new user who checks them by the successor's fingerprint.
load_signing_keys() {  # file
  keyring=$work/gnupg
  private_gpg_home "$keyring"
  gpg --homedir "$keyring" --batch --quiet --import "$1" 2>"$work/gpg.log" ||
    { cat "$work/gpg.log" >&2; fail "ADDRPEEK_SIGNING_KEY holds no OpenPGP key"; }
  local key problem
  mapfile -t fingerprints < <(gpg --homedir "$keyring" --batch --with-colons --list-secret-keys |
    primary_fingerprints)
  ((${#fingerprints[@]} == 1)) ||
    fail "ADDRPEEK_SIGNING_KEY must hold one secret key: a successor is announced" \
      "(tools/release_key.sh successor), not signed with"
  for key in "${fingerprints[@]}"; do
    problem=$(gpg --homedir "$keyring" --batch --with-colons --list-keys "$key" | key_problem)
    [[ -z $problem ]] || fail "key $key: $problem"
  done
  echo probe >"$work/probe"
  for key in "${fingerprints[@]}"; do
    gpg_release --local-user "$key" --detach-sign -o "$work/probe.sig" "$work/probe" ||
      fail "key $key cannot sign (has it a passphrase?)"
    rm "$work/probe.sig"
  done
}

# gpg signing with every key, each signature beside the others.
gpg_sign() {  # gpg arguments...
  local key signers=()
  for key in "${fingerprints[@]}"; do signers+=(--local-user "$key"); done
  gpg_release "${signers[@]}" "$@"
}
