#!/usr/bin/env python3
"""The record of how a release of addrpeek was built, and its check by a rebuilder.

    provenance.py write OUT_DIR --version V --time EPOCH --targets T... --builds DIR...
                        [--commit SHA] [--download-url URL]
        Prints an in-toto Statement v1 with the SLSA Provenance v1 predicate for the release in
        OUT_DIR: every file there but SHA256SUMS and its signature as a subject with its SHA-256;
        as external parameters the source tarball (addrpeek-V.tar.gz in OUT_DIR), the command,
        the targets, the release's time and the download address, where one is given (the
        Windows packages name it); as resolved dependencies the commit, the source
        tarball and each Debian package of the toolchain at the version dpkg reports: the ones
        that hold what the builds read, not a list kept by hand: the compilers and tools each
        build in DIR... names in its CMakeCache.txt, the headers its compiler read (ninja's record
        of the dependency files), the code the linker put into its program
        (linked/components.json), the programs the release itself runs, and the libraries all
        those programs load. Its times are the release's, so the same commit, toolchain and time
        give the same bytes; its builder is ADDRPEEK_BUILDER_ID, or the maintainer's machine.

    provenance.py toolchain STATEMENT
        Prints each toolchain package of STATEMENT whose version on this machine differs
        (name:architecture, the statement's version, this machine's or "missing"), and exits 1
        when there is one.

    provenance.py parameters STATEMENT
        Prints what a rebuild takes from STATEMENT: the source tarball's name and SHA-256, the
        release's time, the commit (- where none is named), the targets, apart by commas, and
        the download address (- where none is named).

    provenance.py compare STATEMENT REBUILT
        Compares each subject of STATEMENT, in the release folder that holds it, with the file of
        that name in REBUILT, signatures aside (.ci/rebuild says how); prints the differing ones and
        exits 1 when there is one.

Besides Python's standard library, write runs ninja (-t deps), each compiler (-print-prog-name),
ldd and dpkg; toolchain runs dpkg-query; compare runs osslsigncode, rpm and msitools.
"""
import argparse
import glob
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

from linked_components import distribution, encoded, owners, package_facts, sha256

STATEMENT_TYPE = "https://in-toto.io/Statement/v1"
PREDICATE_TYPE = "https://slsa.dev/provenance/v1"
BUILD_TYPE = "https://addrpeek.invalid/provenance/release/v1"
# Who built the release, where ADDRPEEK_BUILDER_ID does not name it (a CI system names itself).
BUILDER = "https://addrpeek.invalid/provenance/builder/maintainer-debian-12"

# The tools that a build's CMakeCache.txt names; its compilers come from compile_commands.json.
CACHE_TOOLS = ("CMAKE_AR", "CMAKE_RANLIB", "CMAKE_CXX_COMPILER_AR", "CMAKE_CXX_COMPILER_RANLIB",
               "CMAKE_LINKER", "CMAKE_OBJCOPY", "CMAKE_STRIP", "CMAKE_RC_COMPILER", "CMAKE_COMMAND",
               "CMAKE_MAKE_PROGRAM")
# What the compiler driver runs in turn.
DRIVER_PROGRAMS = ("cc1", "cc1plus", "as", "ld", "collect2")
# What the release itself runs to pack, sign and publish. (Not Python, which writes the ZIPs: the
# one a user finds first need not come from a package, and so two users would name two.)
RELEASE_PROGRAMS = ("rpmbuild", "rpmsign", "gpg", "osslsigncode", "tar", "gzip", "groff", "perl",
                    "dpkg-gencontrol", "dpkg-deb", "wixl-heat", "wixl", "msibuild")
# And libfaketime, under which wixl runs at the release's time.
RELEASE_LIBRARIES = ("/usr/lib/*/faketime/libfaketime.so.1",)


def cache_entries(build):
    """The CMakeCache.txt of `build` as a dictionary: each KEY:TYPE=VALUE line."""
    entries = {}
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as lines:
        for line in lines:
            match = re.match(r"^([A-Za-z_][A-Za-z0-9_.-]*):[A-Z]+=(.*)$", line.rstrip("\n"))
            if match:
                entries[match.group(1)] = match.group(2)
    return entries


def headers_read(build):
    """The files outside the build that the compiler read for each object of `build`, as its
    dependency files told ninja (ninja -t deps): the headers of the C and C++ libraries and of
    the kernel, the project's own among them."""
    deps = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True,
                          check=True).stdout
    return {line.strip() for line in deps.splitlines()
            if line.startswith(" ") and line.strip().startswith("/")}


def libraries_loaded(programs):
    """The shared libraries that `programs` load, as ldd finds them: what the compilers, linkers
    and packers ran with (zlib, liblzma and libarchive for the compressed bytes, say)."""
    found = set()
    for program in programs:
        listed = subprocess.run(["ldd", program], capture_output=True, text=True,
                                check=False).stdout
        found.update(re.findall(r"=> (/\S+)", listed))
    return found


def toolchain_files(builds):
    """The real paths of what made the programs of `builds`: the programs that ran, the libraries
    they loaded, the headers the compiler read and the files the linker put in."""
    paths = set()
    for build in builds:
        paths.update(headers_read(build))
        cache = cache_entries(build)
        for key in CACHE_TOOLS:
            if cache.get(key, "").startswith("/"):
                paths.add(cache[key])
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as data:
            compilers = {entry["command"].split()[0] for entry in json.load(data)}
        for compiler in compilers:
            paths.add(compiler)
            for program in DRIVER_PROGRAMS:
                # (windres, a compiler of resources, answers no such question.)
                asked = subprocess.run([compiler, f"-print-prog-name={program}"],
                                       capture_output=True, text=True, check=False)
                found = asked.stdout.strip()
                found = found if found.startswith("/") else shutil.which(found)
                if asked.returncode == 0 and found:
                    paths.add(found)
        with open(os.path.join(build, "linked", "components.json"), encoding="utf-8") as data:
            for component in json.load(data):
                paths.update(component["files"])
    for program in RELEASE_PROGRAMS:
        found = shutil.which(program)
        if found:
            paths.add(found)
    for library in RELEASE_LIBRARIES:
        paths.update(glob.glob(library))
    programs = [path for path in paths if os.path.isfile(path) and os.access(path, os.X_OK)]
    paths.update(libraries_loaded(programs))
    return sorted({os.path.realpath(path) for path in paths if os.path.exists(path)})


def packages_of(paths):
    """The Debian packages that hold `paths`, each as (name, architecture, version). dpkg knows
    some files by their names before /bin and /lib moved into /usr."""
    unmerged = [re.sub(r"^/usr/(bin|sbin|lib)/", r"/\1/", path) for path in paths]
    names = sorted({p for p in owners(sorted(set(paths + unmerged))).values() if p is not None})
    return sorted({(f["package"], f["architecture"], f["version"])
                   for f in package_facts(names).values()})


def timestamp(epoch):
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(int(epoch)))


def write(args):
    subjects = [{"name": name, "digest": {"sha256": sha256(os.path.join(args.out_dir, name))}}
                for name in sorted(os.listdir(args.out_dir))
                if os.path.isfile(os.path.join(args.out_dir, name))
                and not name.startswith("SHA256SUMS") and not name.endswith(".provenance.json")]
    source = f"addrpeek-{args.version}.tar.gz"
    source_digest = {"sha256": sha256(os.path.join(args.out_dir, source))}
    distro = distribution()
    dependencies = []
    if args.commit:
        dependencies.append({"name": "addrpeek", "digest": {"gitCommit": args.commit}})
    dependencies.append({"name": source, "digest": source_digest})
    for name, architecture, version in packages_of(toolchain_files(args.builds)):
        purl = (f"pkg:deb/debian/{encoded(name)}@{encoded(version)}"
                f"?arch={architecture}&distro={distro}")
        dependencies.append({"uri": purl, "name": name,
                             "annotations": {"architecture": architecture, "version": version}})
    statement = {
        "_type": STATEMENT_TYPE,
        "subject": subjects,
        "predicateType": PREDICATE_TYPE,
        "predicate": {
            "buildDefinition": {
                "buildType": BUILD_TYPE,
                "externalParameters": {
                    "source": {"name": source, "digest": source_digest},
                    "command": ".ci/release",
                    "targets": args.targets,
                    "sourceDateEpoch": int(args.time),
                    **({"downloadUrl": args.download_url} if args.download_url else {}),
                },
                "resolvedDependencies": dependencies,
            },
            "runDetails": {
                "builder": {"id": os.environ.get("ADDRPEEK_BUILDER_ID") or BUILDER},
                "metadata": {"startedOn": timestamp(args.time), "finishedOn": timestamp(args.time)},
            },
        },
    }
    sys.stdout.write(json.dumps(statement, indent=2) + "\n")
    return 0


def toolchain(args):
    statement = read_statement(args.statement)
    wanted = [(d["name"], d["annotations"]["architecture"], d["annotations"]["version"])
              for d in statement["predicate"]["buildDefinition"]["resolvedDependencies"]
              if "annotations" in d]
    fields = "${Package}:${Architecture}\t${Version}\t${db:Status-Abbrev}\n"
    out = subprocess.run(["dpkg-query", "-W", "-f", fields] + [f"{n}:{a}" for n, a, _ in wanted],
                         capture_output=True, text=True, check=False).stdout
    have = {}
    for line in out.splitlines():
        package, version, status = line.split("\t")
        if status.startswith("ii"):
            have[package] = version
    differing = 0
    for name, architecture, version in wanted:
        mine = have.get(f"{name}:{architecture}", "missing")
        if mine != version:
            print(f"{name}:{architecture} {version} {mine}")
            differing += 1
    return 1 if differing else 0


def read_statement(path):
    with open(path, encoding="utf-8") as data:
        return json.load(data)


def parameters(args):
    """Prints what a rebuild takes from the statement: the source tarball's name and SHA-256, the
    release's time, the commit (- where it names none), the targets, apart by commas, and the
    download address (- where it names none)."""
    definition = read_statement(args.statement)["predicate"]["buildDefinition"]
    external = definition["externalParameters"]
    commits = [d["digest"]["gitCommit"] for d in definition["resolvedDependencies"]
               if "gitCommit" in d.get("digest", {})]
    print(external["source"]["name"], external["source"]["digest"]["sha256"],
          external["sourceDateEpoch"], (commits or ["-"])[0], ",".join(external["targets"]),
          external.get("downloadUrl", "-"))
    return 0


def file_data(root, name):
    with open(os.path.join(root, name), "rb") as f:
        return f.read()

def unsigned(exe):  # a program without its Authenticode signature, if it has one
    with tempfile.TemporaryDirectory() as scratch:
        given, out = os.path.join(scratch, "in"), os.path.join(scratch, "out")
        open(given, "wb").write(exe)
        removed = subprocess.run(["osslsigncode", "remove-signature", "-in", given, "-out", out],
                                 capture_output=True)
        return open(out, "rb").read() if removed.returncode == 0 else exe

def zip_entries(root, name):
    with zipfile.ZipFile(os.path.join(root, name)) as z:
        return [(i.filename, i.date_time, i.external_attr, i.create_system, i.extra,
                 unsigned(z.read(i)) if i.filename.endswith(".exe") else z.read(i))
                for i in z.infolist()]

def msi_content(root, name):  # its tables but the package code, and its files, programs unsigned
    with tempfile.TemporaryDirectory() as scratch:
        path, tables, files = os.path.join(root, name), {}, {}
        os.mkdir(os.path.join(scratch, "tables"))
        subprocess.run(["msidump", "-t", "-d", os.path.join(scratch, "tables"), path], check=True,
                       capture_output=True)
        subprocess.run(["msiextract", "-C", os.path.join(scratch, "files"), path], check=True,
                       capture_output=True)
        for table in os.listdir(os.path.join(scratch, "tables")):
            tables[table] = file_data(os.path.join(scratch, "tables"), table).decode().split("\r\n")
        # The package code (the summary's property 9) is named from the package's contents, the
        # signed program among them, so an unsigned rebuild names another: left aside with the
        # signature.
        summary = tables.get("_SummaryInformation.idt", [])
        tables["_SummaryInformation.idt"] = [row for row in summary if not row.startswith("9\t")]
        for folder, _, names in os.walk(os.path.join(scratch, "files")):
            for file in names:
                content = file_data(folder, file)
                files[file] = unsigned(content) if file.endswith(".exe") else content
        # The File table states each file's size and MsiFileHash its MD5 (as four signed 32-bit
        # numbers), which for a signed program are the signed file's: the unsigned one's here.
        names = {}
        for at, row in enumerate(tables["File.idt"][3:], 3):
            fields = row.split("\t")
            if len(fields) > 3 and fields[2].split("|")[-1] in files:
                names[fields[0]] = content = files[fields[2].split("|")[-1]]
                fields[3] = str(len(content))
                tables["File.idt"][at] = "\t".join(fields)
        for at, row in enumerate(tables["MsiFileHash.idt"][3:], 3):
            fields = row.split("\t")
            if len(fields) == 6 and fields[0] in names:
                numbers = struct.unpack("<4i", hashlib.md5(names[fields[0]]).digest())
                tables["MsiFileHash.idt"][at] = "\t".join(fields[:2] + [str(n) for n in numbers])
        return tables, files

def rpm_digests(root, name):  # the header's and the payload's, None where the contents differ
    path = os.path.join(root, name)
    if subprocess.run(["rpm", "-K", "--nosignature", path], capture_output=True).returncode:
        return None
    return subprocess.run(["rpm", "-qp", "--qf", "%{SHA256HEADER} %{PAYLOADDIGEST}", path],
                          check=True, capture_output=True).stdout

def without_program_hash(root, name):
    bom = json.loads(file_data(root, name))
    del bom["metadata"]["component"]["hashes"], bom["serialNumber"]
    return bom


def compare(args):
    """Compares each subject of the statement, in the release folder beside it, with the one made
    again in args.rebuilt (see .ci/rebuild for what counts as the same)."""
    original, rebuilt = os.path.dirname(os.path.abspath(args.statement)), args.rebuilt
    same, unsigned_same, differ = [], [], []
    # Each ZIP before the bill of materials of its program.
    subjects = read_statement(args.statement)["subject"]
    for subject in sorted(subjects, key=lambda s: (s["name"].endswith(".cdx.json"), s["name"])):
        name, digest = subject["name"], subject["digest"]["sha256"]
        if sha256(os.path.join(original, name)) != digest:
            differ.append(f"{name} (the release's own file is not the statement's)")
        elif not os.path.exists(os.path.join(rebuilt, name)):
            differ.append(f"{name} (not made again)")
        elif sha256(os.path.join(rebuilt, name)) == digest:
            same.append(name)
        elif name.endswith(".rpm") and None != rpm_digests(original, name) == rpm_digests(rebuilt, name):
            unsigned_same.append(name)
        elif name.endswith(".zip") and zip_entries(original, name) == zip_entries(rebuilt, name):
            unsigned_same.append(name)
        elif name.endswith(".msi") and msi_content(original, name) == msi_content(rebuilt, name):
            unsigned_same.append(name)
        elif (name.endswith(".cdx.json") and name.replace(".cdx.json", ".zip") in unsigned_same
              and without_program_hash(original, name) == without_program_hash(rebuilt, name)):
            unsigned_same.append(name)
        else:
            differ.append(name)
    if differ:
        print("rebuild: these differ from the statement: " + ", ".join(differ), file=sys.stderr)
        return 1
    print(f"rebuild: {len(same)} subjects are the same bytes, {len(unsigned_same)} the same but for "
          f"their signatures ({', '.join(unsigned_same) or 'none'})")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    writing = commands.add_parser("write")
    writing.add_argument("out_dir")
    writing.add_argument("--version", required=True)
    writing.add_argument("--time", required=True)
    writing.add_argument("--targets", nargs="+", required=True)
    writing.add_argument("--builds", nargs="+", required=True)
    writing.add_argument("--commit", default="")
    writing.add_argument("--download-url", default="")
    checking = commands.add_parser("toolchain")
    checking.add_argument("statement")
    reading = commands.add_parser("parameters")
    reading.add_argument("statement")
    comparing = commands.add_parser("compare")
    comparing.add_argument("statement")
    comparing.add_argument("rebuilt")
    args = parser.parse_args()
    return {"write": write, "toolchain": toolchain, "parameters": parameters,
            "compare": compare}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
