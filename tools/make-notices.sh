#!/usr/bin/env bash
# Writes resources/legal/THIRD_PARTY_NOTICES.txt from the Debian copyright files of the
# libraries that the Windows build links (the sysroot recipe builds the same upstream
# sources), followed by the full texts of the licences those files refer to.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
out="$ROOT/resources/legal/THIRD_PARTY_NOTICES.txt"
libs=(
  "Qt 6 (Qt Base: Core, Gui, Widgets, Network)|qt6-base-dev"
  "OpenSSL 3|libssl3"
  "zlib|zlib1g"
  "libzip|libzip4"
  "libxlsxwriter|libxlsxwriter4"
  "JSON for Modern C++ (nlohmann/json)|nlohmann-json3-dev"
)
licences=(LGPL-3 GPL-3 GPL-2 Apache-2.0 MPL-2.0)
rule=$(printf '=%.0s' {1..78})
{
  printf 'Kelmarin uses the following open-source libraries. Their copyright notices and\n'
  printf 'licence terms follow, and after them the full texts of the licences they name.\n\n'
  for entry in "${libs[@]}"; do printf '  - %s\n' "${entry%%|*}"; done
  printf '\n'
  for entry in "${libs[@]}"; do
    printf '%s\n%s\n%s\n\n' "$rule" "${entry%%|*}" "$rule"
    cat "/usr/share/doc/${entry##*|}/copyright"
    printf '\n'
  done
  for l in "${licences[@]}"; do
    printf '%s\nFull text: %s\n%s\n\n' "$rule" "$l" "$rule"
    cat "/usr/share/common-licenses/$l"
    printf '\n'
  done
} >"$out"
echo "wrote $out ($(wc -l <"$out") lines)"
