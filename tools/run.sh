#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it against a sample SAP Logon
# landscape in a throwaway data folder.
#   tools/run.sh                      native build, in the current display
#   tools/run.sh --windows            the Windows build, under Wine in a virtual desktop (so
#                                     the window has its Windows frame)
#   tools/run.sh --large              a large user instead of the sample: 10,000 landscape
#                                     services and 2,000 own connections (the benchmark's)
#   tools/run.sh --first-run          as a new user: the welcome with the licence terms opens
#                                     (otherwise the data file says it was finished)
#   tools/run.sh --screenshot F.png   start under a virtual display (Xvfb), save a screenshot
#                                     after a few seconds (SECONDS_BEFORE_SHOT, default 6), then quit
# Without a display the program is started under Xvfb, and a screenshot is saved to
# build/kelmarin-screenshot.png unless --screenshot names another file.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

windows=0 shot="" large=0 first_run=0
while [ $# -gt 0 ]; do
  case $1 in
    --windows) windows=1 ;;
    --large) large=1 ;;
    --first-run) first_run=1 ;;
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
targets=(kelmarin kelmarin_snap)
[ $large = 1 ] && targets+=(kelmarin_fixture)
cmake --build --preset native -j "$JOBS" --target "${targets[@]}"
if [ $windows = 1 ]; then
  ensure_sysroot
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw -j "$JOBS" --target kelmarin
fi

# A throwaway data folder and a roaming folder holding the sample landscape, with a few own
# connections and profiles of the user's own beside it.
play=$(mktemp -d "${TMPDIR:-/tmp}/kelmarin-run.XXXXXX")
mkdir -p "$play/data" "$play/roaming/SAP/Common"
if [ $large = 1 ]; then
  build/native/bench/kelmarin_fixture "$play/data" "$play/roaming"
else
  cp resources/sample/SAPUILandscape.xml "$play/roaming/SAP/Common/"
  cat > "$play/data/kelmarin_data.json" <<'JSON'
{
  "settings": {},
  "profiles": {
    "5e1a9f10-0001-4c2e-9a00-000000000001": {
      "name": "NWT Development", "sid": "NWD", "favorite": true, "color": "green",
      "logins": [
        {"id": "l-run0000001", "client": "100", "user": "DEVELOPER", "language": "EN", "remember_pw": false,
         "pw_mode": "auto", "last_connected": "20.12.2026 09:15", "last_ts": "2026-12-20T09:15:02"},
        {"id": "l-run0000002", "client": "200", "user": "TESTER", "language": "DE", "remember_pw": false,
         "pw_mode": "manual"}
      ],
      "default_login": "l-run0000001"
    },
    "5e1a9f10-0003-4c2e-9a00-000000000003": {
      "name": "NWT Production", "sid": "NWP", "color": "red",
      "logins": [{"id": "l-run0000003", "client": "100", "user": "FIREFIGHT", "language": "EN", "remember_pw": false,
                  "pw_mode": "auto"}]
    }
  },
  "connections": {
    "c-run000000001": {"name": "Own sandbox", "sid": "OWN", "type": "AS", "host": "sandbox.local", "instance": "00",
                       "folder": "My systems"},
    "c-run000000002": {"name": "Partner S/4 via router", "sid": "PS4", "type": "AS", "host": "s4.partner.example",
                       "instance": "01", "router": "gw.partner.example", "folder": "My systems / Partners"},
    "c-run000000003": {"name": "Loose connection", "sid": "LSE", "type": "MS", "host": "ms.example", "port": "3601",
                       "group": "SPACE"}
  }
}
JSON
fi
# A finished welcome with accepted terms, unless the first start is what is to be seen.
python3 - "$play/data/kelmarin_data.json" $first_run <<'PY'
import collections, json, sys
path, first_run = sys.argv[1], sys.argv[2] == "1"
with open(path, encoding="utf-8") as f:
    doc = json.load(f, object_pairs_hook=collections.OrderedDict)
settings = doc.setdefault("settings", collections.OrderedDict())
for key, value in (("welcome_done", True), ("eula_accepted", "1")):
    if first_run:
        settings.pop(key, None)
    else:
        settings[key] = value
with open(path, "w", encoding="utf-8") as f:
    json.dump(doc, f, ensure_ascii=False, indent=2)
PY
export KELMARIN_DATA_DIR=$play/data APPDATA=$play/roaming
echo "data folder: $KELMARIN_DATA_DIR"

if [ $windows = 1 ]; then
  # A Wine prefix of its own: the sample landscape put into it below must never reach the
  # prefix the test runs use, where a landscape in the roaming folder changes what they see.
  export WINEPREFIX=${KELMARIN_RUN_WINEPREFIX:-$CACHE/wine-run}
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Wine sets APPDATA itself: put the sample where the Windows program looks for it.
  # A virtual desktop gives the window the frame and title bar Windows draws.
  run=(/usr/lib/wine/wine64 explorer /desktop=Kelmarin,1400x860 "$ROOT/build/mingw/kelmarin.exe")
  export KELMARIN_DATA_DIR="Z:$play/data"
  prepare='bash tools/wine-prefix-setup.sh --server >/dev/null
           roam=$(/usr/lib/wine/wine64 cmd /c echo %APPDATA% 2>/dev/null | tr -d "\r")
           unixroam=$(/usr/lib/wine/wine64 winepath -u "$roam" 2>/dev/null | tr -d "\r")
           [ -n "$unixroam" ] && mkdir -p "$unixroam/SAP/Common" && cp -f "$APPDATA/SAP/Common/SAPUILandscape.xml" "$unixroam/SAP/Common/" || true'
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
