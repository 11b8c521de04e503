#!/usr/bin/env python3
"""The values of a registry export that regedit /E wrote (UTF-16, REGEDIT5), for the MSI test
(tests/msi_test.sh), read exactly, whatever the characters of a folder's name.

    registry_values.py FILE

Prints each key on a line of its own, then each of its values as NAME, a tab, and the value: a
string as it is, an expandable or multiple string (hex(2), hex(7)) decoded, multiple strings
joined by ";", a number (dword) in decimal.
"""
import sys


def text(value):
    """A quoted string of a .reg file, its backslash escapes undone."""
    out, escaped = [], False
    for char in value[1:-1]:
        if escaped or char != "\\":
            out.append(char)
            escaped = False
        else:
            escaped = True
    return "".join(out)


def decoded(value):
    kind, _, data = value.partition(":")
    if kind == "dword":
        return str(int(data, 16))
    raw = bytes(int(byte, 16) for byte in data.split(",") if byte)
    strings = raw.decode("utf-16-le").split("\0")
    return ";".join(s for s in strings if s) if kind == "hex(7)" else strings[0]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    with open(sys.argv[1], encoding="utf-16") as export:
        lines = export.read().replace("\\\n", "").splitlines()
    for line in lines:
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            print(line[1:-1])
        elif line.startswith('"') and '"=' in line:
            name, _, value = line.partition('"=')
            print(text(name + '"') + "\t" + (text(value) if value.startswith('"') else decoded(value)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
