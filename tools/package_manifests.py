#!/usr/bin/env python3
"""The winget and Scoop manifests of a release of addrpeek, and their check.

    package_manifests.py write OUT_DIR --url URL --version V --time EPOCH
        Writes, for the release in OUT_DIR whose files are published at URL/<name>:
        - winget/Addrpeek.Addrpeek.yaml, .locale.en-US.yaml and .installer.yaml: this version's
          manifest as the winget-pkgs repository takes it, with both MSIs as its installers;
        - scoop/addrpeek.json: the Scoop manifest of both ZIPs, whose checkver and autoupdate read
          the SHA256SUMS published at URL (the latest release's).
        What the MSIs say of themselves (name, publisher, description, product version, product
        and upgrade codes) is read from their Property tables with msiinfo.

    package_manifests.py check OUT_DIR --url URL
        Checks the manifests in OUT_DIR: every field that the formats require is there, every
        address is URL/<a file of the release>, and every hash, product and upgrade code is that
        file's. Prints each fault and exits 1 when there is one.

Needs msiinfo (msitools) and PyYAML (Debian: python3-yaml) for the check.
"""
import argparse
import json
import os
import subprocess
import sys
import time

from linked_components import sha256

IDENTIFIER = "Addrpeek.Addrpeek"
MANIFEST_VERSION = "1.10.0"
LICENSE = "MIT"
SCHEMA = "https://aka.ms/winget-manifest.{}.{}.schema.json"
# The manifest types of winget, each with its file's suffix and the fields its format requires.
WINGET = {
    "version": (".yaml", ("PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType",
                          "ManifestVersion")),
    "defaultLocale": (".locale.en-US.yaml", (
        "PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
        "PackageUrl", "License", "ShortDescription", "ManifestType", "ManifestVersion")),
    "installer": (".installer.yaml", ("PackageIdentifier", "PackageVersion", "Installers",
                                      "ManifestType", "ManifestVersion")),
}
INSTALLER_FIELDS = ("Architecture", "InstallerUrl", "InstallerSha256")
# Each Windows artifact's suffix, and its architecture as winget and Scoop name it.
ARCHITECTURES = (("win64", "x64", "64bit"), ("win32", "x86", "32bit"))
SCOOP_FIELDS = ("version", "description", "homepage", "license", "architecture", "bin",
                "checkver", "autoupdate")


def msi_properties(path):
    """The Property table of the MSI at `path`, as a dictionary."""
    table = subprocess.run(["msiinfo", "export", path, "Property"], check=True,
                           capture_output=True, text=True).stdout
    rows = [line.rstrip("\r").split("\t", 1) for line in table.splitlines()[3:]]
    return {row[0]: row[1] for row in rows if len(row) == 2}


def quoted(value):
    """A YAML scalar in single quotes, which hold any text but a quote, written twice."""
    return "'" + str(value).replace("'", "''") + "'"


def yaml_document(kind, fields):
    """The text of a winget manifest: its schema line, then `fields` (a list of key and value,
    where a value is a string, a dictionary of such, a list of strings, or a list of dictionaries
    of such)."""
    lines = [f"# yaml-language-server: $schema={SCHEMA.format(kind, MANIFEST_VERSION)}", ""]

    def put(indent, key, value):
        if isinstance(value, str):
            lines.append(f"{indent}{key}: {quoted(value)}")
            return
        lines.append(f"{indent}{key}:")
        if isinstance(value, dict):
            for name, inner in value.items():
                put(" " * (len(indent) + 2), name, inner)
            return
        for item in value:
            if isinstance(item, str):
                lines.append(f"{indent}- {quoted(item)}")
                continue
            for at, (name, inner) in enumerate(item.items()):
                put(indent + ("- " if at == 0 else "  "), name, inner)

    for key, value in fields:
        put("", key, value)
    return "\n".join(lines) + "\n"


def release_files(version):
    """For each architecture: its winget and Scoop names, the MSI's and the ZIP's file names."""
    return [(winget, scoop, f"addrpeek-{version}-{suffix}.msi", f"addrpeek-{version}-{suffix}.zip")
            for suffix, winget, scoop in ARCHITECTURES]


def write(args):
    out, url = args.out_dir, args.url.rstrip("/")
    files = release_files(args.version)
    properties = {msi: msi_properties(os.path.join(out, msi)) for _, _, msi, _ in files}
    first = properties[files[0][2]]
    common = [("PackageIdentifier", IDENTIFIER), ("PackageVersion", args.version)]

    def ending(kind):
        return [("ManifestType", kind), ("ManifestVersion", MANIFEST_VERSION)]

    documents = {
        "version": common + [("DefaultLocale", "en-US")] + ending("version"),
        "defaultLocale": common + [
            ("PackageLocale", "en-US"), ("Publisher", first["Manufacturer"]),
            ("PackageName", first["ProductName"]), ("PackageUrl", url + "/"), ("Moniker", "addrpeek"),
            ("License", LICENSE), ("ShortDescription", first["ARPCOMMENTS"]),
            ("Tags", ["cli", "eeprom", "firmware", "mac-address"])] + ending("defaultLocale"),
        "installer": common + [
            ("InstallerType", "msi"), ("Scope", "machine"),
            ("InstallModes", ["interactive", "silent", "silentWithProgress"]),
            ("UpgradeBehavior", "install"), ("Commands", ["addrpeek"]),
            # winget install --location: the MSI installs into INSTALLDIR (winget's own switch
            # for an MSI, TARGETDIR, would go unheeded).
            ("InstallerSwitches", {"InstallLocation": 'INSTALLDIR="<INSTALLPATH>"'}),
            ("ReleaseDate", time.strftime("%Y-%m-%d", time.gmtime(int(args.time)))),
            ("Installers", [{
                "Architecture": winget,
                "InstallerUrl": f"{url}/{msi}",
                "InstallerSha256": sha256(os.path.join(out, msi)).upper(),
                "ProductCode": properties[msi]["ProductCode"],
                # Apps & Features shows the MSI's own version, which is not the package's.
                "AppsAndFeaturesEntries": [{
                    "DisplayName": properties[msi]["ProductName"],
                    "Publisher": properties[msi]["Manufacturer"],
                    "DisplayVersion": properties[msi]["ProductVersion"],
                    "ProductCode": properties[msi]["ProductCode"],
                    "UpgradeCode": properties[msi]["UpgradeCode"],
                }],
            } for winget, _, msi, _ in files])] + ending("installer"),
    }
    os.makedirs(os.path.join(out, "winget"), exist_ok=True)
    for kind, (suffix, _) in WINGET.items():
        with open(os.path.join(out, "winget", IDENTIFIER + suffix), "w", encoding="utf-8") as f:
            f.write(yaml_document(kind, documents[kind]))

    sums = f"{url}/SHA256SUMS"
    scoop = {
        "version": args.version,
        "description": first["ARPCOMMENTS"],
        "homepage": url,
        "license": LICENSE,
        "architecture": {scoop: {"url": f"{url}/{zip_name}", "hash": sha256(os.path.join(out, zip_name))}
                         for _, scoop, _, zip_name in files},
        "bin": "addrpeek.exe",
        "checkver": {"url": sums, "regex": r"addrpeek-([\d.]+)-win64\.zip"},
        "autoupdate": {
            "architecture": {scoop: {"url": f"{url}/addrpeek-$version-{suffix}.zip"}
                             for suffix, _, scoop in ARCHITECTURES},
            "hash": {"url": sums, "regex": r"$sha256\s+$basename"},
        },
    }
    os.makedirs(os.path.join(out, "scoop"), exist_ok=True)
    with open(os.path.join(out, "scoop", "addrpeek.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(scoop, indent=2) + "\n")
    return 0


def check(args):
    import yaml  # only the check reads YAML

    out, url = args.out_dir, args.url.rstrip("/")
    faults = []

    def release_file(address, where):
        """The release's file that `address` names, or None (a fault said) where it names none."""
        name = address[len(url) + 1:] if isinstance(address, str) and address.startswith(url + "/") else ""
        if "/" in name or not os.path.isfile(os.path.join(out, name)):
            faults.append(f"{where}: {address!r} is not {url}/<a file of the release>")
            return None
        return os.path.join(out, name)

    def has(document, fields, where):
        missing = [field for field in fields if document.get(field) in (None, "", [])]
        if missing:
            faults.append(f"{where} lacks {', '.join(missing)}")
        return not missing

    documents = {}
    for kind, (suffix, fields) in WINGET.items():
        path = os.path.join(out, "winget", IDENTIFIER + suffix)
        if not os.path.isfile(path):
            faults.append(f"no {path}")
            continue
        text = open(path, encoding="utf-8").read()
        if not text.startswith(f"# yaml-language-server: $schema={SCHEMA.format(kind, MANIFEST_VERSION)}\n"):
            faults.append(f"{path} does not start by naming its schema")
        document = yaml.safe_load(text)
        documents[kind] = document
        if has(document, fields, path) and (document["ManifestType"], document["ManifestVersion"]) != (
                kind, MANIFEST_VERSION):
            faults.append(f"{path} is not a {kind} manifest of version {MANIFEST_VERSION}")
    # The address the release knows: where its files are.
    if documents.get("defaultLocale", {}).get("PackageUrl") not in (None, url + "/"):
        faults.append(f"the winget locale manifest's PackageUrl is not {url}/")
    versions = {(d.get("PackageIdentifier"), d.get("PackageVersion")) for d in documents.values()}
    if len(versions) != 1:
        faults.append(f"the winget manifest's files name other packages or versions: {sorted(versions)}")
    installers = documents.get("installer", {}).get("Installers") or []
    if sorted(i.get("Architecture", "") for i in installers) != sorted(a for _, a, _ in ARCHITECTURES):
        faults.append("the winget installers are not one for each architecture")
    for at, installer in enumerate(installers):
        where = f"winget installer {at + 1}"
        if not has(installer, INSTALLER_FIELDS, where):
            continue
        msi = release_file(installer["InstallerUrl"], where)
        if msi is None:
            continue
        if installer["InstallerSha256"].lower() != sha256(msi):
            faults.append(f"{where}: InstallerSha256 is not the SHA-256 of {os.path.basename(msi)}")
        properties = msi_properties(msi)
        entries = installer.get("AppsAndFeaturesEntries") or [{}]
        stated = (installer.get("ProductCode"), entries[0].get("ProductCode"), entries[0].get("UpgradeCode"))
        if stated != (properties["ProductCode"],) * 2 + (properties["UpgradeCode"],):
            faults.append(f"{where}: product and upgrade codes {stated} are not those of {os.path.basename(msi)}")
        if (installer.get("InstallerType") or documents["installer"].get("InstallerType")) != "msi":
            faults.append(f"{where} is not an msi installer")

    path = os.path.join(out, "scoop", "addrpeek.json")
    if not os.path.isfile(path):
        faults.append(f"no {path}")
    else:
        scoop = json.load(open(path, encoding="utf-8"))
        if has(scoop, SCOOP_FIELDS, path):
            if sorted(scoop["architecture"]) != sorted(s for _, _, s in ARCHITECTURES):
                faults.append(f"{path}: the architectures are not one for each Windows target")
            for architecture, entry in sorted(scoop["architecture"].items()):
                where = f"{path}: {architecture}"
                if not has(entry, ("url", "hash"), where):
                    continue
                zip_path = release_file(entry["url"], where)
                if zip_path is not None and entry["hash"].lower() != sha256(zip_path):
                    faults.append(f"{where}: hash is not the SHA-256 of {os.path.basename(zip_path)}")
                later = scoop["autoupdate"]["architecture"][architecture]["url"]
                if later.replace("$version", scoop["version"]) != entry["url"]:
                    faults.append(f"{where}: autoupdate's address {later} is not this version's")
            if scoop["checkver"].get("url") != f"{url}/SHA256SUMS":
                faults.append(f"{path}: checkver does not read {url}/SHA256SUMS")
    for fault in faults:
        print(f"package_manifests: {fault}", file=sys.stderr)
    return 1 if faults else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    writing = commands.add_parser("write")
    checking = commands.add_parser("check")
    for command in (writing, checking):
        command.add_argument("out_dir")
        command.add_argument("--url", required=True)
    writing.add_argument("--version", required=True)
    writing.add_argument("--time", required=True)
    args = parser.parse_args()
    return write(args) if args.command == "write" else check(args)


if __name__ == "__main__":
    sys.exit(main())
