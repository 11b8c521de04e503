#!/usr/bin/env python3
"""The record of how a release of addrpeek was built, and its check by a rebuilder.

    provenance.py write OUT_DIR --version V --time EPOCH --targets T... --builds DIR...
                        [--commit SHA]
        Prints an in-toto Statement v1 with the SLSA Provenance v1 predicate for the release in
        OUT_DIR: every file there but SHA256SUMS and its signature as a subject with its SHA-256;
        as external parameters the source tarball (addrpeek-V.tar.gz in OUT_DIR), the command,
        the targets and the release's time; as resolved dependencies the commit, the source
        tarball and each Debian package of the toolchain at the version dpkg reports: the ones
        that hold the compilers and tools each build in DIR... names in its CMakeCache.txt, the
        code the linker put into its program (linked/components.json), and the programs the
        release itself runs. Its times are the release's, so the same commit, toolchain and time
        give the same bytes.

    provenance.py toolchain STATEMENT
        Prints each toolchain package of STATEMENT whose version on this machine differs
        (name:architecture, the statement's version, this machine's or "missing"), and exits 1
        when there is one.

Only Python's standard library and dpkg are used.
"""
import argparse
import glob
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import time

from linked_components import distribution, encoded, owners, package_facts

STATEMENT_TYPE = "https://in-toto.io/Statement/v1"
PREDICATE_TYPE = "https://slsa.dev/provenance/v1"
BUILD_TYPE = "https://addrpeek.invalid/provenance/release/v1"
BUILDER = "https://addrpeek.invalid/provenance/builder/maintainer-debian-12"

# The tools that a build's CMakeCache.txt names; its compilers come from compile_commands.json.
CACHE_TOOLS = ("CMAKE_AR", "CMAKE_RANLIB", "CMAKE_CXX_COMPILER_AR", "CMAKE_CXX_COMPILER_RANLIB",
               "CMAKE_LINKER", "CMAKE_OBJCOPY", "CMAKE_STRIP", "CMAKE_RC_COMPILER", "CMAKE_COMMAND",
               "CMAKE_MAKE_PROGRAM")
# What the compiler driver runs in turn.
DRIVER_PROGRAMS = ("cc1", "cc1plus", "as", "ld", "collect2")
# What the release itself runs to pack, sign and publish. (Not Python, which writes the ZIPs: the
# one a user finds first need not come from a package, and so two users would name two.)
RELEASE_PROGRAMS = ("cpack", "rpmbuild", "rpmsign", "gpg", "osslsigncode", "tar", "gzip", "groff",
                    "apt-ftparchive", "createrepo_c", "dpkg-deb", "wixl", "msibuild")
# And libfaketime, under which wixl runs at the release's time.
RELEASE_LIBRARIES = ("/usr/lib/*/faketime/libfaketime.so.1",)


def sha256(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def cache_entries(build):
    """The CMakeCache.txt of `build` as a dictionary: each KEY:TYPE=VALUE line."""
    entries = {}
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as lines:
        for line in lines:
            match = re.match(r"^([A-Za-z_][A-Za-z0-9_.-]*):[A-Z]+=(.*)$", line.rstrip("\n"))
            if match:
                entries[match.group(1)] = match.group(2)
    return entries


def toolchain_files(builds):
    """The real paths of the programs and linked files that made the programs of `builds`."""
    paths = set()
    for build in builds:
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
                },
                "resolvedDependencies": dependencies,
            },
            "runDetails": {
                "builder": {"id": BUILDER},
                "metadata": {"startedOn": timestamp(args.time), "finishedOn": timestamp(args.time)},
            },
        },
    }
    sys.stdout.write(json.dumps(statement, indent=2) + "\n")
    return 0


def toolchain(args):
    with open(args.statement, encoding="utf-8") as data:
        statement = json.load(data)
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
    checking = commands.add_parser("toolchain")
    checking.add_argument("statement")
    args = parser.parse_args()
    return write(args) if args.command == "write" else toolchain(args)


if __name__ == "__main__":
    sys.exit(main())
