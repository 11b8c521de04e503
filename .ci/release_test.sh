#!/usr/bin/env bash
# Makes a signed release with .ci/release, with keys made here for the purpose, and checks it as a
# user and a distribution would: every artifact is there under its name and in SHA256SUMS; every
# signature verifies (gpgv, rpm -K, osslsigncode) and a changed file fails it; rpmlint and lintian
# are silent (but for the project's own filters and overrides); each RPM installs into a scratch
# root and removes without a trace, each tarball unpacks anywhere, and the program in it prints the
# sample's address (under qemu-user for the other processors) and is hardened; `cmake --install`
# puts exactly four files in a prefix; dnf, zypper and apt install from the release's repositories
# (.ci/repositories_test.sh). Then the release is made again from a copy of the sources in another
# folder, with another umask, time zone and locale, and must give the same bytes, signatures
# included.
#
# The Windows programs it signs stay in build/dist-windows-*/, where CI's Wine suites take them.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/package_checks.sh
export LC_ALL=C
root=$PWD
fail() { echo "release_test: $*" >&2; exit 1; }
say() { echo "release_test: $* ($SECONDS s)"; }
sample=$root/examples/sample.bin
address=00:1A:2B:3C:4D:5E

work=$(mktemp -d)
cleanup() {
  [[ ! -d $work/gnupg ]] || gpgconf --homedir "$work/gnupg" --kill all 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Keys of this test's own, thrown away with it: an OpenPGP key made at a time before any release
# (a signature may not be older than its key), and a self-signed code-signing certificate.
keys=$work/keys
mkdir -m 700 "$keys" "$work/gnupg"
key_time=1577836800  # 2020-01-01
gpg --homedir "$work/gnupg" --batch --quiet --passphrase '' --faked-system-time "$key_time!" \
  --quick-gen-key 'addrpeek release test <release-test@addrpeek.invalid>' rsa3072 sign never \
  2>/dev/null
gpg --homedir "$work/gnupg" --batch --armor --export-secret-keys >"$keys/signing.asc"
gpg --homedir "$work/gnupg" --batch --export >"$keys/keyring.gpg"
openssl req -x509 -newkey rsa:3072 -nodes -days 3650 -subj '/CN=addrpeek release test' \
  -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
  -keyout "$keys/codesign.key" -out "$keys/codesign.crt" 2>/dev/null
openssl pkcs12 -export -passout pass: -inkey "$keys/codesign.key" -in "$keys/codesign.crt" \
  -out "$keys/codesign.p12"

# Changes FILE at OFFSET: the byte there with every bit inverted, whatever it was.
flip_byte() {  # file, offset
  python3 - "$1" "$2" <<'PYTHON'
import sys
path, at = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
data[at] ^= 0xFF
open(path, "wb").write(data)
PYTHON
}

dist=$root/build/dist
export ADDRPEEK_SIGNING_KEY=$keys/signing.asc ADDRPEEK_CODESIGN_KEY=$keys/codesign.p12
export ADDRPEEK_REPOSITORY_URL=file://$dist/repo
.ci/release "$dist" >"$work/release.log" 2>&1 ||
  { cat "$work/release.log" >&2; fail "release failed"; }
last=$(tail -n 1 "$work/release.log")
[[ $last == *"signed with OpenPGP key"*"both addrpeek.exe signed"* ]] ||
  fail "the release does not say that it is signed: $last"

targets=(x86_64 i686 aarch64 armhf)
facts() {  # Linux target
  build_facts "build/dist-$1"
}
facts x86_64
version=$ADDRPEEK_VERSION

# Every artifact, by name, and nothing else; each package and bill of materials in SHA256SUMS.
expected=(SHA256SUMS SHA256SUMS.asc addrpeek-release-key.asc repo)
summed=()
for bits in 32 64; do
  summed+=("addrpeek-$version-win$bits.zip" "addrpeek-$version-win$bits.cdx.json")
done
for target in "${targets[@]}"; do
  facts "$target"
  summed+=("addrpeek_${version}_$ADDRPEEK_DEB_ARCHITECTURE.deb"
    "addrpeek-$version-1.$ADDRPEEK_RPM_ARCHITECTURE.rpm" "addrpeek-$version-linux-$target.tar.gz"
    "addrpeek-$version-linux-$target.cdx.json")
done
expected+=("${summed[@]}")
[[ $(ls "$dist" | sort) == "$(printf '%s\n' "${expected[@]}" | sort)" ]] ||
  fail "the release holds $(ls "$dist" | tr '\n' ' '), not ${expected[*]}"
[[ $(cut -d ' ' -f 3 "$dist/SHA256SUMS" | sort) == "$(printf '%s\n' "${summed[@]}" | sort)" ]] ||
  fail "SHA256SUMS does not list exactly the packages and bills of materials: $(cat "$dist/SHA256SUMS")"

# Signatures. A download is checked as the README says: the key imported, SHA256SUMS.asc
# verified, then the sums.
(
  export GNUPGHOME=$work/user-gnupg
  mkdir -m 700 "$GNUPGHOME"
  cd "$dist"
  gpg --batch --quiet --import addrpeek-release-key.asc 2>/dev/null
  gpg --batch --quiet --verify SHA256SUMS.asc SHA256SUMS 2>/dev/null || fail "gpg --verify refuses SHA256SUMS.asc"
  sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not match the files"
  gpgconf --kill all
)
gpgv --keyring "$keys/keyring.gpg" "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" 2>/dev/null ||
  fail "gpgv refuses SHA256SUMS.asc"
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
for bits in 32 64; do
  zip=$dist/addrpeek-$version-win$bits.zip
  unzip -q -o "$zip" addrpeek.exe -d "$work/win$bits"
  exe=$work/win$bits/addrpeek.exe
  osslsigncode verify -CAfile "$keys/codesign.crt" -in "$exe" >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log" >&2; fail "osslsigncode refuses the program in $zip"; }
  # A changed byte of code (past the headers) breaks the signature.
  cp "$exe" "$work/changed.exe"
  flip_byte "$work/changed.exe" 1100
  ! osslsigncode verify -CAfile "$keys/codesign.crt" -in "$work/changed.exe" >/dev/null 2>&1 ||
    fail "osslsigncode accepts a changed program from $zip"
  arch=x64
  ((bits == 64)) || arch=x86
  cmp -s "$exe" "build/dist-windows-$arch/addrpeek.exe" ||
    fail "build/dist-windows-$arch/addrpeek.exe is not the program in $zip"
done
say "SHA256SUMS, every RPM and both Windows programs are signed; changed copies are refused"

# Distributions' own checks.
# rpmlint checks each signature against the keys of rpm's database, which ~/.rpmmacros names.
mkdir "$work/home"
echo "%_dbpath $rpmdb" >"$work/home/.rpmmacros"
rpmlint_report=$(HOME=$work/home rpmlint -c packaging/rpm/rpmlint.toml -r packaging/rpm/addrpeek.rpmlintrc \
  "$dist"/*.rpm 2>&1) || fail "rpmlint: $rpmlint_report"
[[ $rpmlint_report == *" 0 errors, 0 warnings, 0 badness"* ]] || fail "rpmlint: $rpmlint_report"
lintian_silent "$dist"/*.deb || fail "lintian is not silent"
say "rpmlint and lintian are silent on every package"

# Each program as a user gets it, run on the sample.
runs() {  # program, where it came from (the target's facts loaded)
  local got
  got=$("${ADDRPEEK_EMULATOR[@]}" "$1" "$sample" 16) || fail "$2: the program failed"
  [[ $got == "$address" ]] || fail "$2: the program printed '$got', not $address"
  static_on_musl "$1" || fail "$2: the program is not static on musl"
  tests/hardening_test.sh "$1" >/dev/null || fail "$2: the program is not hardened"
}
# What each program links, as the build machine holds it: the musl (Linux) or MinGW-w64 runtime
# (Windows) package that the build took its files from, and that package's version.
linked_package() {  # file the linker took
  dpkg -S "$1" | head -n 1 | cut -d ' ' -f 1 | sed 's/[,:]$//'
}
package_version() {  # package[:architecture]
  dpkg-query -W -f '${Version}' "$1"
}

# Every bill of materials is valid CycloneDX, by the format's own validator (.ci/sbom, pinned).
npm ci --prefix .ci/sbom --no-audit --no-fund --silent
node .ci/sbom/validate.mjs "$dist"/*.cdx.json >/dev/null || fail "an SBOM is not valid CycloneDX"
# A bill of materials names the program by its hash and each component at the version installed,
# at the release's time.
sbom_checks() {  # bill of materials, program, package the runtime came from, its name in the bill
  python3 - "$@" "$ADDRPEEK_RELEASE_EPOCH" <<'PYTHON' || fail "$1 does not describe $2"
import hashlib, json, subprocess, sys, time
bom, program, package, name, epoch = sys.argv[1:]
data = json.load(open(bom))
digest = hashlib.sha256(open(program, "rb").read()).hexdigest()
assert data["metadata"]["component"]["hashes"] == [{"alg": "SHA-256", "content": digest}], "hash"
assert data["metadata"]["timestamp"] == time.strftime("%Y-%m-%dT%H:%M:%SZ",
                                                      time.gmtime(int(epoch))), "time"
version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package], capture_output=True,
                         text=True, check=True).stdout
found = [c for c in data["components"] if c["name"] == name]
assert [c["version"] for c in found] == [version], (found, version)
assert found[0]["purl"].startswith("pkg:deb/debian/" + package.split(":")[0] + "@"), found
PYTHON
}

rpm_files=$(printf '%s\n' /usr/bin/addrpeek /usr/share/doc/addrpeek /usr/share/doc/addrpeek/README.md \
  /usr/share/licenses/addrpeek /usr/share/licenses/addrpeek/LICENSE \
  /usr/share/licenses/addrpeek/THIRD-PARTY-NOTICES /usr/share/man/man1/addrpeek.1.gz)
for target in "${targets[@]}"; do
  facts "$target"
  musl=$(linked_package "$(realpath "$(dirname "$(grep -m 1 -o '/[^ ]*/libc\.a' \
    "build/dist-$target/addrpeek.map")")/libc.a")")
  musl_version=$(package_version "$musl")
  rpm=$dist/addrpeek-$version-1.$ADDRPEEK_RPM_ARCHITECTURE.rpm
  scratch=$work/rpm-root-$target
  # (Debian's rpm says on every install that its own packages come through alien.)
  rpm --root "$scratch" --initdb 2>/dev/null
  rpm --root "$scratch" --import "$dist/addrpeek-release-key.asc"
  rpm --root "$scratch" -i --ignorearch "$rpm" 2>"$work/rpm.log" ||
    { cat "$work/rpm.log" >&2; fail "$rpm does not install"; }
  files=$(rpm --root "$scratch" -ql addrpeek)
  [[ $files == "$rpm_files" ]] || fail "$rpm installs: $files"
  [[ $(rpm --root "$scratch" -qL addrpeek) == "$(printf '%s\n' /usr/share/licenses/addrpeek/LICENSE \
    /usr/share/licenses/addrpeek/THIRD-PARTY-NOTICES)" ]] ||
    fail "$rpm does not mark LICENSE and THIRD-PARTY-NOTICES as its licence"
  rpm --root "$scratch" -q --provides addrpeek | grep -qx "bundled(musl) = ${musl_version%-*}" ||
    fail "$rpm does not provide bundled(musl) = ${musl_version%-*}"
  runs "$scratch/usr/bin/addrpeek" "$rpm"
  rpm --root "$scratch" -e addrpeek 2>/dev/null
  left=$(cd "$scratch" && find usr -path '*addrpeek*' 2>/dev/null || true)
  [[ -z $left ]] || fail "removing $rpm leaves $left"

  deb=$dist/addrpeek_${version}_$ADDRPEEK_DEB_ARCHITECTURE.deb
  [[ $(dpkg-deb -f "$deb" Built-Using) == "musl (= $musl_version)" ]] ||
    fail "$deb is not Built-Using: musl (= $musl_version): $(dpkg-deb -f "$deb" Built-Using)"
  dpkg-deb -x "$deb" "$work/deb-$target"
  grep -q "^Comment: musl $musl_version, from the Debian package ${musl%%:*}, is" \
    "$work/deb-$target/usr/share/doc/addrpeek/copyright" || fail "$deb's copyright does not name musl"

  tarball=$dist/addrpeek-$version-linux-$target.tar.gz
  unpacked=$work/anywhere-$target
  mkdir -p "$unpacked"
  tar -xzf "$tarball" -C "$unpacked"
  top=addrpeek-$version-linux-$target
  listed=$(cd "$unpacked" && find . | sort | tr '\n' ' ')
  [[ $listed == ". ./$top ./$top/LICENSE ./$top/README.md ./$top/THIRD-PARTY-NOTICES ./$top/addrpeek ./$top/addrpeek.1 " ]] ||
    fail "$tarball holds: $(tar -tzf "$tarball" | tr '\n' ' ')"
  grep -q "^musl $musl_version (MIT)$" "$unpacked/$top/THIRD-PARTY-NOTICES" &&
    grep -q 'Rich Felker' "$unpacked/$top/THIRD-PARTY-NOTICES" ||
    fail "$tarball's THIRD-PARTY-NOTICES lacks musl's notice"
  runs "$unpacked/$top/addrpeek" "$tarball"
  # One program in all three packages, the one its bill of materials describes.
  cmp -s "$unpacked/$top/addrpeek" "$work/deb-$target/usr/bin/addrpeek" ||
    fail "the programs of $tarball and $deb differ"
  sbom_checks "$dist/$top.cdx.json" "$unpacked/$top/addrpeek" "$musl" musl
done
for bits in 32 64; do
  exe=$work/win$bits/addrpeek.exe
  zip=$dist/addrpeek-$version-win$bits.zip
  unzip -q -o "$zip" THIRD-PARTY-NOTICES -d "$work/win$bits"
  runtime=$(linked_package "$(realpath "$(dirname "$(grep -m 1 -o '/[^ (]*/libmingwex\.a' \
    "build/dist-windows-x$((bits == 64 ? 64 : 86))/addrpeek.map")")/libmingwex.a")")
  grep -q "^mingw-w64-crt $(package_version "$runtime") (ZPL-2.1)$" \
    "$work/win$bits/THIRD-PARTY-NOTICES" &&
    grep -q 'Redistributions in binary form must reproduce' "$work/win$bits/THIRD-PARTY-NOTICES" ||
    fail "$zip's THIRD-PARTY-NOTICES lacks the MinGW-w64 runtime's notice"
  sbom_checks "$dist/addrpeek-$version-win$bits.cdx.json" "$exe" "$runtime" mingw-w64-crt
done
say "each RPM installs into a scratch root and removes cleanly, each tarball unpacks, and the" \
  "program works; every package carries the notices of what its program links, and every" \
  "program has a valid bill of materials"

# A plain installation: the program, its manual page, the README, the licence and the notices.
DESTDIR=$work/prefix cmake --install build/dist-x86_64 --prefix /opt/addrpeek >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sort)
doc=./opt/addrpeek/share/doc/addrpeek
[[ $installed == "$(printf '%s\n' ./opt/addrpeek/bin/addrpeek "$doc/LICENSE" "$doc/README.md" \
  "$doc/THIRD-PARTY-NOTICES" ./opt/addrpeek/share/man/man1/addrpeek.1.gz)" ]] ||
  fail "cmake --install installs $installed"

.ci/repositories_test.sh "$dist" "$work/gnupg"

# The same release from another folder, umask, time zone and locale, a little later, with the
# same keys.
elsewhere=$work/another/folder/addrpeek
mkdir -p "$elsewhere"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$elsewhere"
(umask 077 && cd "$elsewhere" && TZ=Pacific/Kiritimati LANG=C.UTF-8 LC_ALL=C.UTF-8 \
  .ci/release "$work/dist-elsewhere" >"$work/release-elsewhere.log" 2>&1) ||
  { cat "$work/release-elsewhere.log" >&2; fail "the second release failed"; }
every_file() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
if ! diff <(every_file "$dist") <(every_file "$work/dist-elsewhere") >&2; then
  first=$({ diff <(every_file "$dist") <(every_file "$work/dist-elsewhere") || true; } |
    sed -n 's/^< [0-9a-f]*  //p' | head -n 1)
  diffoscope --text - "$dist/$first" "$work/dist-elsewhere/$first" 2>&1 | head -n 80 >&2 || true
  fail "two builds of the same sources differ, first in $first"
fi
say "a second build elsewhere gives the same bytes, signatures and repositories included:" \
  "the release is reproducible"
