#!/usr/bin/env bash
# Makes a signed release with .ci/release, with keys, certificates and a time-stamping authority
# made here for the purpose, and checks it as a user, a distribution and an attacker would:
#   - keys and certificates that are expired, revoked, not valid yet or not the project's, an
#     OpenPGP key that expires within a year, a release's time in the future and a repository
#     address that would change the sources, are refused before anything is built;
#   - every artifact is there and in SHA256SUMS, every signature verifies (gpgv, rpm -K,
#     osslsigncode, of the MSIs too) and fails on a changed file; a timestamped program verifies
#     past its certificate's end, an untimestamped one does not;
#   - the winget and Scoop manifests describe the release, and their check refuses each fault;
#   - rpmlint and lintian are silent; each RPM installs into a scratch root and removes without a
#     trace; each program prints the sample's address and is hardened; each package carries the
#     notices (the Windows ones smaller than the program), and each bill of materials is valid
#     CycloneDX naming what the program links;
#   - apt, dnf and zypper, of Debian 12 and, with ADDRPEEK_DEBIAN13_ROOT and ADDRPEEK_DEBIAN14_ROOT,
#     of Debian 13 and 14 (dnf5, rpm 6, whose zypper fails closed), install and
#     upgrade from the repositories that .ci/publish makes as the README says, and refuse what the
#     release key did not sign (tests/repositories_test.sh), and go on taking releases through the
#     key's extension and successor, and refuse the retired key (tests/key_life_test.sh);
#   - publishing killed at any moment leaves whole repositories, and run again finishes
#     (tests/publish_test.sh);
#   - the source tarball holds exactly the files git tracks; the provenance statement is valid
#     (in-toto Statement v1, SLSA Provenance v1) and names every artifact, the commit and what
#     the build read (tests/release_checks.py);
#   - a release of the Windows targets alone works, and made twice gives the same bytes;
#   - the release made again from the statement and the commit it names (.ci/rebuild) by an
#     unprivileged user elsewhere, with another umask, time zone, locale and scratch file system,
#     unsigned, gives every subject of the statement (signatures aside), and refuses a program
#     changed by one byte, a toolchain of another version and a source tarball that is not the
#     commit's files.
# The Windows programs it signs stay in build/dist-windows-*/, where CI's Wine suites take them,
# and the newer release of the Windows targets in build/dist-newer/, for the MSIs' Wine test.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
export LC_ALL=C
# The rebuild below starts from the commit the release names: there must be one.
if ! in_checkout || [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  fail "the release is rebuilt from its commit: commit the changes first"
fi
work=$(mktemp -d)
trap 'stop_gpg_agents; [[ -z ${tsa:-} ]] || kill "$tsa"
  [[ -z ${rebuilding:-} ]] || kill -- -"$rebuilding" 2>/dev/null || true
  rm -rf "$work" "${tmpfs:-}"' EXIT

# Keys of this test's own, thrown away with it: OpenPGP keys made at chosen times (the release
# key on 2020-01-01, before any release) and exported one by one, and certificates.
keys=$work/keys
mkdir -m 755 "$keys"
private_gpg_home "$work/gnupg"
export GNUPGHOME=$work/gnupg
new_key() {  # name, faked creation time ("" for now), algorithm, expiry[, user id's word]
  local fpr
  fpr=$(new_signing_key "$GNUPGHOME" "addrpeek release test ${5:-$1} <release-test@addrpeek.invalid>" \
    "$3" "$4" "$2")
  [[ $1 != revoked ]] || sed 's/^:-----BEGIN/-----BEGIN/' "$GNUPGHOME/openpgp-revocs.d/$fpr.rev" |
    gpg --batch --quiet --import 2>/dev/null
  gpg --batch --armor --export-secret-keys "$fpr" >"$keys/$1.asc"
  echo "$fpr"
}
epoch=$(cmake -P cmake/release_time.cmake 2>&1)
fpr=$(new_key release 1577836800 rsa3072 never)
new_key expired 1577836800 ed25519 1y >/dev/null
# A key valid at the release's time that has expired since: its end halfway between then and now
# (a release whose time is now waits two seconds for the room, and the key made "new" is then made
# after the release's time).
(($(date +%s) - epoch >= 2)) || sleep 2
new_key expired-now $((epoch - 86400)) ed25519 seconds=$((86400 + ($(date +%s) - epoch) / 2)) >/dev/null
new_key expiring $((epoch - 86400)) ed25519 seconds=$(($(date +%s) + 30 * 86400 - (epoch - 86400))) >/dev/null
new_key revoked 1577836800 ed25519 never >/dev/null
new_key new "" ed25519 never >/dev/null
certificate() {  # name, time the certificate is made (FAKETIME), days valid
  FAKETIME=$2 LD_PRELOAD=$faketime openssl req -x509 -newkey rsa:3072 -nodes -days "$3" -subj "/CN=addrpeek $1" \
    -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
    -keyout "$keys/$1.key" -out "$keys/$1.crt" 2>/dev/null
  openssl pkcs12 -export -passout pass: -inkey "$keys/$1.key" -in "$keys/$1.crt" -out "$keys/$1.p12"
}
certificate codesign -1095d 3650
certificate codesign-expired -1095d 365
certificate codesign-new +0d 3650

# Refused before anything is built.
refused() {  # what the message says, variable=value...
  if env "${@:2}" .ci/release "$work/refused" >"$work/refused.log" 2>&1; then
    fail "a release was made with ${*:2}"
  fi
  grep -qF "$1" "$work/refused.log" || fail "${*:2} refused for another reason: $(cat "$work/refused.log")"
}
export ADDRPEEK_REPOSITORY_URL=file://$work/published
refused "had expired at the release's time" ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/expired.asc"
refused "expired on" ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/expired-now.asc"
refused "within a year: extend it first" ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/expiring.asc"
refused "is revoked" ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/revoked.asc"
refused "after the release's time" ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/new.asc"
refused "not the project's release key" ADDRPEEK_SIGNING_KEY="$keys/release.asc"
cat "$keys/release.asc" "$keys/expired.asc" >"$keys/two.asc"
refused "must hold one secret key" ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/two.asc"
refused "is in the future" SOURCE_DATE_EPOCH=$(($(date +%s) + 86400))
refused "is not an http, https or file address" ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/release.asc" \
  ADDRPEEK_REPOSITORY_URL=$'file:///repo\ngpgcheck=0'
refused "is not an http, https or file address" ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/release.asc" \
  ADDRPEEK_REPOSITORY_URL='https://example.org/a b'

refused "is not an http or https address" ADDRPEEK_DOWNLOAD_URL='file:///downloads'
refused "must include windows-x86 and windows-x64" ADDRPEEK_DOWNLOAD_URL=https://example.org/addrpeek \
  ADDRPEEK_RELEASE_TARGETS='x86_64 windows-x64'
refused "certificate expired on" ADDRPEEK_CODESIGN_KEY="$keys/codesign-expired.p12"
refused "certificate is not valid before" ADDRPEEK_CODESIGN_KEY="$keys/codesign-new.p12"
[[ ! -e $work/refused ]] || fail "a refused release left $work/refused"
say "expired, expiring, revoked, new and foreign keys, two keys, certificates out of date, a future time, a" \
  "repository address that would change the sources and manifests that cannot be made are refused"

# A time-stamping authority on 127.0.0.1: openssl ts behind a few lines of HTTP.
openssl req -x509 -newkey rsa:3072 -nodes -days 3650 -subj '/CN=addrpeek test TSA' \
  -addext 'extendedKeyUsage=critical,timeStamping' -keyout "$keys/tsa.key" -out "$keys/tsa.crt" 2>/dev/null
python3 tests/tsa.py "$keys/tsa.crt" "$keys/tsa.key" "$work/tsa" >"$work/tsa.port" &
tsa=$!
for _ in {1..50}; do [[ -s $work/tsa.port ]] && break; sleep 0.1; done

dist=$PWD/build/dist
release_environment=(ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/release.asc"
  ADDRPEEK_CODESIGN_KEY="$keys/codesign.p12" ADDRPEEK_REPOSITORY_URL="file://$work/published"
  ADDRPEEK_TIMESTAMP_URL="http://127.0.0.1:$(cat "$work/tsa.port")")
downloads=https://example.org/addrpeek/downloads
env "${release_environment[@]}" ADDRPEEK_DOWNLOAD_URL=$downloads/ .ci/release "$dist" >"$work/release.log" 2>&1 ||
  { cat "$work/release.log" >&2; fail "the release failed"; }
say "released ($SECONDS s)"

build_facts build/dist-x86_64
version=$ADDRPEEK_VERSION
# Every artifact, by name, and nothing else; each package and bill of materials in SHA256SUMS.
summed=("addrpeek-$version.tar.gz" "addrpeek-$version.provenance.json")
for bits in 32 64; do
  summed+=("addrpeek-$version-win$bits.zip" "addrpeek-$version-win$bits.msi" "addrpeek-$version-win$bits.cdx.json")
done
for target in "${linux_targets[@]}"; do
  build_facts "build/dist-$target"
  summed+=("addrpeek_${version}_$ADDRPEEK_DEB_ARCHITECTURE.deb"
    "addrpeek-$version-1.$ADDRPEEK_RPM_ARCHITECTURE.rpm" "addrpeek-$version-linux-$target.tar.gz"
    "addrpeek-$version-linux-$target.cdx.json")
done
listed() { printf '%s\n' "$@" | sort; }
held=$(find "$dist" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
# The keyring packages are made from the release key, not the sources: in SHA256SUMS, not in the
# provenance statement.
keyrings=("addrpeek-archive-keyring_${version}_all.deb" "addrpeek-release-$version-1.noarch.rpm")
[[ $held == "$(listed SHA256SUMS SHA256SUMS.asc addrpeek-release-key.asc "addrpeek-$version.tar.gz.asc" \
  winget scoop "${summed[@]}" "${keyrings[@]}")" ]] ||
  fail "the release holds $held"
[[ $(cut -d ' ' -f 3 "$dist/SHA256SUMS" | sort) == "$(listed "${summed[@]}" "${keyrings[@]}")" ]] ||
  fail "SHA256SUMS does not list exactly the packages, keyring packages and bills of materials"

# A user checks a download with the README's own commands, in a folder of the downloads: the key
# served beside the release, checked by its fingerprint, is kept; the sums are checked by that key;
# the downloads by the sums. readme_check says which of the three refused, or that all three took
# the release.
key_check=$(readme_block 'FPR=' | sed 1d)
sums_check=$(readme_block 'gpg --import addrpeek-release-key.asc')
files_check=$(readme_command 'sha256sum -c SHA256SUMS')
readme_check() {  # release folder, [the fingerprint the user has]: prints key, sums, files or taken
  local user=$work/user
  rm -rf "$user" && mkdir "$user"
  find "$1" -maxdepth 1 -type f ! -name addrpeek-release-key.asc -exec cp {} "$user/" \;
  # shellcheck disable=SC2016  # the inner shell expands $step and $0
  (cd "$user" && FPR=${2:-$fpr} REPO=file://$1 TMPDIR=$work bash -e -c 'trap '\''echo "$step" >"$0"'\'' EXIT
    step=key'$'\n'"$key_check"$'\n''test -e addrpeek-release-key.asc
    step=sums'$'\n'"$sums_check"$'\n''step=files'$'\n'"$files_check"$'\n''step=taken' "$work/verdict") \
    >"$work/readme-check.log" 2>&1 || true
  cat "$work/verdict"
}
refused_by() {  # the check that must refuse, release folder, what it is, [the user's fingerprint]
  local verdict
  verdict=$(readme_check "$2" "${4:-}")
  [[ $verdict == "$1" ]] ||
    fail "the README's checks take $3 up to '$verdict', where the $1 check must refuse it: $(cat "$work/readme-check.log")"
}
refused_by taken "$dist" "the release"
attacker=$work/attacker
cp -R "$dist" "$attacker"
flip_byte() {  # file, offset: the byte there with every bit inverted
  printf '%b' "$(printf '\\%03o' $((0xFF ^ $(od -An -tu1 -j "$2" -N1 "$1"))))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
flip_byte "$attacker/addrpeek-$version-win32.zip" 100
refused_by files "$attacker" "a changed download"
echo "$(sha256sum <"$attacker/addrpeek-$version-win32.zip" | cut -d ' ' -f 1)  addrpeek-$version-win32.zip" \
  >>"$attacker/SHA256SUMS"
attacker_fpr=$(new_key attacker "" rsa3072 never release)
attacker_signs() {  # key
  gpg --batch --yes --local-user "$1" --armor --detach-sign -o "$attacker/SHA256SUMS.asc" \
    "$attacker/SHA256SUMS"
}
gpg --batch --armor --export "$attacker_fpr" >"$attacker/addrpeek-release-key.asc"
attacker_signs "$attacker_fpr"
refused_by key "$attacker" "an attacker's key"
cp "$dist/addrpeek-release-key.asc" "$attacker/"  # the genuine key, the attacker's signature
refused_by sums "$attacker" "an attacker's signature"
# An attacker's key that carries the release key's public key packet, unchanged, as a subkey for
# authentication only: such a subkey needs no signature of its own key, only the attacker's
# binding, so it is made from public data. It has the release key's fingerprint, and gpg --export
# of that fingerprint exports the attacker's whole key. (gpg adds an existing key as a subkey only
# from a key its agent holds, as this keyring holds the release key; what it writes is the public
# packet, at the release key's own creation time.)
carrier=$(new_key carrier 1577836800 ed25519 never)
grip=$(gpg --batch --with-colons --with-keygrip --list-keys "$fpr" | awk -F: '$1 == "grp" { print $10; exit }')
printf '%s\n' addkey 13 "$grip" S E A Q 0 save |
  gpg --batch --expert --faked-system-time '1577836800!' --command-fd 0 --edit-key "$carrier" >/dev/null 2>&1
gpg --batch --armor --export "$carrier" >"$keys/carrier.asc"
[[ $(gpg --batch --with-colons --show-keys "$keys/carrier.asc" | awk -F: '$1 == "fpr" { print $10 }') == \
  "$carrier"$'\n'"$fpr" ]] || fail "the attacker's key does not carry the release key"
cp "$keys/carrier.asc" "$attacker/addrpeek-release-key.asc"
attacker_signs "$carrier"
refused_by key "$attacker" "an attacker's key that carries the release key"
# A key that has expired, or has been revoked, since it signed the sums: gpg calls the signature
# valid, and the README's check refuses it.
for kind in expired revoked; do
  home=$work/stale-$kind
  private_gpg_home "$home"
  expiry=never
  [[ $kind == revoked ]] || expiry=1y
  stale=$(new_signing_key "$home" "addrpeek release test $kind signer <release-test@addrpeek.invalid>" \
    ed25519 "$expiry" 1577836800)
  rm -rf "$work/stale" && cp -R "$dist" "$work/stale"
  gpg --homedir "$home" --batch --yes --faked-system-time '1577900000!' --local-user "$stale" --armor \
    --detach-sign -o "$work/stale/SHA256SUMS.asc" "$work/stale/SHA256SUMS" 2>/dev/null
  [[ $kind != revoked ]] || sed 's/^:-----BEGIN/-----BEGIN/' "$home/openpgp-revocs.d/$stale.rev" |
    gpg --homedir "$home" --batch --quiet --import 2>/dev/null
  gpg --homedir "$home" --batch --armor --export "$stale" >"$work/stale/addrpeek-release-key.asc"
  refused_by sums "$work/stale" "a signature by a key $kind since" "$stale"
done
say "the README's checks take the release and refuse a changed download, an attacker's key," \
  "signature, and key that carries the release key, and a key expired or revoked ($SECONDS s)"

# Each signature as its verifier checks it, and refused on a changed copy.
gpg --batch --export "$fpr" >"$keys/keyring.gpg"
gpgv --keyring "$keys/keyring.gpg" "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" 2>/dev/null ||
  fail "gpgv refuses SHA256SUMS.asc"
gpgv --keyring "$keys/keyring.gpg" "$dist/addrpeek-$version.tar.gz.asc" "$dist/addrpeek-$version.tar.gz" \
  2>/dev/null || fail "gpgv refuses the source tarball's signature"
cp "$dist/SHA256SUMS" "$work/SHA256SUMS"
flip_byte "$work/SHA256SUMS" 0
if gpgv --keyring "$keys/keyring.gpg" "$dist/SHA256SUMS.asc" "$work/SHA256SUMS" 2>"$work/gpgv.log" ||
  ! grep -q "BAD signature" "$work/gpgv.log"; then
  fail "gpgv does not refuse a changed SHA256SUMS as a bad signature: $(cat "$work/gpgv.log")"
fi
rpmdb=$work/rpmdb
rpm --dbpath "$rpmdb" --initdb
rpm --dbpath "$rpmdb" --import "$dist/addrpeek-release-key.asc"
for rpm in "$dist"/*.rpm; do
  checked=$(rpm --dbpath "$rpmdb" -Kv "$rpm" 2>&1) || fail "rpm -K: $checked"
  [[ $checked == *"Header V4 RSA/SHA"*" Signature, key ID "*": OK"* ]] ||
    fail "$rpm carries no signature by the release key: $checked"
done
cp "$dist/addrpeek-$version-1.x86_64.rpm" "$work/changed.rpm"
flip_byte "$work/changed.rpm" $(($(stat -c %s "$work/changed.rpm") - 100))
if rpm --dbpath "$rpmdb" -K "$work/changed.rpm" >"$work/rpm.log" 2>&1 ||
  ! grep -q "DIGESTS SIGNATURES NOT OK" "$work/rpm.log"; then
  fail "rpm -K does not refuse a changed RPM by its digests: $(cat "$work/rpm.log")"
fi
past_certificate=$(($(date -d "$(openssl x509 -noout -enddate -in "$keys/codesign.crt" | cut -d= -f2)" +%s) + 86400))
verify_exe() {  # program, time
  osslsigncode verify -CAfile "$keys/codesign.crt" -TSA-CAfile "$keys/tsa.crt" -time "$2" \
    -in "$1" >"$work/verify.log" 2>&1
}
for bits in 32 64; do
  unzip -q -o "$dist/addrpeek-$version-win$bits.zip" addrpeek.exe -d "$work/win$bits"
  exe=$work/win$bits/addrpeek.exe
  verify_exe "$exe" "$(date +%s)" || { cat "$work/verify.log" >&2; fail "osslsigncode refuses $exe"; }
  verify_exe "$exe" "$past_certificate" || fail "$exe does not verify past its certificate's end"
  cp "$exe" "$work/changed.exe"
  flip_byte "$work/changed.exe" 1100  # a byte of code, past the headers
  if verify_exe "$work/changed.exe" "$(date +%s)" || ! grep -q MISMATCH "$work/verify.log"; then
    fail "osslsigncode does not refuse a changed program for its digest: $(cat "$work/verify.log")"
  fi
  msi=$dist/addrpeek-$version-win$bits.msi
  verify_exe "$msi" "$(date +%s)" || { cat "$work/verify.log" >&2; fail "osslsigncode refuses $msi"; }
  verify_exe "$msi" "$past_certificate" || fail "$msi does not verify past its certificate's end"
done
# A byte changed in the middle of the package, inside its compressed files: the digest that the
# signature states is not the package's.
cp "$msi" "$work/changed.msi"
flip_byte "$work/changed.msi" $(($(stat -c %s "$msi") / 2))
if verify_exe "$work/changed.msi" "$(date +%s)" || ! grep -q MISMATCH "$work/verify.log"; then
  fail "osslsigncode does not refuse a changed MSI for its digest: $(cat "$work/verify.log")"
fi
osslsigncode remove-signature -in "$exe" -out "$work/bare.exe" >/dev/null
osslsigncode sign -pkcs12 "$keys/codesign.p12" -pass '' -h sha256 -in "$work/bare.exe" \
  -out "$work/untimestamped.exe" >/dev/null
if verify_exe "$work/untimestamped.exe" "$past_certificate" ||
  ! grep -q "certificate has expired" "$work/verify.log"; then
  fail "an untimestamped program is not refused for its expired certificate: $(cat "$work/verify.log")"
fi
say "every signature verifies and refuses a changed file; timestamped programs outlive their" \
  "certificate ($SECONDS s)"

# Distributions' own checks. rpmlint checks each signature against the keys of the rpm database
# that ~/.rpmmacros names.
mkdir "$work/home"
echo "%_dbpath $rpmdb" >"$work/home/.rpmmacros"
report=$(HOME=$work/home rpmlint -c packaging/rpm/rpmlint.toml -r packaging/rpm/addrpeek.rpmlintrc \
  "$dist"/*.rpm 2>&1) || fail "rpmlint: $report"
[[ $report == *" 0 errors, 0 warnings, 0 badness"* ]] || fail "rpmlint: $report"
lintian_silent "$dist"/*.deb

# Each program as a user gets it.
runs() {  # program
  prints_sample_address "${ADDRPEEK_EMULATOR[@]}" "$1"
  static_on_musl "$1"
  tests/hardening_test.sh "$1" >/dev/null || fail "$1 is not hardened"
}
# The component that a build lists (linked/components.json) under its name: its package and
# Debian version.
component() {  # build folder, component name
  python3 tests/release_checks.py component "$1/linked/components.json" "$2"
}
# A bill of materials names the program by its hash, and each component at its version, at the
# release's time. Every one is valid CycloneDX 1.5 by the format's schema, and the provenance
# statement valid by its schema (tests/sbom/validate.py); a bill with a licence SPDX does not know
# and a date that is none, and a statement without subjects, are not.
/usr/bin/python3 tests/sbom/validate.py "$dist"/*.cdx.json "$dist/addrpeek-$version.provenance.json" \
  >"$work/valid.log" 2>&1 || fail "a bill of materials or the provenance statement is not valid: $(cat "$work/valid.log")"
python3 tests/release_checks.py invalid "$dist/addrpeek-$version-win64.cdx.json" \
  "$dist/addrpeek-$version.provenance.json" "$work/invalid"
if /usr/bin/python3 tests/sbom/validate.py "$work/invalid"/* >"$work/invalid.log" 2>&1 ||
  [[ $(grep -c "is not a 'date-time'\|is not valid under any of the given schemas\|'subject' is a required property" \
    "$work/invalid.log") != 3 ]]; then
  fail "the validator does not refuse each fault: $(cat "$work/invalid.log")"
fi
# The statement names every other artifact with its digest, the commit (the release is of a clean
# checkout here), the source tarball and the toolchain that built the programs.
python3 tests/release_checks.py records "$dist" "$version" "$(git rev-parse HEAD)" ||
  fail "the provenance statement does not record the release"
# The source tarball holds the files git tracks here, under addrpeek-VERSION/, and nothing else.
[[ $(tar -tzf "$dist/addrpeek-$version.tar.gz" | sed -n "s|^addrpeek-$version/||p" | grep -v -e '/$' -e '^$' |
  sort) == "$(git ls-files | sort)" ]] ||
  fail "the source tarball does not hold exactly the files git tracks"
describes() {  # bill of materials, program, component name, version
  python3 tests/release_checks.py describes "$@" "$epoch" || fail "$1 does not describe $2"
}

# Each package holds the installed tree it was made of, as .ci/release staged it in
# build/dist-<target>/ (cmake --install): the same files with the same bytes.
tree_sums() {  # folder: each file's SHA-256 and path under it, but the package's own DEBIAN/
  (cd "$1" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 sha256sum)
}
same_tree() {  # staged tree, unpacked package, package
  diff <(tree_sums "$1") <(tree_sums "$2") >&2 || fail "$3 does not hold the tree it was made of, $1"
}
for target in "${linux_targets[@]}"; do
  build_facts "build/dist-$target"
  stage=$(stage_of "$target")
  read -r musl musl_version < <(component "build/dist-$target" musl)
  rpm=$dist/addrpeek-$version-1.$ADDRPEEK_RPM_ARCHITECTURE.rpm
  mkdir "$work/rpm-$target"
  rpm2cpio "$rpm" | (cd "$work/rpm-$target" && cpio -idm --quiet)
  same_tree "$stage" "$work/rpm-$target" "$rpm"
  # It installs into a scratch root, owns what it installs, marks the licence files by their names
  # as its licence, and leaves nothing behind when removed.
  scratch=$work/rpm-root-$target
  # (Debian's rpm says on every install that its own packages come through alien.)
  rpm --root "$scratch" --initdb 2>/dev/null
  rpm --root "$scratch" --import "$dist/addrpeek-release-key.asc"
  rpm --root "$scratch" -i --ignorearch "$rpm" 2>"$work/rpm.log" ||
    { cat "$work/rpm.log" >&2; fail "$rpm does not install"; }
  [[ $(cd "$scratch" && find . -path '*addrpeek*' ! -type d -printf '/%P\n' | sort) == \
    "$(cd "$stage" && find . ! -type d -printf '/%P\n' | sort)" ]] || fail "$rpm installs another tree"
  [[ $(rpm --root "$scratch" -qL addrpeek) == "$(cd "$stage" && find . -type f \( -name LICENSE -o \
    -name '*NOTICES' \) -printf '/%P\n' | sort)" ]] || fail "$rpm does not mark its licence files"
  rpm --root "$scratch" -q --provides addrpeek | grep -qx "bundled(musl) = ${musl_version%-*}" ||
    fail "$rpm does not provide bundled(musl) = ${musl_version%-*}"
  runs "$scratch/usr/bin/addrpeek"
  rpm --root "$scratch" -e addrpeek 2>/dev/null
  left=$(find "$scratch/usr" -path '*addrpeek*' 2>/dev/null) || true
  [[ -z $left ]] || fail "removing $rpm leaves $left"

  deb=$dist/addrpeek_${version}_$ADDRPEEK_DEB_ARCHITECTURE.deb
  [[ $(dpkg-deb -f "$deb" Architecture Section Depends Built-Using) == "Architecture: $ADDRPEEK_DEB_ARCHITECTURE"$'\n'"Section: utils"$'\n'"Built-Using: musl (= $musl_version)" ]] ||
    fail "$deb's fields: $(dpkg-deb -f "$deb" Architecture Section Depends Built-Using)"
  dpkg-deb -x "$deb" "$work/deb-$target"
  same_tree "build/dist-$target/deb" "$work/deb-$target" "$deb"
  man_text=$(MANWIDTH=80 man -l "$work/deb-$target/usr/share/man/man1/addrpeek.1.gz" 2>&1) || true
  [[ $(tr -s ' ' <<<"$man_text") == *'addrpeek - print the MAC address'* ]] ||
    fail "man shows no manual page of $deb: $man_text"
  shows_version "$version" "${ADDRPEEK_EMULATOR[@]}" "$work/deb-$target/usr/bin/addrpeek"
  grep -q "^Comment: The linker put code of musl $musl_version (from the Debian package ${musl%%:*})" \
    "$work/deb-$target/usr/share/doc/addrpeek/copyright" || fail "$deb's copyright does not name musl"

  # The tarball holds the tree flat: each file at the top of one folder, the compressed manual page
  # unpacked.
  flat=addrpeek-$version-linux-$target
  mkdir "$work/anywhere-$target"
  tar -xzf "$dist/$flat.tar.gz" -C "$work/anywhere-$target"
  [[ $(ls "$work/anywhere-$target") == "$flat" ]] || fail "$flat.tar.gz holds more than its folder $flat"
  [[ $(cd "$stage" && find . -type f | while read -r file; do
      if [[ $file == *.gz ]]; then gzip -dc "$file"; else cat "$file"; fi |
        sha256sum | sed "s|-\$|$(basename "${file%.gz}")|"
    done | sort) == "$(cd "$work/anywhere-$target/$flat" && sha256sum -- * | sort)" ]] ||
    fail "$flat.tar.gz does not hold the tree it was made of, flat"
  grep -q "^musl $musl_version (MIT)$" "$work/anywhere-$target/$flat/THIRD-PARTY-NOTICES" ||
    fail "$flat.tar.gz's THIRD-PARTY-NOTICES lacks musl's notice"
  runs "$work/anywhere-$target/$flat/addrpeek"
  describes "$dist/$flat.cdx.json" "$work/anywhere-$target/$flat/addrpeek" musl "$musl_version"
done
for bits in 32 64; do
  target=windows-x$((bits == 64 ? 64 : 86))
  stage=$(stage_of "$target")
  zip=$dist/addrpeek-$version-win$bits.zip
  unzip -q -o "$zip" -d "$work/win$bits"
  same_tree "$stage" "$work/win$bits" "$zip"
  msiextract -C "$work/msi-win$bits" "$dist/addrpeek-$version-win$bits.msi" >/dev/null
  same_tree "$stage" "$(dirname "$(find "$work/msi-win$bits" -name addrpeek.exe)")" \
    "addrpeek-$version-win$bits.msi"
  [[ $(tr -s ' ' <"$work/win$bits/addrpeek.txt") == *'addrpeek - print the MAC address'* ]] ||
    fail "$zip's addrpeek.txt is not the manual page"
  read -r _ runtime_version < <(component "build/dist-$target" mingw-w64-crt)
  grep -q "^mingw-w64-crt $runtime_version (ZPL-2.1)$" "$work/win$bits/THIRD-PARTY-NOTICES" ||
    fail "the win$bits ZIP's THIRD-PARTY-NOTICES lacks the MinGW-w64 runtime's notice"
  # Of the runtime's copyright file, the paragraphs of the runtime's own files: the notices of the
  # code the program can hold, which are smaller than the program.
  (($(stat -c %s "$work/win$bits/THIRD-PARTY-NOTICES") < $(stat -c %s "$work/win$bits/addrpeek.exe"))) ||
    fail "the win$bits ZIP's THIRD-PARTY-NOTICES is larger than its program"
  describes "$dist/addrpeek-$version-win$bits.cdx.json" "$work/win$bits/addrpeek.exe" mingw-w64-crt \
    "$runtime_version"
done
# GCC's runtime exception asks for no notice of the start files and helpers it links.
for notices in "$work"/deb-*/usr/share/doc/addrpeek/copyright "$work"/anywhere-*/*/THIRD-PARTY-NOTICES \
  "$work"/win*/THIRD-PARTY-NOTICES; do
  if grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$notices"; then fail "$notices carries GCC's notice"; fi
done
# The winget and Scoop manifests that the release wrote and checked (tools/package_manifests.py),
# checked again here, and a copy with one fault, each refused for it: a field that a format
# requires, the schema line, an address of no file of the release, a hash or a code not the file's.
manifests_check() {  # release folder
  python3 tools/package_manifests.py check "$1" --url "$downloads" 2>"$work/manifests.log"
}
manifests_check "$dist" || fail "the manifests do not describe the release: $(cat "$work/manifests.log")"
winget=winget/Addrpeek.Addrpeek
while IFS='|' read -r file change fault; do
  rm -rf "$work/manifests" && mkdir "$work/manifests"
  cp -R "$dist"/*.msi "$dist"/*.zip "$dist/winget" "$dist/scoop" "$work/manifests/"
  sed -i "$change" "$work/manifests/$file"
  if manifests_check "$work/manifests" || ! grep -qF "$fault" "$work/manifests.log"; then
    fail "the manifests' check does not refuse '$change' in $file for '$fault': $(cat "$work/manifests.log")"
  fi
done <<EOF
$winget.locale.en-US.yaml|/^License:/d|lacks License
$winget.yaml|1s/^# //|does not start by naming its schema
$winget.installer.yaml|s/-win32\.msi/-win32.exe/|is not $downloads/<a file of the release>
$winget.installer.yaml|0,/InstallerSha256: '[0-9A-F]/s//InstallerSha256: 'G/|InstallerSha256 is not the SHA-256
$winget.installer.yaml|0,/UpgradeCode: '{[0-9A-F]/s//UpgradeCode: '{G/|are not those of
scoop/addrpeek.json|0,/"hash": "[0-9a-f]/s//"hash": "x/|hash is not the SHA-256
scoop/addrpeek.json|s/-\$version-win64/-$(next_version "$version")-win64/|autoupdate's address
EOF
say "the winget and Scoop manifests describe the release, and a fault in them is refused ($SECONDS s)"

say "packages install, work and remove cleanly, with their notices and bills of materials ($SECONDS s)"

# The release made again as a rebuilder would, from its provenance statement alone (.ci/rebuild,
# run from a clone of this checkout: the commit's files, checked against the source tarball, are
# built), unsigned, by an unprivileged user in a folder whose name has a space, with umask 077,
# another time zone and locale, and its scratch folders (TMPDIR) on tmpfs where this release's lie
# on the checkout's file system: every subject the same, signatures aside. It runs in a session of
# its own beside the newer release and the repositories' checks below, and is waited for after
# them.
again="$work/another place"
mkdir -p "$again/release"
find "$dist" -maxdepth 1 -type f -exec cp {} "$again/release/" \;
git clone -q "$PWD" "$again/checkout"
chmod 755 "$work"
chown -R nobody: "$again"
tmpfs=$(mktemp -d -p /dev/shm)
chown nobody: "$tmpfs"
[[ $(stat -f -c %T "$tmpfs") != "$(stat -f -c %T "${TMPDIR:-/tmp}")" ]] ||
  fail "the rebuild's scratch folders would lie on this release's file system"
# shellcheck disable=SC2016  # the inner shell expands its own $1 and $2
setsid setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$again" TMPDIR="$tmpfs" \
  TZ=Pacific/Kiritimati LANG=C.UTF-8 LC_ALL=C.UTF-8 bash -c 'umask 077 && cd "$1/checkout" &&
    .ci/rebuild "$1/release/addrpeek-$2.provenance.json" "$1/rebuilt"' - "$again" "$version" \
  >"$work/rebuild.log" 2>&1 &
rebuilding=$!

# A newer release, published where this one was: a copy of the sources with the version raised,
# for this machine's target alone.
newer=$work/newer
mkdir "$newer"
copy_sources "$newer"
newer_version=$(raise_version "$newer")
# Its time an hour after this one's, or now where that would be in the future (a release whose time
# was set to now), which the release refuses.
newer_epoch=$((epoch + 3600))
((newer_epoch <= $(date +%s))) || newer_epoch=$(date +%s)
(cd "$newer" && env "${release_environment[@]}" ADDRPEEK_RELEASE_TARGETS=x86_64 \
  SOURCE_DATE_EPOCH="$newer_epoch" .ci/release >"$work/newer.log" 2>&1) ||
  { cat "$work/newer.log" >&2; fail "the newer release failed"; }
# The same sources as a checkout made long before the release's time, every file older than it:
# the same bytes.
aged=$work/aged
mkdir "$aged"
tar -C "$newer" --exclude=./build -cf - . | tar -xf - -C "$aged"
find "$aged" -exec touch -h -d @946684800 {} +
(cd "$aged" && env "${release_environment[@]}" ADDRPEEK_RELEASE_TARGETS=x86_64 \
  SOURCE_DATE_EPOCH="$newer_epoch" .ci/release >"$work/aged.log" 2>&1) ||
  { cat "$work/aged.log" >&2; fail "the release of a checkout older than its time failed"; }
cmp "$newer/build/dist/SHA256SUMS" "$aged/build/dist/SHA256SUMS" ||
  fail "a checkout older than the release's time gives other bytes: $(diff "$newer/build/dist/SHA256SUMS" \
    "$aged/build/dist/SHA256SUMS")"
say "a checkout whose files are older than the release's time gives the same bytes"
# The same newer sources released for the Windows targets alone, signed: the MSIs that the Wine
# stage installs over this release's (tests/msi_test.sh), kept in build/dist-newer. Then made again
# with another time zone and umask and its scratch folders on tmpfs: the same bytes, the
# signatures included. (Without timestamps: the time-stamping server answers afresh each time.)
newer_windows=$PWD/build/dist-newer
windows_release() {  # folder, environment...
  # shellcheck disable=SC2016  # the inner shell expands its own $1
  (cd "$newer" && env "${release_environment[@]/#ADDRPEEK_TIMESTAMP_URL=*/ADDRPEEK_TIMESTAMP_URL=}" \
    ADDRPEEK_RELEASE_TARGETS='windows-x86 windows-x64' SOURCE_DATE_EPOCH="$newer_epoch" "${@:2}" \
    bash -c 'umask "${UMASK:-022}" && .ci/release "$1"' - "$1" >"$1.log" 2>&1) ||
    { cat "$1.log" >&2; fail "the newer release of the Windows targets alone failed"; }
}
windows_release "$newer_windows"
windows_release "$work/newer-windows-again" TZ=America/Caracas LANG=C.UTF-8 LC_ALL= UMASK=077 \
  TMPDIR="$tmpfs"
# What the second one varies reaches its builds.
grep -q "^release: building .*; TZ America/Caracas, LANG C.UTF-8, LC_ALL unset)" \
  "$work/newer-windows-again.log" || fail "the second release of the Windows targets alone was not made" \
  "in another time zone and language: $(head -n 1 "$work/newer-windows-again.log")"
[[ $(cut -d ' ' -f 3 "$newer_windows/SHA256SUMS" | sort) == "$(listed "addrpeek-$newer_version.tar.gz" \
  "addrpeek-$newer_version.provenance.json" "addrpeek-$newer_version"-win{32,64}.{zip,msi,cdx.json})" ]] ||
  fail "the release of the Windows targets alone holds $(cat "$newer_windows/SHA256SUMS")"
cmp "$newer_windows/SHA256SUMS" "$work/newer-windows-again/SHA256SUMS" ||
  fail "two releases of the Windows targets alone differ: $(diff "$newer_windows/SHA256SUMS" \
    "$work/newer-windows-again/SHA256SUMS")"
# A package of the same version one README line apart: the same product, its own package code,
# since Windows Installer takes two packages of one code for the same. (The same sources give the
# same code: the two releases above are the same bytes.)
variant=$work/variant
mkdir "$variant"
tar -C "$newer" --exclude=./build -cf - . | tar -xf - -C "$variant"
echo "One line more." >>"$variant/README.md"
(cd "$variant" && env "${release_environment[@]/#ADDRPEEK_TIMESTAMP_URL=*/ADDRPEEK_TIMESTAMP_URL=}" \
  ADDRPEEK_RELEASE_TARGETS=windows-x64 SOURCE_DATE_EPOCH="$newer_epoch" .ci/release >"$work/variant.log" 2>&1) ||
  { cat "$work/variant.log" >&2; fail "the release of the sources one README line apart failed"; }
package_code() { msiinfo suminfo "$1" | sed -n 's/^Revision number (UUID): //p'; }
product_code() { msi_property "$1" ProductCode; }
msi=addrpeek-$newer_version-win64.msi
[[ -n $(product_code "$newer_windows/$msi") &&
  $(product_code "$newer_windows/$msi") == "$(product_code "$variant/build/dist/$msi")" ]] ||
  fail "a README line changes the product code: $(product_code "$newer_windows/$msi")," \
    "$(product_code "$variant/build/dist/$msi")"
[[ -n $(package_code "$newer_windows/$msi") &&
  $(package_code "$newer_windows/$msi") != "$(package_code "$variant/build/dist/$msi")" ]] ||
  fail "two packages one README line apart share the package code $(package_code "$newer_windows/$msi")"
say "two Windows Installer packages of one version that differ have their own package codes"
# Each package's Apps & Features links go to the download address the release was given, for the
# package and its updates; and each custom action's options are ones its kind takes (ICE68): not
# to impersonate (2048) only with deferred (1024).
for msi in "$dist"/*.msi; do
  for property in ARPURLINFOABOUT ARPURLUPDATEINFO; do
    link=$(msi_property "$msi" "$property")
    [[ $link == "${downloads%/}/" ]] || fail "${msi##*/} gives $property '$link', not ${downloads%/}/"
  done
  refused=$(msiinfo export "$msi" CustomAction | tr -d '\r' |
    awk -F '\t' 'NR > 3 && int($2 / 2048) % 2 && !(int($2 / 1024) % 2) { print $1, $2 }')
  [[ -z $refused ]] || fail "${msi##*/} has custom actions that ICE68 refuses: $refused"
done
# Publishing killed at any moment and run again (the publisher's tool: on this machine alone).
tests/publish_test.sh "$dist" "$newer/build/dist" "$keys/release.asc"
# On this machine's clients (Debian 12's), and on those of each root that ADDRPEEK_DEBIAN13_ROOT
# and ADDRPEEK_DEBIAN14_ROOT name (.ci/client_root.sh).
client_roots=("")
for clients in "${ADDRPEEK_DEBIAN13_ROOT:-}" "${ADDRPEEK_DEBIAN14_ROOT:-}"; do
  [[ -z $clients ]] || client_roots+=("$clients")
done
for clients in "${client_roots[@]}"; do
  [[ -z $clients ]] || say "the repositories and the key's life again, on the clients of $clients"
  ADDRPEEK_CLIENT_ROOT=$clients tests/repositories_test.sh "$dist" "$newer/build/dist" "$keys/release.asc" \
    "$work/published" "$attacker_fpr" "$keys/carrier.asc"
  ADDRPEEK_CLIENT_ROOT=$clients tests/key_life_test.sh
done

wait "$rebuilding" || { cat "$work/rebuild.log" >&2; fail "the rebuild failed"; }
rebuilding=""
rebuilt=$again/rebuilt/addrpeek-$version/build/dist
# The rebuild's time zone and language reach its builds.
grep -q "^release: building .*; TZ Pacific/Kiritimati, LANG C.UTF-8, LC_ALL C.UTF-8)" "$work/rebuild.log" ||
  fail "the rebuild was not made in another time zone and language: $(cat "$work/rebuild.log")"
# Its statement records the same build; only its subjects, unsigned, differ.
python3 tests/release_checks.py same-build "$dist/addrpeek-$version.provenance.json" \
  "$rebuilt/addrpeek-$version.provenance.json" ||
  fail "the rebuild's provenance statement records another build"
tail -n 1 "$work/rebuild.log"
# A program changed by one byte, and a machine whose compiler is another version, are refused.
cp -R "$rebuilt" "$work/changed"
python3 tests/release_checks.py change-program "$work/changed/addrpeek-$version-linux-x86_64.tar.gz"
if .ci/rebuild --compare "$dist/addrpeek-$version.provenance.json" "$work/changed" >"$work/changed.log" 2>&1 ||
  [[ $(cat "$work/changed.log") != *"differ from the statement: addrpeek-$version-linux-x86_64.tar.gz"* ]]; then
  cat "$work/changed.log" >&2
  fail "the rebuild does not refuse a program changed by one byte"
fi
python3 tests/release_checks.py older-compiler "$dist/addrpeek-$version.provenance.json" \
  >"$work/old-compiler.provenance.json"
if .ci/rebuild "$work/old-compiler.provenance.json" "$work/never" >"$work/old-compiler.log" 2>&1 ||
  [[ $(cat "$work/old-compiler.log") != *"g++-12:amd64 12.1.0-1 "* ]]; then
  cat "$work/old-compiler.log" >&2
  fail "the rebuild does not refuse a toolchain of other versions, naming the package"
fi
# A release whose source tarball is not the commit's files, with a statement to match, is refused
# before anything is built.
mkdir "$work/false"
cp "$dist/addrpeek-$version.tar.gz" "$work/false/"
gzip -dc "$dist/addrpeek-$version.tar.gz" >"$work/false.tar"
echo 'echo planted' >"$work/planted.sh"
tar -rf "$work/false.tar" --transform "s|^.*planted.sh|addrpeek-$version/.ci/planted.sh|" -C "$work" planted.sh
gzip -9n <"$work/false.tar" >"$work/false/addrpeek-$version.tar.gz"
sed "s/$(sha256sum <"$dist/addrpeek-$version.tar.gz" | cut -d ' ' -f 1)/$(sha256sum \
  <"$work/false/addrpeek-$version.tar.gz" | cut -d ' ' -f 1)/g" "$dist/addrpeek-$version.provenance.json" \
  >"$work/false/addrpeek-$version.provenance.json"
if .ci/rebuild "$work/false/addrpeek-$version.provenance.json" "$work/false-rebuild" >"$work/false.log" 2>&1 ||
  [[ $(cat "$work/false.log") != *"does not hold exactly the files of commit"* ]]; then
  cat "$work/false.log" >&2
  fail "the rebuild does not refuse a source tarball that is not the commit's files"
fi
say "a rebuilder's release from the commit gives every subject of the statement, and one changed" \
  "byte, compiler or source file is refused ($SECONDS s)"
