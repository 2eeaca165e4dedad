#!/usr/bin/env bash
# Runs the Windows build's tests under Wine inside a virtual X display.
#   tools/wine-ctest.sh [BUILD_DIR] [ctest args...]     (BUILD_DIR default: build/mingw)
# WINEPREFIX defaults to a prefix in the user's cache; give each parallel run its own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/mingw}; shift || true
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/kelmarin/wine}
mkdir -p "$(dirname "$WINEPREFIX")"
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  bash "$0/wine-prefix-setup.sh" --server --unmanaged >/dev/null
  # Right after the server and its helpers start, the first program may exit at once with
  # no output (seen once for the first suite); a trivial program first takes that moment.
  for _ in 1 2 3 4 5; do
    /usr/lib/wine/wine64 cmd /c exit 0 </dev/null >/dev/null 2>&1 && break
    sleep 1
  done
  ctest --test-dir "$1" --output-on-failure "${@:2}"; rc=$?
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  exit $rc' "$here" "$build" "$@"
