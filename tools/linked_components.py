#!/usr/bin/env python3
"""What the linker put into a program of addrpeek from outside the project, and what that obliges.

    linked_components.py scan MAP OUT_DIR [--strict] [--debian-copyright HEAD]
        Reads the GNU linker's map of a program: every object it loaded and every archive member it
        took. Those not built here are looked up in the Debian packages that hold them (dpkg -S) at
        the version installed (dpkg-query), and named and licensed from
        packaging/linked_components.json by the package's name. Writes to OUT_DIR:
          components.json       the components, for the bill of materials
          THIRD-PARTY-NOTICES   the notice of each whose licence asks for one, as its Debian
                                package ships it
          copyright             with --debian-copyright: the Debian copyright file HEAD,
                                followed by a stanza for the program and the licence of each
                                component whose licence asks for a notice
          built-using           the Debian Built-Using field's value
          rpm-provides          the RPM's Provides: bundled(...) lines
          unknown               each file from a package that list does not know, or from none
        With --strict, fails when a file comes from a package that list does not know, or from
        none.

    linked_components.py sbom COMPONENTS PROGRAM --artifact NAME --version V --time EPOCH
        Prints a CycloneDX 1.5 bill of materials of PROGRAM, the file shipped in the artifact NAME,
        with the components of COMPONENTS (written by scan). Its time is EPOCH and its serial
        number follows from the program's contents, so the same program gives the same bytes.

Only Python's standard library and dpkg are used.
"""
import argparse
import fnmatch
import hashlib
import json
import os
import re
import subprocess
import sys
import time
import urllib.parse
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
KNOWN = os.path.join(HERE, "..", "packaging", "linked_components.json")


def linked_files(map_path):
    """The absolute paths of the objects and archives whose code the map says went into the
    program, in map order: archives only where a member of theirs was taken. Paths relative to
    the build are the project's own and left out."""
    loaded = []
    members = []
    in_members = False
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith("Archive member included"):
                in_members = True
                continue
            if in_members and (line.startswith("Discarded input sections") or
                               line.startswith("Memory Configuration") or
                               line.startswith("Allocating common symbols")):
                in_members = False
            if in_members:
                taken = re.match(r"^(/\S+)\((.+)\)$", line.split(" ")[0].rstrip())
                if taken:
                    members.append(taken.group(1))
            # Objects are linked whole; an archive only by the members taken above; a shared
            # library (or the linker script that names one) not at all.
            loading = re.match(r"^LOAD (/\S+)$", line.rstrip())
            if loading and not re.search(r"\.a$|\.so(\.[0-9.]+)?$", loading.group(1)):
                loaded.append(loading.group(1))
    found = []
    for path in loaded + members:
        real = os.path.realpath(path)
        if real not in found:
            found.append(real)
    return found


def owners(paths):
    """The Debian package (name:architecture) that holds each of `paths`, None for a path in no
    package, with one look at dpkg's database for all of them."""
    result = subprocess.run(["dpkg", "-S"] + paths, capture_output=True, text=True, check=False)
    found = {}
    for line in result.stdout.splitlines():
        if line.startswith("diversion "):
            continue
        package, _, path = line.partition(": ")
        if "," not in package:
            found[path] = package
    return {path: found.get(path) for path in paths}


def package_facts(packages):
    """Name, architecture, version and source of each of `packages`, in one query."""
    fields = "${Package}\t${Architecture}\t${Version}\t${source:Package}\t${source:Version}\n"
    out = subprocess.run(["dpkg-query", "-W", "-f", fields] + packages, capture_output=True,
                         text=True, check=True).stdout
    facts = {}
    for line in out.splitlines():
        name, architecture, version, source, source_version = line.split("\t")
        fact = {"package": name, "architecture": architecture, "version": version,
                "source": source, "source_version": source_version}
        # dpkg -S names a package of one architecture as name:architecture, one for all as name.
        facts[name] = facts[f"{name}:{architecture}"] = fact
    return {package: facts[package] for package in packages}


def distribution():
    """The build machine's distribution as package URLs name it: debian-12."""
    fields = {}
    with open("/etc/os-release", encoding="utf-8") as lines:
        for line in lines:
            key, _, value = line.strip().partition("=")
            fields[key] = value.strip('"')
    return f"{fields.get('ID', 'unknown')}-{fields.get('VERSION_ID', 'unknown')}"


def scan(map_path, out_dir, strict, debian_copyright):
    known = json.load(open(KNOWN, encoding="utf-8"))["packages"]
    distro = distribution()
    components = {}
    unknown = []
    paths = linked_files(map_path)
    owner = owners(paths) if paths else {}
    packages = sorted({package for package in owner.values() if package is not None})
    facts_of = package_facts(packages) if packages else {}
    for path in paths:
        package = owner[path]
        if package is None:
            unknown.append(f"{path}: in no Debian package")
            continue
        if package not in components:
            facts = facts_of[package]
            entry = next((known[patterns] for patterns in known
                          if any(fnmatch.fnmatchcase(facts["package"], pattern)
                                 for pattern in patterns.split())), None)
            if entry is None:
                unknown.append(f"{path}: from the package {package}, which "
                               f"packaging/linked_components.json does not list")
                entry = {"name": facts["source"], "copyright": "unknown",
                         "licence": "NOASSERTION"}
            purl = (f"pkg:deb/debian/{facts['package']}@{encoded(facts['version'])}"
                    f"?arch={facts['architecture']}&distro={distro}"
                    f"&upstream={encoded(facts['source'])}")
            components[package] = dict(facts, name=entry["name"], copyright=entry["copyright"],
                                       licence=entry["licence"],
                                       built_using=bool(entry.get("built_using")),
                                       notice=entry.get("notice", True),
                                       notice_files=entry.get("notice_files"), purl=purl,
                                       files=[])
        components[package]["files"].append(path)
    ordered = [components[key] for key in sorted(components)]

    os.makedirs(out_dir, exist_ok=True)
    write(out_dir, "components.json", json.dumps(ordered, indent=2) + "\n")
    noticed = [c for c in ordered if c["notice"]]
    write(out_dir, "THIRD-PARTY-NOTICES", notices(noticed))
    if debian_copyright:
        with open(debian_copyright, encoding="utf-8") as head:
            text = head.read()
        write(out_dir, "copyright", text + copyright_stanzas(text, noticed))
    built = sorted({f"{c['source']} (= {c['source_version']})" for c in ordered if c["built_using"]})
    write(out_dir, "built-using", ", ".join(built) + "\n")
    bundled = sorted({f"Provides: bundled({c['name']}) = {upstream_version(c['version'])}"
                      for c in ordered if c["built_using"]})
    write(out_dir, "rpm-provides", "".join(line + "\n" for line in bundled))
    write(out_dir, "unknown", "".join(line + "\n" for line in unknown))
    if unknown and strict:
        print("linked_components: the program links code that addrpeek does not know:",
              file=sys.stderr)
        for line in unknown:
            print("  " + line, file=sys.stderr)
        print("Add its Debian package to packaging/linked_components.json with its licence, or "
              "drop the call that brings it in.", file=sys.stderr)
        return 1
    return 0


def encoded(text):
    """`text` as a package URL carries a version or a qualifier's value."""
    return urllib.parse.quote(text, safe=".-_~")


def upstream_version(version):
    """A Debian version without its epoch and its Debian revision: 1:1.2.3-1 gives 1.2.3."""
    version = version.split(":", 1)[-1]
    return version.rsplit("-", 1)[0] if "-" in version else version


def write(out_dir, name, text):
    with open(os.path.join(out_dir, name), "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def dep5_field(paragraph, name):
    """The value of a field of a machine-readable copyright file's paragraph, or None."""
    match = re.search(rf"^{name}:[ \t]*(.*(?:\n[ \t].*)*)", paragraph, re.M)
    return match.group(1) if match else None


def package_copyright(package, notice_files=None):
    """The Debian package's copyright file. With `notice_files` (patterns of the upstream source's
    files, for a machine-readable one), only its header, its "Files: *" paragraph and those of the
    files they match, and the licences those name: the notices of the code the program can hold,
    not of the rest of the package (headers of other libraries, tools)."""
    path = f"/usr/share/doc/{package.split(':')[0]}/copyright"
    with open(path, encoding="utf-8", errors="replace") as text:
        whole = text.read()
    if not notice_files:
        return whole
    paragraphs = re.split(r"\n[ \t]*\n", whole.strip("\n"))
    kept, licences = [paragraphs[0]], set()
    for paragraph in paragraphs[1:]:
        files = (dep5_field(paragraph, "Files") or "").split()
        if any(f == "*" or any(fnmatch.fnmatchcase(f, p) for p in notice_files) for f in files):
            kept.append(paragraph)
            licences.update(re.split(r"\s+(?:and|or)\s+",
                                     dep5_field(paragraph, "License").split("\n")[0].strip()))
    kept += [paragraph for paragraph in paragraphs[1:] if dep5_field(paragraph, "Files") is None
             and (dep5_field(paragraph, "License") or "").split("\n")[0].strip() in licences]
    return "\n\n".join(kept) + "\n"


def notices(components):
    parts = [
        "addrpeek is under the MIT licence (LICENSE). Its program also holds code of the\n"
        "components below, which the linker put into it; each is followed by its notice, as the\n"
        "Debian package it was taken from ships it.\n"]
    for c in components:
        rule = "=" * 78
        parts.append(f"\n{rule}\n{c['name']} {c['version']} ({c['licence']})\n"
                     f"from the Debian package {c['package']}, source {c['source']}\n{rule}\n\n")
        parts.append(package_copyright(c["package"], c.get("notice_files")))
    return "".join(parts)


def indented(text):
    """`text` as the continuation lines of a Debian control field."""
    lines = text.rstrip("\n").split("\n")
    return "".join(" " + (line if line.strip() else ".") + "\n" for line in lines)


def copyright_stanzas(head, components):
    """The program's own stanza, naming the holders and licences of the code linked into it beside
    the project's own (the first Copyright field of `head`), and each of those licences as its
    Debian package words it."""
    if not components:
        return ""
    own = re.search(r"^Copyright: (.*)$", head, re.MULTILINE).group(1)
    holders = "".join(f" {c['copyright']}\n" for c in components)
    licences = " and ".join(["Expat"] + [c["licence"] for c in components])
    linked = ", ".join(f"{c['name']} {c['version']} (from the Debian package {c['package']})"
                       for c in components)
    stanzas = [f"\nFiles: usr/bin/addrpeek\n"
               f"Copyright: {own}\n{holders}"
               f"License: {licences}\n"
               f"Comment: The linker put code of {linked} into the program.\n"]
    for c in components:
        stanzas.append(f"\nLicense: {c['licence']}\n" + indented(package_copyright(c["package"])))
    return "".join(stanzas)


def sha256(path):
    """The SHA-256 of a file, in hexadecimal: the one digest of the release's tools and checks."""
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def sbom(components_path, program, artifact, version, epoch):
    components = json.load(open(components_path, encoding="utf-8"))
    digest = sha256(program)
    serial = uuid.uuid5(uuid.NAMESPACE_URL, f"addrpeek:{artifact}:{digest}")
    program_ref = f"addrpeek@{version}"
    project = {"name": "The addrpeek developers"}
    bom = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.5",
        "serialNumber": f"urn:uuid:{serial}",
        "version": 1,
        "metadata": {
            "timestamp": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(int(epoch))),
            # NTIA's minimum elements: who wrote the bill, and with which tool.
            "authors": [project],
            "tools": {"components": [{"type": "application", "name": "linked_components.py",
                                      "version": version, "supplier": project}]},
            "component": {
                "type": "application",
                "bom-ref": program_ref,
                "supplier": project,
                "name": "addrpeek",
                "version": version,
                "description": f"the program {os.path.basename(program)} of {artifact}",
                "licenses": [{"expression": "MIT"}],
                "hashes": [{"alg": "SHA-256", "content": digest}],
                "purl": f"pkg:generic/addrpeek@{version}",
            },
        },
        "components": [{
            "type": "library",
            "bom-ref": c["purl"],
            # Each component as shipped in the Debian package the linker took it from.
            "supplier": {"name": "The Debian Project"},
            "name": c["name"],
            "version": c["version"],
            "licenses": [{"expression": c["licence"]}],
            "purl": c["purl"],
        } for c in components],
        "dependencies": [{"ref": program_ref, "dependsOn": [c["purl"] for c in components]}],
    }
    sys.stdout.write(json.dumps(bom, indent=2) + "\n")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    scanning = commands.add_parser("scan")
    scanning.add_argument("map")
    scanning.add_argument("out_dir")
    scanning.add_argument("--strict", action="store_true")
    scanning.add_argument("--debian-copyright")
    bill = commands.add_parser("sbom")
    bill.add_argument("components")
    bill.add_argument("program")
    bill.add_argument("--artifact", required=True)
    bill.add_argument("--version", required=True)
    bill.add_argument("--time", required=True)
    args = parser.parse_args()
    if args.command == "scan":
        return scan(args.map, args.out_dir, args.strict, args.debian_copyright)
    return sbom(args.components, args.program, args.artifact, args.version, args.time)


if __name__ == "__main__":
    sys.exit(main())
