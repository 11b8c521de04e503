#!/usr/bin/env python3
"""The ZIP of a flat folder, the same bytes from the same files wherever it is made.

    zip_folder.py FOLDER ZIP EPOCH

Entries in the order of their names, each with the time EPOCH (as UTC: a ZIP entry holds a local
time) and Unix permissions, 755 for an executable file and 644 for the others, and no owner.
(cpack's ZIP records the builder's user and takes the entries in the file system's order.)
"""
import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.split("\n\n")[1])
    folder, target, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with zipfile.ZipFile(target, "w") as archive:
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            entry = zipfile.ZipInfo(name, time.gmtime(epoch)[:6])
            entry.create_system = 3  # Unix, whose permissions follow
            entry.external_attr = (0o100755 if os.access(path, os.X_OK) else 0o100644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as data:
                archive.writestr(entry, data.read(), compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main())
