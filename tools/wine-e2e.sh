#!/usr/bin/env bash
# The end-to-end runs of the Windows build under Wine + Xvfb: the real kelmarin.exe and its
# real window against the fake SAP GUI and the fake VPN clients, the long runs included
# (the failed-logon run waits out the window watch's 25 seconds, so CI leaves it out).
#   tools/wine-e2e.sh [gtest filter]          e.g. tools/wine-e2e.sh 'ProgramConnect.*'
# Screenshots land in build/mingw/screenshots/e2e_*.png.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"
filter=${1:-*}
ensure_sysroot
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$JOBS" --target test_e2e
export KELMARIN_E2E_LONG=1
# A prefix apart from the other test runs: these runs put credentials into its vault.
export WINEPREFIX=${KELMARIN_E2E_WINEPREFIX:-$CACHE/wine-e2e-runs}
timeout 900 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  bash tools/wine-prefix-setup.sh --server --unmanaged >/dev/null
  /usr/lib/wine/wine64 build/mingw/tests/test_e2e.exe --gtest_filter="$0"; rc=$?
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  exit $rc' "$filter"
echo "screenshots: $ROOT/build/mingw/screenshots/e2e_*.png"
