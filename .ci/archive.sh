# The Debian archive this machine takes its packages from, for .ci/install and the roots that CI
# makes of other Debian releases. Sourced.
# shellcheck shell=bash

# The address of the first archive that apt's sources take the suite bookworm from (the machine's
# mirror or proxy, where it has one): one-line sources ("deb [options] URI bookworm ...") and
# deb822 stanzas (URIs: and Suites:). Nothing where they name none.
bookworm_archive() {
  {
    awk '$1 == "deb" { i = $2 ~ /^\[/ ? 3 : 2; while ($(i - 1) !~ /\]$/ && i > 2 && i < NF) i++
      if ($(i + 1) == "bookworm") print $i }' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
      2>/dev/null || true
    awk 'function flush() { if (uri != "" && suite) print uri; uri = ""; suite = 0 }
      FNR == 1 || /^[[:space:]]*$/ { flush() }
      $1 == "URIs:" { uri = $2 }
      $1 == "Suites:" { for (i = 2; i <= NF; i++) if ($i == "bookworm") suite = 1 }
      END { flush() }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true
  } | sed -n 1p
}

