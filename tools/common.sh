# Shared by tools/run.sh and tools/test.sh: packages, the mingw sysroot, the Wine prefix.
# shellcheck shell=bash

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/kelmarin
JOBS=${JOBS:-$(nproc)}

NATIVE_PACKAGES=(build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  libssl-dev nlohmann-json3-dev libzip-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev
  clang libclang-rt-14-dev python3 python3-cryptography
  xvfb xauth x11-apps libreoffice-calc-nogui)
# fonts-wine and fonts-dejavu-core: the faces that wine-prefix-setup.sh copies into each prefix
# (Wine only recommends its fonts, and recommendations are not installed here).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  zstd wine fonts-wine fonts-dejavu-core)

say() { printf '\n==> %s\n' "$*"; }

# Installs the Debian packages that are not there yet.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Makes the Windows libraries available: the prebuilt sysroot beside the project when it
# is there, else built once from Debian's source packages (about six minutes).
ensure_sysroot() {
  export KELMARIN_MINGW_SYSROOT=$CACHE/mingw-sysroot
  local tarball=$ROOT/../shared/toolchains/mingw-sysroot.tar.zst
  local stamp=$CACHE/mingw-sysroot.stamp
  if [ -f "$tarball" ]; then
    local want
    want=$(stat -c '%s %Y' "$tarball")
    if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ] || [ ! -d "$KELMARIN_MINGW_SYSROOT/lib/cmake/Qt6" ]; then
      say "unpacking the mingw sysroot into $CACHE"
      rm -rf "$KELMARIN_MINGW_SYSROOT"; mkdir -p "$CACHE"
      tar --zstd -xf "$tarball" -C "$CACHE"
      echo "$want" > "$stamp"
    fi
  elif [ ! -d "$KELMARIN_MINGW_SYSROOT/lib/cmake/Qt6" ]; then
    say "building the mingw sysroot from Debian's source packages"
    WORK=$CACHE/sysroot-build PREFIX=$KELMARIN_MINGW_SYSROOT \
      bash "$ROOT/tools/build-mingw-sysroot.sh" deps sources zlib openssl libzip xlsxwriter googletest qt
    echo built > "$stamp"
  fi
}

export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$CACHE/wine}
