#!/usr/bin/env python3
"""The branches a coverage build's suites leave untaken, against the committed list of them.

    coverage_gate.py REPORT LIST

REPORT is gcovr's JSON report (--json) of the build. LIST holds one line for each source line with
a branch left untaken:

    FILE:LINE UNTAKEN/BRANCHES REASON

the reason saying why no test takes it (blank lines and lines starting with # aside). Prints each
line of the report that the list lacks or states otherwise (with the entry it would need), each
entry whose line has no untaken branch now, and each entry without a reason; exits 1 when there is
one. A change that moves lines moves their entries: the printed entries are the list's new lines,
their reasons to be carried over.
"""
import json
import os
import sys


def untaken_in(report):
    """Each source line of the report with an untaken branch: (untaken, branches) by FILE:LINE."""
    lines = {}
    for source in json.load(open(report, encoding="utf-8"))["files"]:
        for line in source["lines"]:
            branches = line["branches"]
            untaken = sum(1 for branch in branches if branch["count"] == 0)
            if untaken:
                lines[f"{source['file']}:{line['line_number']}"] = (untaken, len(branches))
    return lines


def listed_in(path, faults):
    """The list's entries: (untaken, branches) by FILE:LINE."""
    entries = {}
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split(maxsplit=2)
            counts = fields[1].split("/") if len(fields) > 1 else []
            if len(fields) < 3 or len(counts) != 2 or not all(c.isdigit() for c in counts):
                faults.append(f"{path}:{number}: not FILE:LINE UNTAKEN/BRANCHES REASON")
                continue
            entries[fields[0]] = (int(counts[0]), int(counts[1]))
    return entries


def source_line(place):
    path, number = place.rsplit(":", 1)
    try:
        with open(path, encoding="utf-8") as text:
            return text.read().split("\n")[int(number) - 1].strip()
    except OSError:
        return "?"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    report, listing = sys.argv[1:]
    faults = []
    untaken = untaken_in(report)
    listed = listed_in(listing, faults)
    for place, (count, total) in sorted(untaken.items()):
        if listed.get(place) != (count, total):
            stated = "is not in the list" if place not in listed else \
                f"is listed with {listed[place][0]}/{listed[place][1]}"
            faults.append(f"{place} leaves {count} of {total} branches untaken and {stated}: "
                          f"{source_line(place)}\n    {place} {count}/{total} <why no test takes it>")
    for place in sorted(set(listed) - set(untaken)):
        faults.append(f"{place} is listed, and its branches are all taken now: take it out of "
                      f"{os.path.basename(listing)}")
    for fault in faults:
        print(f"coverage_gate: {fault}", file=sys.stderr)
    if faults:
        return 1
    print(f"coverage_gate: the {len(untaken)} lines with untaken branches are the ones {listing} "
          f"lists, each with its reason")
    return 0


if __name__ == "__main__":
    sys.exit(main())
