#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it against a sample SAP Logon
# landscape in a throwaway data folder.
#   tools/run.sh                      native build, in the current display
#   tools/run.sh --windows            the Windows build, under Wine
#   tools/run.sh --screenshot F.png   start under a virtual display (Xvfb), save a screenshot
#                                     after a few seconds (SECONDS_BEFORE_SHOT, default 6), then quit
# Without a display the program is started under Xvfb, and a screenshot is saved to
# build/kelmarin-screenshot.png unless --screenshot names another file.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

windows=0 shot=""
while [ $# -gt 0 ]; do
  case $1 in
    --windows) windows=1 ;;
    --screenshot) shot=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
if [ -z "$shot" ] && [ -z "${DISPLAY:-}" ]; then
  echo "No display here: starting under a virtual display (Xvfb) and saving a screenshot instead."
  shot=$ROOT/build/kelmarin-screenshot.png
fi

pkgs=("${NATIVE_PACKAGES[@]}")
[ $windows = 1 ] && pkgs+=("${WINDOWS_PACKAGES[@]}")
ensure_packages "${pkgs[@]}"

cmake --preset native >/dev/null
cmake --build --preset native -j "$JOBS" --target kelmarin kelmarin_snap
if [ $windows = 1 ]; then
  ensure_sysroot
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw -j "$JOBS" --target kelmarin
fi

# A throwaway data folder and a roaming folder holding the sample landscape.
play=$(mktemp -d "${TMPDIR:-/tmp}/kelmarin-run.XXXXXX")
mkdir -p "$play/data" "$play/roaming/SAP/Common"
cp resources/sample/SAPUILandscape.xml "$play/roaming/SAP/Common/"
export KELMARIN_DATA_DIR=$play/data APPDATA=$play/roaming
echo "data folder: $KELMARIN_DATA_DIR"

if [ $windows = 1 ]; then
  # Wine sets APPDATA itself: put the sample where the Windows program looks for it.
  run=(/usr/lib/wine/wine64 "$ROOT/build/mingw/kelmarin.exe")
  prepare='bash tools/wine-prefix-setup.sh --server >/dev/null
           roam=$(/usr/lib/wine/wine64 cmd /c echo %APPDATA% 2>/dev/null | tr -d "\r")
           unixroam=$(/usr/lib/wine/winepath -u "$roam" 2>/dev/null)
           [ -n "$unixroam" ] && mkdir -p "$unixroam/SAP/Common" && cp -n resources/sample/SAPUILandscape.xml "$unixroam/SAP/Common/" || true'
else
  run=("$ROOT/build/native/kelmarin")
  prepare=':'
fi

if [ -z "$shot" ]; then
  [ $windows = 1 ] && eval "$prepare"
  exec "${run[@]}"
fi

delay=${SECONDS_BEFORE_SHOT:-6}
xvfb-run -a -s "-screen 0 1440x900x24" bash -c "
  $prepare
  \"\$@\" & pid=\$!
  build/native/test-tools/kelmarin_snap '$shot' $((delay * 1000)); rc=\$?
  kill \$pid 2>/dev/null; wait \$pid 2>/dev/null
  [ $windows = 1 ] && /usr/lib/wine/wineserver -k 2>/dev/null
  exit \$rc" run "${run[@]}"
echo "screenshot saved: $shot"
