#!/usr/bin/env bash
# Publishing (.ci/publish) as a publisher meets it: killed by SIGKILL, which no trap sees, at
# moments spread over its run, it leaves the repositories whole at every moment, the older
# release's or the newer one's (tests/release_checks.py served), and the same command run again
# finishes it. The release published now, published again, changes nothing that clients see;
# an older one, and another build of the published version, are refused; a second publishing
# beside a running one is refused; --resign switches to a whole tree too.
#
#   tests/publish_test.sh RELEASE_DIR NEWER_RELEASE_DIR SIGNING_KEY
#
# Both releases were signed by the secret key in the file SIGNING_KEY. Paths are the caller's.
set -euo pipefail
# shellcheck source=.ci/lib.sh
source "$(dirname "$0")/../.ci/lib.sh"
(($# == 3)) || fail "usage: tests/publish_test.sh RELEASE_DIR NEWER_RELEASE_DIR SIGNING_KEY"
dist=$(caller_path "$1") newer=$(caller_path "$2") signing_key=$(caller_path "$3")
cd "$top"
work=$(mktemp -d)
# The publishings killed here leave their scratch folders and gpg's agents behind: both kept in
# this test's folder, and the agents stopped with it.
clean_up() {
  local socket
  find "$work" -name S.gpg-agent -print0 2>/dev/null | while IFS= read -r -d '' socket; do
    gpgconf --homedir "$(dirname "$socket")" --kill all 2>/dev/null || true
  done
  rm -rf "$work"
  faked_time_done
}
trap clean_up EXIT
faked_time_setup
export TMPDIR=$work
published=$work/published
gpg_home=$work/gnupg
private_gpg_home "$gpg_home"
gpg --homedir "$gpg_home" --batch --quiet --import "$signing_key"
gpg --homedir "$gpg_home" --batch --export >"$work/keyring.gpg"
stop_gpg_agents

publish() {  # arguments of .ci/publish
  ADDRPEEK_SIGNING_KEY=$signing_key .ci/publish "$@" >"$work/publish.log" 2>&1 ||
    fail "publishing $* fails: $(cat "$work/publish.log")"
}
# The older release published an hour ago, so that the newer one is never dated within its second
# (and made to wait for the next).
publish_older() {
  rm -rf "$published" "$published.trees"
  at_faked_time -1h publish "$dist" "$published"
}
# The version the published repositories give, whole.
served() {
  python3 tests/release_checks.py served "$published" "$work/keyring.gpg"
}
files_of() { (cd "$published/" && find . -type f -exec sha256sum {} + | sort); }
version_of() { sed -n 's/^[0-9a-f]*  addrpeek-\([0-9.]*\)\.tar\.gz$/\1/p' "$1/SHA256SUMS"; }
old=$(version_of "$dist") new=$(version_of "$newer")

# How long a publishing of the newer release over the older one takes, in milliseconds.
publish_older
[[ $(served) == "$old" ]] || fail "the published repositories give $(served), not $old"
began=$(date +%s%N)
publish "$newer" "$published"
took=$((($(date +%s%N) - began) / 1000000))

# Killed at tries evenly spread over that time, then run again.
tries=8
seen_old=0 seen_new=0
for ((try = 1; try <= tries; try++)); do
  publish_older
  delay=$((try * took / (tries + 1)))
  setsid env ADDRPEEK_SIGNING_KEY="$signing_key" .ci/publish "$newer" "$published" >"$work/killed.log" 2>&1 &
  killed=$!
  sleep "$((delay / 1000)).$(printf %03d $((delay % 1000)))"
  kill -KILL -- -"$killed" 2>/dev/null || true
  wait "$killed" 2>/dev/null || true
  seen=$(served) || fail "killed after $delay ms, the publishing leaves repositories that are not whole"
  case $seen in
    "$old") seen_old=$((seen_old + 1)) ;;
    "$new") seen_new=$((seen_new + 1)) ;;
    *) fail "killed after $delay ms, the publishing leaves the repositories of $seen" ;;
  esac
  publish "$newer" "$published"
  [[ $(served) == "$new" ]] || fail "run again after a kill at $delay ms, the publishing gives $(served)"
done
# Only the served tree and the previous one are left, and nothing of the killed runs.
[[ $(find "$published.trees" -mindepth 1 -maxdepth 1 -type d | wc -l) == 2 ]] ||
  fail "the published trees left: $(ls -A "$published.trees")"
say "publishing killed at $tries moments over its $took ms leaves whole repositories ($seen_old times the" \
  "older release's, $seen_new times the newer one's), and run again it publishes the newer release"

# Published again, the newer release changes nothing; another build of it, and the older one, are
# refused.
before=$(files_of)
publish "$newer" "$published"
grep -q "is published in .* already: nothing changed" "$work/publish.log" ||
  fail "publishing the published release again says: $(cat "$work/publish.log")"
[[ $(files_of) == "$before" ]] || fail "publishing the published release again changed what is served"
refused() {  # what it says, arguments of .ci/publish
  if ADDRPEEK_SIGNING_KEY=$signing_key .ci/publish "${@:2}" >"$work/refused.log" 2>&1 ||
    ! grep -q "$1" "$work/refused.log"; then
    fail "publishing ${*:2} is not refused for $1: $(cat "$work/refused.log")"
  fi
  [[ $(files_of) == "$before" ]] || fail "a refused publishing of ${*:2} changed what is served"
}
refused "addrpeek $old is not newer than the published $new" "$dist" "$published"
cp -R "$newer" "$work/other-build"
echo "$(sha256sum <"$dist/SHA256SUMS" | cut -d ' ' -f 1)  extra" >>"$work/other-build/SHA256SUMS"
gpg --homedir "$gpg_home" --batch --quiet --yes --armor --detach-sign -o "$work/other-build/SHA256SUMS.asc" \
  "$work/other-build/SHA256SUMS" 2>/dev/null
cp "$dist/SHA256SUMS" "$work/other-build/extra"
stop_gpg_agents
refused "addrpeek $new is published already, made of other files" "$work/other-build" "$published"
# A second publishing while one runs, here one that holds the lock.
(flock 9; refused "is being published by another command" "$newer" "$published") 9>"$published.trees/.lock"
# A folder that is not the link publishing switches.
mkdir -p "$work/folder/deb"
if ADDRPEEK_SIGNING_KEY=$signing_key .ci/publish "$newer" "$work/folder" >"$work/refused.log" 2>&1 ||
  ! grep -q "is not the link that publishing switches" "$work/refused.log"; then
  fail "publishing into a folder that holds files is not refused: $(cat "$work/refused.log")"
fi
say "publishing the published release again changes nothing; an older one, another build of the" \
  "published one, one beside a running publishing and one into a folder of files are refused"

# Signed again, the Release is new in a whole tree, and the previous tree is left as it was.
previous=$(readlink -f "$published")
previous_files=$(cd "$previous" && find . -type f -exec sha256sum {} + | sort)
publish --resign "$published"
[[ $(readlink -f "$published") != "$previous" && $(served) == "$new" ]] ||
  fail "signed again, the published repositories are not a whole new tree"
! cmp -s "$previous/deb/dists/stable/Release" "$published/deb/dists/stable/Release" ||
  fail "signed again, the Release is the same"
[[ $(cd "$previous" && find . -type f -exec sha256sum {} + | sort) == "$previous_files" ]] ||
  fail "signing again changed the tree served before"
say "the Release signed again is served from a whole new tree; the one served before is unchanged"
