#!/usr/bin/env python3
"""The release test's checks of what the release wrote, and the faults it plants, each a command
(tests/release_test.sh). A check exits 1 with the reason on a fault; the statement is read by
tools/provenance.py.

    release_checks.py component COMPONENTS NAME
        Prints the Debian package and version of the component NAME that a build lists
        (linked/components.json).
    release_checks.py records DIST VERSION HEAD
        The provenance statement in DIST names as its subjects exactly the files of SHA256SUMS but
        itself and the keyring packages, with their digests; the commit HEAD; the source tarball;
        and the toolchain's packages.
    release_checks.py describes BOM PROGRAM NAME VERSION EPOCH
        The bill of materials names PROGRAM by its SHA-256 and the component NAME at VERSION, at
        the release's time EPOCH, with NTIA's minimum elements.
    release_checks.py same-build STATEMENT STATEMENT
        The two statements record the same build: only their subjects may differ.
    release_checks.py change-program TARBALL
        Changes one byte of the program in a .tar.gz, in place.
    release_checks.py older-compiler STATEMENT
        Prints STATEMENT with g++-12 at another version.
    release_checks.py foreign-parts KEY OTHER OUT
        Writes to OUT the OpenPGP key KEY (armored) with a user ID and a subkey that it did not
        certify: the user ID "Mallory <mallory@addrpeek.invalid>" first, and OTHER's primary key as
        a subkey, last.
    release_checks.py invalid BOM STATEMENT FOLDER
        Writes into FOLDER a copy of BOM with a licence SPDX does not know and a timestamp that is
        no date, and a copy of STATEMENT without subjects.
    release_checks.py served FOLDER KEYRING
        The repositories published in FOLDER are whole, as a client finds them: SHA256SUMS and
        apt's InRelease and rpm-md's repomd.xml signed by a key of KEYRING (gpgv's), every file
        that an index names there with its digest, and every package of SHA256SUMS in the indices.
        Prints the version they publish.
"""
import base64
import gzip
import json
import os
import re
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from linked_components import sha256
from provenance import read_statement  # the one reader of the statement

# The toolchain's packages that every statement of a whole release names, among others.
TOOLCHAIN = {"g++-12", "musl-dev", "mingw-w64-i686-dev", "binutils-x86-64-linux-gnu", "cmake", "rpm",
             "osslsigncode", "gpg", "wixl", "msitools", "libfaketime",
             # what the build read besides: headers, and the libraries that compress the packages
             "libstdc++-12-dev", "libc6-dev", "linux-libc-dev", "libarchive13", "zlib1g", "liblzma5"}


def check(condition, reason):
    if not condition:
        sys.exit(f"release_checks: {reason}")


def component(components, name):
    with open(components, encoding="utf-8") as data:
        found = [c for c in json.load(data) if c["name"] == name]
    check(len(found) == 1, f"{components} lists {len(found)} components named {name}")
    print(found[0]["package"], found[0]["version"])


def records(dist, version, head):
    statement = read_statement(os.path.join(dist, f"addrpeek-{version}.provenance.json"))
    with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as sums:
        listed = {line.split()[1]: line.split()[0] for line in sums}
    for name in (f"addrpeek-{version}.provenance.json", f"addrpeek-archive-keyring_{version}_all.deb",
                 f"addrpeek-release-{version}-1.noarch.rpm"):
        listed.pop(name, None)
    subjects = {s["name"]: s["digest"]["sha256"] for s in statement["subject"]}
    check(subjects == listed, f"the subjects are not SHA256SUMS' files: {sorted(set(subjects) ^ set(listed))}")
    dependencies = statement["predicate"]["buildDefinition"]["resolvedDependencies"]
    commits = [d["digest"]["gitCommit"] for d in dependencies if "gitCommit" in d.get("digest", {})]
    check(commits == [head], f"the statement names the commits {commits}")
    source = f"addrpeek-{version}.tar.gz"
    check({"name": source, "digest": {"sha256": listed[source]}} in dependencies,
          "the statement does not name the source tarball with its digest")
    missing = TOOLCHAIN - {d["name"] for d in dependencies}
    check(not missing, f"the statement does not name {sorted(missing)}")


def describes(bom, program, name, version, epoch):
    with open(bom, encoding="utf-8") as data:
        bill = json.load(data)
    digest = sha256(program)
    described = bill["metadata"]["component"]
    check(described["hashes"] == [{"alg": "SHA-256", "content": digest}], f"{bom} names another program")
    check(bill["metadata"]["timestamp"] == time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(int(epoch))),
          f"{bom} is not of the release's time")
    check([c["version"] for c in bill["components"] if c["name"] == name] == [version],
          f"{bom} does not name {name} {version}")
    # GCC's start files are listed, though their licence asks for no notice.
    check("libgcc" in [c["name"] for c in bill["components"]], f"{bom} does not list libgcc")
    # NTIA's minimum elements: who supplies each component, who wrote the bill, with which tool.
    check(described["supplier"]["name"] and bill["metadata"]["authors"][0]["name"]
          and all(c["supplier"]["name"] for c in bill["components"])
          and bill["metadata"]["tools"]["components"][0]["name"],
          f"{bom} lacks a supplier, an author or its tool")


def same_build(first, second):
    check(read_statement(first)["predicate"] == read_statement(second)["predicate"],
          f"{first} and {second} record other builds")


def change_program(path):
    with open(path, "rb") as data:
        tar = bytearray(gzip.decompress(data.read()))
    at = tar.index(b"\x7fELF")  # where the program starts, past its tar header
    tar[at + 100] ^= 1
    with open(path, "wb") as data:
        data.write(gzip.compress(bytes(tar), mtime=0))


def older_compiler(path):
    statement = read_statement(path)
    for dependency in statement["predicate"]["buildDefinition"]["resolvedDependencies"]:
        if dependency.get("name") == "g++-12":
            dependency["annotations"]["version"] = "12.1.0-1"
    json.dump(statement, sys.stdout)


def invalid(bom, statement, folder):
    os.makedirs(folder)
    with open(bom, encoding="utf-8") as data:
        bill = json.load(data)
    bill["metadata"]["timestamp"] = "2026-13-01T00:00:00Z"
    bill["components"][0]["licenses"] = [{"license": {"id": "NOT-A-LICENCE"}}]
    with open(os.path.join(folder, os.path.basename(bom)), "w", encoding="utf-8") as data:
        json.dump(bill, data)
    record = read_statement(statement)
    del record["subject"]
    with open(os.path.join(folder, os.path.basename(statement)), "w", encoding="utf-8") as data:
        json.dump(record, data)


def packets(data):
    """The OpenPGP packets of `data`, each as (tag, body)."""
    found, at = [], 0
    while at < len(data):
        first = data[at]
        if first & 0x40:  # the new format
            tag, size = first & 0x3F, data[at + 1]
            if size < 192:
                length, header = size, 2
            elif size < 224:
                length, header = ((size - 192) << 8) + data[at + 2] + 192, 3
            else:
                length, header = int.from_bytes(data[at + 2:at + 6], "big"), 6
        else:
            tag, kind = (first >> 2) & 0x0F, first & 3
            header = 1 + (1, 2, 4)[kind]
            length = int.from_bytes(data[at + 1:at + header], "big")
        found.append((tag, data[at + header:at + header + length]))
        at += header + length
    return found


def packet(tag, body):
    return bytes([0xC0 | tag, 0xFF]) + len(body).to_bytes(4, "big") + body


def dearmored(path):
    with open(path, encoding="ascii") as text:
        lines = text.read().splitlines()
    body = lines[lines.index("") + 1:]
    return base64.b64decode("".join(line for line in body if not line.startswith(("=", "-----"))))


def foreign_parts(key, other, out):
    own, stranger = packets(dearmored(key)), packets(dearmored(other))
    uid = packet(13, b"Mallory <mallory@addrpeek.invalid>")
    subkey = packet(14, stranger[0][1])
    parts = [packet(tag, body) for tag, body in own]
    with open(out, "wb") as data:
        data.write(parts[0] + uid + b"".join(parts[1:]) + subkey)


def served(folder, keyring):
    def signed(*files):
        done = subprocess.run(["gpgv", "--keyring", keyring, *files], capture_output=True, check=False)
        check(done.returncode == 0, f"{files[0]} is not good: {done.stderr.decode(errors='replace')}")

    def holds(path, digest):
        check(os.path.isfile(path), f"{path} is named but missing")
        check(sha256(path) == digest, f"{path} is not the file its index names")

    signed(f"{folder}/SHA256SUMS.asc", f"{folder}/SHA256SUMS")
    with open(f"{folder}/SHA256SUMS", encoding="utf-8") as sums:
        summed = dict(reversed(line.split()) for line in sums)
    versions = [m.group(1) for m in map(re.compile(r"addrpeek-([0-9.]+)\.tar\.gz$").match, summed) if m]
    check(len(versions) == 1, f"{folder}/SHA256SUMS names {versions} as source tarballs")

    dists = f"{folder}/deb/dists/stable"
    signed(f"{dists}/InRelease")
    with open(f"{dists}/Release", encoding="utf-8") as text:
        release = text.read()
    check(f"\nDescription: addrpeek {versions[0]}\n" in release, f"{dists}/Release is not of {versions[0]}")
    indices = re.findall(r"^ ([0-9a-f]{64}) +[0-9]+ (\S+)$", release.split("\nSHA256:\n")[1], re.M)
    debs = set()
    for digest, name in indices:
        holds(f"{dists}/{name}", digest)
        holds(f"{dists}/{os.path.dirname(name)}/by-hash/SHA256/{digest}", digest)
        if name.endswith("/Packages"):
            with open(f"{dists}/{name}", encoding="utf-8") as packages:
                for stanza in packages.read().split("\n\n"):
                    fields = dict(re.findall(r"^(Filename|SHA256): (\S+)$", stanza, re.M))
                    if fields:
                        holds(f"{folder}/deb/{fields['Filename']}", fields["SHA256"])
                        debs.add(os.path.basename(fields["Filename"]))

    repodata = f"{folder}/rpm/repodata"
    signed(f"{repodata}/repomd.xml.asc", f"{repodata}/repomd.xml")
    space = {"repo": "http://linux.duke.edu/metadata/repo", "common": "http://linux.duke.edu/metadata/common"}
    rpms = set()
    for data in ElementTree.parse(f"{repodata}/repomd.xml").getroot().findall("repo:data", space):
        path = f"{folder}/rpm/{data.find('repo:location', space).get('href')}"
        holds(path, data.find("repo:checksum", space).text)
        if data.get("type") == "primary":
            with gzip.open(path) as primary:
                for package in ElementTree.parse(primary).getroot().findall("common:package", space):
                    href = package.find("common:location", space).get("href")
                    holds(f"{folder}/rpm/{href}", package.find("common:checksum", space).text)
                    rpms.add(href)
    for name in summed:
        check(not name.endswith(".deb") or name in debs, f"apt's indices lack {name}")
        check(not name.endswith(".rpm") or name in rpms, f"rpm-md's metadata lacks {name}")
    print(versions[0])


COMMANDS = {"component": component, "records": records, "describes": describes,
            "same-build": same_build, "change-program": change_program,
            "older-compiler": older_compiler, "invalid": invalid, "foreign-parts": foreign_parts,
            "served": served}


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        sys.exit(__doc__)
    COMMANDS[sys.argv[1]](*sys.argv[2:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
