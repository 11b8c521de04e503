# Checks that the package tests share, sourced by .ci/deb_package_test.sh and .ci/release_test.sh.
# Each prints why on standard error and returns non-zero when the check fails.

# lintian reports nothing on the Debian packages DEB...: no error, no warning (the overrides the
# package ships say why its static program is as it is). One run takes them all, as lintian's
# start costs more than a small package's checks.
lintian_silent() {  # deb...
  local report status=0
  report=$(lintian --fail-on error,warning "$@" 2>&1) || status=$?
  report=$(grep -v '^running with root privileges' <<<"$report" || true)
  ((status == 0)) && [[ -z $report ]] || { echo "lintian on $*: $report" >&2; return 1; }
}

# PROGRAM is static and built on musl: glibc marks every program it links with the GNU ABI note,
# musl marks none.
static_on_musl() {  # program
  [[ $(readelf -l "$1") != *INTERP* ]] || { echo "$1 is not static" >&2; return 1; }
  [[ $(readelf -n "$1") != *NT_GNU_ABI_TAG* ]] || { echo "$1 is built on glibc" >&2; return 1; }
}

# The facts the Linux build in FOLDER wrote for the release and its checks (release.sh): the
# version, the release's time, the package architectures and the emulator of its programs.
build_facts() {  # folder
  ADDRPEEK_EMULATOR=()
  # shellcheck source=/dev/null
  source "$1/release.sh"
}
