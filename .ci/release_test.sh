#!/usr/bin/env bash
# Makes a signed release with .ci/release, with keys, certificates and a time-stamping authority
# made here for the purpose, and checks it as a user, a distribution and an attacker would:
#   - keys and certificates that are expired, revoked, not valid yet or not the project's, and a
#     release's time in the future, are refused before anything is built;
#   - every artifact is there and in SHA256SUMS, every signature verifies (gpgv, rpm -K,
#     osslsigncode) and fails on a changed file; a timestamped program verifies past its
#     certificate's end, an untimestamped one does not;
#   - rpmlint and lintian are silent; each RPM installs into a scratch root and removes without a
#     trace; each program prints the sample's address and is hardened; each package carries the
#     notices, and each bill of materials is valid CycloneDX naming what the program links;
#   - apt, dnf and zypper install and upgrade from the repositories as the README says, and refuse
#     what the release key did not sign (.ci/repositories_test.sh);
#   - the source tarball holds exactly the files git tracks;
#   - the release made again by an unprivileged user, from its source tarball unpacked elsewhere,
#     with another umask, time zone and locale, gives the same bytes: all of them, but for the
#     programs' Authenticode timestamps, which differ by nature and are compared with the
#     signatures removed.
# The Windows programs it signs stay in build/dist-windows-*/, where CI's Wine suites take them.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
export LC_ALL=C
work=$(mktemp -d)
trap 'stop_gpg_agents; [[ -z ${tsa:-} ]] || kill "$tsa"; rm -rf "$work"' EXIT

# Keys of this test's own, thrown away with it: OpenPGP keys made at chosen times (the release
# key on 2020-01-01, before any release) and exported one by one, and certificates.
keys=$work/keys
mkdir -m 755 "$keys"
private_gpg_home "$work/gnupg"
export GNUPGHOME=$work/gnupg
new_key() {  # name, faked creation time ("" for now), algorithm, expiry[, user id's word]
  local created=() fpr
  [[ -z $2 ]] || created=(--faked-system-time "$2!")
  fpr=$(gpg --batch --yes --passphrase '' --status-fd 1 "${created[@]}" --quick-gen-key \
    "addrpeek release test ${5:-$1} <release-test@addrpeek.invalid>" "$3" sign "$4" 2>/dev/null |
    awk '$2 == "KEY_CREATED" { print $4 }')
  [[ $1 != revoked ]] || sed 's/^:-----BEGIN/-----BEGIN/' "$GNUPGHOME/openpgp-revocs.d/$fpr.rev" |
    gpg --batch --quiet --import 2>/dev/null
  gpg --batch --armor --export-secret-keys "$fpr" >"$keys/$1.asc"
  echo "$fpr"
}
epoch=$(cmake -P cmake/release_time.cmake 2>&1)
fpr=$(new_key release 1577836800 rsa3072 never)
new_key expired 1577836800 ed25519 1y >/dev/null
new_key expired-now $((epoch - 86400)) ed25519 seconds=90000 >/dev/null
new_key revoked 1577836800 ed25519 never >/dev/null
new_key new "" ed25519 never >/dev/null
certificate() {  # name, time the certificate is made (for faketime), days valid
  faketime -f "$2" openssl req -x509 -newkey rsa:3072 -nodes -days "$3" -subj "/CN=addrpeek $1" \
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
refused "is revoked" ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/revoked.asc"
refused "after the release's time" ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/new.asc"
refused "not the project's release key" ADDRPEEK_SIGNING_KEY="$keys/release.asc"
refused "is in the future" SOURCE_DATE_EPOCH=$(($(date +%s) + 86400))
refused "certificate expired on" ADDRPEEK_CODESIGN_KEY="$keys/codesign-expired.p12"
refused "certificate is not valid before" ADDRPEEK_CODESIGN_KEY="$keys/codesign-new.p12"
[[ ! -e $work/refused ]] || fail "a refused release left $work/refused"
say "expired, revoked, new and foreign keys, certificates out of date and a future time are refused"

# A time-stamping authority on 127.0.0.1: openssl ts behind a few lines of HTTP.
openssl req -x509 -newkey rsa:3072 -nodes -days 3650 -subj '/CN=addrpeek test TSA' \
  -addext 'extendedKeyUsage=critical,timeStamping' -keyout "$keys/tsa.key" -out "$keys/tsa.crt" 2>/dev/null
python3 .ci/tsa.py "$keys/tsa.crt" "$keys/tsa.key" >"$work/tsa.port" &
tsa=$!
for _ in {1..50}; do [[ -s $work/tsa.port ]] && break; sleep 0.1; done

dist=$PWD/build/dist
release_environment=(ADDRPEEK_TEST_KEYS=1 ADDRPEEK_SIGNING_KEY="$keys/release.asc"
  ADDRPEEK_CODESIGN_KEY="$keys/codesign.p12" ADDRPEEK_REPOSITORY_URL="file://$work/published"
  ADDRPEEK_TIMESTAMP_URL="http://127.0.0.1:$(cat "$work/tsa.port")")
env "${release_environment[@]}" .ci/release "$dist" >"$work/release.log" 2>&1 ||
  { cat "$work/release.log" >&2; fail "the release failed"; }
say "released ($SECONDS s)"

build_facts build/dist-x86_64
version=$ADDRPEEK_VERSION
# Every artifact, by name, and nothing else; each package and bill of materials in SHA256SUMS.
summed=("addrpeek-$version.tar.gz")
for bits in 32 64; do summed+=("addrpeek-$version-win$bits.zip" "addrpeek-$version-win$bits.cdx.json"); done
for target in "${linux_targets[@]}"; do
  build_facts "build/dist-$target"
  summed+=("addrpeek_${version}_$ADDRPEEK_DEB_ARCHITECTURE.deb"
    "addrpeek-$version-1.$ADDRPEEK_RPM_ARCHITECTURE.rpm" "addrpeek-$version-linux-$target.tar.gz"
    "addrpeek-$version-linux-$target.cdx.json")
done
listed() { printf '%s\n' "$@" | sort; }
held=$(find "$dist" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
[[ $held == "$(listed SHA256SUMS SHA256SUMS.asc addrpeek-release-key.asc repo "${summed[@]}")" ]] ||
  fail "the release holds $held"
[[ $(cut -d ' ' -f 3 "$dist/SHA256SUMS" | sort) == "$(listed "${summed[@]}")" ]] ||
  fail "SHA256SUMS does not list exactly the packages and bills of materials"

# A user checks a download as the README says: the key by its fingerprint, the signature by that
# key, then the sums. An attacker who swaps key, SHA256SUMS and signature for his own, with the
# same user id, is refused by the same commands.
readme_check() {  # release folder: the README's commands, with the release key's fingerprint
  (
    cd "$1"
    export GNUPGHOME=$work/user-gnupg
    rm -rf "$GNUPGHOME" && install -d -m 700 "$GNUPGHOME"
    gpg --batch --quiet --import addrpeek-release-key.asc 2>/dev/null
    gpg --batch --armor --export "$fpr" >"$work/checked-key.asc" 2>/dev/null && [[ -s $work/checked-key.asc ]] &&
      gpg --batch --status-fd 1 --verify SHA256SUMS.asc SHA256SUMS 2>/dev/null | grep -q "^\[GNUPG:\] VALIDSIG .* $fpr$" &&
      sha256sum --quiet -c SHA256SUMS
  )
}
gpg_homes+=("$work/user-gnupg")
readme_check "$dist" || fail "the README's check refuses the release"
attacker=$work/attacker
cp -R "$dist" "$attacker"
echo "0000  addrpeek-$version-win32.zip" >>"$attacker/SHA256SUMS"
attacker_fpr=$(new_key attacker "" rsa3072 never release)
gpg --batch --armor --export "$attacker_fpr" >"$attacker/addrpeek-release-key.asc"
gpg --batch --yes --local-user "$attacker_fpr" --armor --detach-sign -o "$attacker/SHA256SUMS.asc" \
  "$attacker/SHA256SUMS"
! readme_check "$attacker" 2>/dev/null || fail "the README's check takes an attacker's key"
cp "$dist/addrpeek-release-key.asc" "$attacker/"  # the genuine key, the attacker's signature
! readme_check "$attacker" 2>/dev/null || fail "the README's check takes an attacker's signature"

# Each signature as its verifier checks it, and refused on a changed copy.
gpg --batch --export "$fpr" >"$keys/keyring.gpg"
gpgv --keyring "$keys/keyring.gpg" "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" 2>/dev/null ||
  fail "gpgv refuses SHA256SUMS.asc"
flip_byte() {  # file, offset: the byte there with every bit inverted
  printf '%b' "$(printf '\\%03o' $((0xFF ^ $(od -An -tu1 -j "$2" -N1 "$1"))))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
cp "$dist/SHA256SUMS" "$work/SHA256SUMS"
flip_byte "$work/SHA256SUMS" 0
! gpgv --keyring "$keys/keyring.gpg" "$dist/SHA256SUMS.asc" "$work/SHA256SUMS" 2>/dev/null ||
  fail "gpgv accepts a changed SHA256SUMS"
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
! rpm --dbpath "$rpmdb" -K "$work/changed.rpm" >/dev/null 2>&1 || fail "rpm -K accepts a changed RPM"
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
  ! verify_exe "$work/changed.exe" "$(date +%s)" || fail "osslsigncode accepts a changed program"
  cmp -s "$exe" "build/dist-windows-x$((bits == 64 ? 64 : 86))/addrpeek.exe" ||
    fail "build/dist-windows-* does not hold the program of the win$bits ZIP"
done
osslsigncode remove-signature -in "$exe" -out "$work/bare.exe" >/dev/null
osslsigncode sign -pkcs12 "$keys/codesign.p12" -pass '' -h sha256 -in "$work/bare.exe" \
  -out "$work/untimestamped.exe" >/dev/null
! verify_exe "$work/untimestamped.exe" "$past_certificate" ||
  fail "an untimestamped program verifies past its certificate's end"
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
  python3 -c 'import json, sys
print(*next((c["package"], c["version"]) for c in json.load(open(sys.argv[1])) if c["name"] == sys.argv[2]))' \
    "$1/linked/components.json" "$2"
}
# A bill of materials names the program by its hash, and each component at its version, at the
# release's time. Every one is valid CycloneDX by the format's own validator (.ci/sbom, pinned).
npm ci --prefix .ci/sbom --no-audit --no-fund --silent
node .ci/sbom/validate.mjs "$dist"/*.cdx.json >/dev/null || fail "an SBOM is not valid CycloneDX"
describes() {  # bill of materials, program, component name, version
  python3 - "$@" "$epoch" <<'PYTHON' || fail "$1 does not describe $2"
import hashlib, json, sys, time
bom, program, name, version, epoch = sys.argv[1:]
data = json.load(open(bom))
program_data = data["metadata"]["component"]
assert program_data["hashes"] == [{"alg": "SHA-256",
                                   "content": hashlib.sha256(open(program, "rb").read()).hexdigest()}]
assert data["metadata"]["timestamp"] == time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(int(epoch)))
assert [c["version"] for c in data["components"] if c["name"] == name] == [version]
# GCC's start files are listed, though their licence asks for no notice.
assert "libgcc" in [c["name"] for c in data["components"]]
# NTIA's minimum elements: who supplies each component, who wrote the bill, with which tool.
assert program_data["supplier"]["name"] and data["metadata"]["authors"][0]["name"]
assert all(c["supplier"]["name"] for c in data["components"])
assert data["metadata"]["tools"]["components"][0]["name"]
PYTHON
}

for target in "${linux_targets[@]}"; do
  build_facts "build/dist-$target"
  read -r musl musl_version < <(component "build/dist-$target" musl)
  rpm=$dist/addrpeek-$version-1.$ADDRPEEK_RPM_ARCHITECTURE.rpm
  scratch=$work/rpm-root-$target
  # (Debian's rpm says on every install that its own packages come through alien.)
  rpm --root "$scratch" --initdb 2>/dev/null
  rpm --root "$scratch" --import "$dist/addrpeek-release-key.asc"
  rpm --root "$scratch" -i --ignorearch "$rpm" 2>"$work/rpm.log" ||
    { cat "$work/rpm.log" >&2; fail "$rpm does not install"; }
  licences=(/usr/share/licenses/addrpeek/LICENSE /usr/share/licenses/addrpeek/THIRD-PARTY-NOTICES)
  [[ $(rpm --root "$scratch" -ql addrpeek) == "$(listed /usr/bin/addrpeek /usr/share/doc/addrpeek \
    /usr/share/doc/addrpeek/README.md /usr/share/licenses/addrpeek "${licences[@]}" \
    /usr/share/man/man1/addrpeek.1.gz)" ]] || fail "$rpm installs $(rpm --root "$scratch" -ql addrpeek)"
  [[ $(rpm --root "$scratch" -qL addrpeek) == "$(listed "${licences[@]}")" ]] ||
    fail "$rpm does not mark LICENSE and THIRD-PARTY-NOTICES as its licence"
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
  [[ -e $work/deb-$target/usr/share/man/man1/addrpeek.1.gz ]] || fail "no manual page in $deb"
  shows_version "$version" "${ADDRPEEK_EMULATOR[@]}" "$work/deb-$target/usr/bin/addrpeek"
  grep -q "^Comment: The linker put code of musl $musl_version (from the Debian package ${musl%%:*})" \
    "$work/deb-$target/usr/share/doc/addrpeek/copyright" || fail "$deb's copyright does not name musl"

  top=addrpeek-$version-linux-$target
  mkdir "$work/anywhere-$target"
  tar -xzf "$dist/$top.tar.gz" -C "$work/anywhere-$target"
  [[ $(cd "$work/anywhere-$target" && find . | sort | tr '\n' ' ') == ". ./$top ./$top/LICENSE ./$top/README.md ./$top/THIRD-PARTY-NOTICES ./$top/addrpeek ./$top/addrpeek.1 " ]] ||
    fail "$top.tar.gz holds $(tar -tzf "$dist/$top.tar.gz" | tr '\n' ' ')"
  grep -q "^musl $musl_version (MIT)$" "$work/anywhere-$target/$top/THIRD-PARTY-NOTICES" ||
    fail "$top.tar.gz's THIRD-PARTY-NOTICES lacks musl's notice"
  runs "$work/anywhere-$target/$top/addrpeek"
  cmp -s "$work/anywhere-$target/$top/addrpeek" "$work/deb-$target/usr/bin/addrpeek" ||
    fail "the programs of $top.tar.gz and $deb differ"
  describes "$dist/$top.cdx.json" "$work/anywhere-$target/$top/addrpeek" musl "$musl_version"
done
for bits in 32 64; do
  zip=$dist/addrpeek-$version-win$bits.zip
  [[ $(unzip -Z1 "$zip" | tr '\n' ' ') == "LICENSE README.md THIRD-PARTY-NOTICES addrpeek.exe addrpeek.txt " ]] ||
    fail "$zip holds $(unzip -Z1 "$zip" | tr '\n' ' ')"
  [[ $(unzip -p "$zip" addrpeek.txt | tr -s ' ') == *'addrpeek - print the MAC address'* ]] ||
    fail "$zip's addrpeek.txt is not the manual page"
  unzip -q -o "$zip" THIRD-PARTY-NOTICES -d "$work/win$bits"
  read -r _ runtime_version < <(component "build/dist-windows-x$((bits == 64 ? 64 : 86))" mingw-w64-crt)
  grep -q "^mingw-w64-crt $runtime_version (ZPL-2.1)$" "$work/win$bits/THIRD-PARTY-NOTICES" ||
    fail "the win$bits ZIP's THIRD-PARTY-NOTICES lacks the MinGW-w64 runtime's notice"
  describes "$dist/addrpeek-$version-win$bits.cdx.json" "$work/win$bits/addrpeek.exe" mingw-w64-crt \
    "$runtime_version"
done
# GCC's runtime exception asks for no notice of the start files and helpers it links.
for notices in "$work"/deb-*/usr/share/doc/addrpeek/copyright "$work"/anywhere-*/*/THIRD-PARTY-NOTICES \
  "$work"/win*/THIRD-PARTY-NOTICES; do
  if grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$notices"; then fail "$notices carries GCC's notice"; fi
done
DESTDIR=$work/prefix cmake --install build/dist-x86_64 --prefix /opt/addrpeek >/dev/null
[[ $(cd "$work/prefix/opt/addrpeek" && find . -type f | sort) == "$(printf './%s\n' "${installed_files[@]}" | sort)" ]] ||
  fail "cmake --install installs $(cd "$work/prefix" && find . -type f)"
say "packages install, work and remove cleanly, with their notices and bills of materials ($SECONDS s)"

# A newer release, published where this one was: a copy of the sources with the version raised,
# for this machine's target alone.
newer=$work/newer
mkdir "$newer"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$newer"
sed -i 's/^\(project(addrpeek VERSION [0-9.]*\)\.[0-9]*/\1.9/' "$newer/CMakeLists.txt"
(cd "$newer" && env "${release_environment[@]}" ADDRPEEK_RELEASE_TARGETS=x86_64 \
  SOURCE_DATE_EPOCH=$((epoch + 3600)) .ci/release >"$work/newer.log" 2>&1) ||
  { cat "$work/newer.log" >&2; fail "the newer release failed"; }
.ci/repositories_test.sh "$dist" "$newer/build/dist" "$fpr" "$work/published"

# The same release made by an unprivileged user, from the release's source tarball unpacked in
# a folder whose name has a space (no git checkout), with umask 077 and another time zone and
# locale, with the same keys. Its own source tarball, made from those files, is among the bytes
# compared.
elsewhere="$work/another place/addrpeek-$version"
mkdir -p "$work/another place"
[[ $(tar -tzf "$dist/addrpeek-$version.tar.gz" | grep -v "/$" | sort) == "$(git ls-files | sed "s|^|addrpeek-$version/|" | sort)" ]] ||
  fail "addrpeek-$version.tar.gz does not hold exactly the files git tracks"
tar -xzf "$dist/addrpeek-$version.tar.gz" -C "$work/another place"
chmod 755 "$work" && chmod 644 "$keys"/*
chown -R nobody: "$work/another place"
# shellcheck disable=SC2016  # the inner shell expands its own $1
setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/another place" \
  TZ=Pacific/Kiritimati LANG=C.UTF-8 LC_ALL=C.UTF-8 "${release_environment[@]}" \
  bash -c 'umask 077 && cd "$1" && .ci/release' - "$elsewhere" >"$work/elsewhere.log" 2>&1 ||
  { cat "$work/elsewhere.log" >&2; fail "the release by another user failed"; }
python3 - "$dist" "$elsewhere/build/dist" <<'PYTHON' || fail "two releases of the same sources differ"
import hashlib, json, os, subprocess, sys, tempfile, zipfile
a, b = sys.argv[1:]
def files(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)
def data(root, name):
    return open(os.path.join(root, name), "rb").read()
def unsigned(exe):  # a program without its Authenticode signature
    with tempfile.TemporaryDirectory() as scratch:
        open(os.path.join(scratch, "in"), "wb").write(exe)
        subprocess.run(["osslsigncode", "remove-signature", "-in", os.path.join(scratch, "in"),
                        "-out", os.path.join(scratch, "out")], check=True, capture_output=True)
        return open(os.path.join(scratch, "out"), "rb").read()
def zip_entries(root, name):
    with zipfile.ZipFile(os.path.join(root, name)) as z:
        return [(i.filename, i.date_time, i.external_attr, i.create_system, i.extra,
                 unsigned(z.read(i)) if i.filename.endswith(".exe") else z.read(i))
                for i in z.infolist()]
def without_program_hash(root, name):  # a bill of materials less what follows from the hash
    bom = json.loads(data(root, name))
    del bom["metadata"]["component"]["hashes"], bom["serialNumber"]
    return bom
assert files(a) == files(b), (files(a), files(b))
timestamped = [n for n in files(a) if n.endswith(".zip") and data(a, n) != data(b, n)]
for name in files(a):
    if data(a, name) == data(b, name) or name in timestamped or name == "SHA256SUMS.asc":
        continue
    if name.endswith(".cdx.json") and name.replace(".cdx.json", ".zip") in timestamped:
        assert without_program_hash(a, name) == without_program_hash(b, name), name
    elif name == "SHA256SUMS":
        left_out = set(timestamped) | {t[:-len(".zip")] + ".cdx.json" for t in timestamped}
        kept = [[l for l in data(r, name).splitlines() if l.split()[1].decode() not in left_out]
                for r in (a, b)]
        assert kept[0] == kept[1], name
    else:
        raise AssertionError(name + " differs")
for name in timestamped:
    assert zip_entries(a, name) == zip_entries(b, name), name
same = sum(data(a, name) == data(b, name) for name in files(a))
print(f"{same} of {len(files(a))} files are the same bytes; the others differ only through the "
      "programs' Authenticode timestamps, and are the same with the signatures removed")
PYTHON
gpgv --keyring "$keys/keyring.gpg" "$elsewhere/build/dist/SHA256SUMS.asc" "$elsewhere/build/dist/SHA256SUMS" 2>/dev/null ||
  fail "gpgv refuses the second release's SHA256SUMS.asc"
say "a release by another user elsewhere gives the same bytes: the release is reproducible ($SECONDS s)"
