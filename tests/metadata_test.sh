#!/usr/bin/env bash
# What a packager reads upstream agrees with the build: NEWS's newest entry is of the version CMake
# holds, dated on the day of the release's time, and its entries go from the newest to the
# oldest; SECURITY.md names the contact that the packages name.
#
#   tests/metadata_test.sh SOURCE_DIR VERSION EPOCH CONTACT
set -euo pipefail
(($# == 4)) || { echo "usage: tests/metadata_test.sh SOURCE_DIR VERSION EPOCH CONTACT" >&2; exit 1; }
source_dir=$1 version=$2 epoch=$3 contact=$4
fail() { echo "metadata_test: $*" >&2; exit 1; }

mapfile -t entries < <(sed -n 's/^addrpeek \([0-9][0-9.]*\) (\([0-9-]*\))$/\1 \2/p' "$source_dir/NEWS")
((${#entries[@]} > 0)) || fail "NEWS has no entry 'addrpeek VERSION (YYYY-MM-DD)'"
day=$(date -u -d "@$epoch" +%F)
[[ ${entries[0]} == "$version $day" ]] ||
  fail "NEWS's newest entry is '${entries[0]}', not '$version $day' (the version and the release's day)"
newest_first=$(printf '%s\n' "${entries[@]}" | cut -d ' ' -f 1 | sort -V -r -u)
[[ $newest_first == "$(printf '%s\n' "${entries[@]}" | cut -d ' ' -f 1)" ]] ||
  fail "NEWS's entries are not each of its own version, newest first: ${entries[*]}"
grep -qF "$contact" "$source_dir/SECURITY.md" || fail "SECURITY.md does not name the contact $contact"
echo "metadata_test: NEWS begins with $version of $day; SECURITY.md names $contact"
