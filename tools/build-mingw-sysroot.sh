#!/bin/bash
# build-mingw-sysroot.sh - rebuild the 64-bit Windows (mingw-w64, posix threads) sysroot
# from Debian 12's own source packages:
#   zlib, OpenSSL 3.0, libzip, libxlsxwriter, googletest (gtest + gmock) and a STATIC
#   Qt 6.4.2 (qt6-base: Core, Gui, Widgets, Network, Test + the Windows platform plugin).
# Everything is a static library, installed into one prefix.
#
# Usage (as root on Debian 12, network access to Debian's archive only):
#   bash build-mingw-sysroot.sh                # all steps
#   bash build-mingw-sysroot.sh qt package     # only some steps, in the order given
# Steps: deps sources zlib openssl libzip xlsxwriter googletest qt package
# Variables: WORK (default /tmp/mingw-build), PREFIX (default /tmp/mingw-sysroot),
#   JOBS (default nproc), KEEP_BUILD=1 (reuse build dirs), OUT (tarball, default ./mingw-sysroot.tar.zst next to this script).
# Uses the project's cmake/mingw-toolchain.cmake. tools/test.sh runs it when no prebuilt
# sysroot is at hand, with PREFIX in the user's cache and the step "package" left out.
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
WORK=${WORK:-/tmp/mingw-build}
PREFIX=${PREFIX:-/tmp/mingw-sysroot}
JOBS=${JOBS:-$(nproc)}
OUT=${OUT:-$HERE/mingw-sysroot.tar.zst}
TOOLCHAIN=$HERE/../cmake/mingw-toolchain.cmake
TRIPLE=x86_64-w64-mingw32
export PATH=/usr/bin:/bin:/usr/sbin:/sbin:$PATH

log() { printf '\n=== [%s] %s\n' "$(date +%T)" "$*"; }

step_deps() {
  log "deps: deb-src entry, build tools"
  if [ ! -e /etc/apt/sources.list.d/debian-src.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > /etc/apt/sources.list.d/debian-src.sources
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    dpkg-dev g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    cmake ninja-build perl make qt6-base-dev qt6-base-dev-tools zstd xz-utils
}

# apt-get source PKG, newest version first; falls back to an older version when the
# archive lacks a file of the newest one (seen: security-updated .dsc answering 404).
get_src() {
  local pkg=$1 v
  if srcdir "$pkg" >/dev/null 2>&1; then return 0; fi
  for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -u -V -r); do
    if apt-get source "$pkg=$v"; then return 0; fi
    echo "apt-get source $pkg=$v failed, trying an older version" >&2
  done
  echo "no source package for $pkg" >&2; return 1
}
srcdir() { ls -d "$WORK/$1"-[0-9]*/ 2>/dev/null | sort -V | tail -n1 | grep . ; }

step_sources() {
  log "sources"
  mkdir -p "$WORK"; cd "$WORK"
  for p in zlib openssl libzip libxlsxwriter googletest qt6-base; do get_src "$p"; done
  ls -d "$WORK"/*/
}

cmake_cross() { # SRC BUILD [cmake args...]
  local src=$1 bld=$2; shift 2
  [ "${KEEP_BUILD:-0}" = 1 ] || rm -rf "$bld"   # KEEP_BUILD=1: reconfigure in place
  cmake -S "$src" -B "$bld" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DMINGW_SYSROOT="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$bld" --parallel "$JOBS"
  cmake --install "$bld"
}

step_zlib() {
  log "zlib"
  local s; s=$(srcdir zlib); cd "$s"
  [ -f Makefile ] && make distclean >/dev/null 2>&1 || true
  CHOST=$TRIPLE CC=$TRIPLE-gcc-posix AR=$TRIPLE-ar RANLIB=$TRIPLE-ranlib CFLAGS="-O2" \
    ./configure --static --prefix="$PREFIX"
  make -j"$JOBS" libz.a
  make install
}

step_openssl() {
  log "openssl"
  local s; s=$(srcdir openssl); cd "$s"
  [ -f Makefile ] && make distclean >/dev/null 2>&1 || true
  CC=gcc-posix ./Configure mingw64 --cross-compile-prefix=$TRIPLE- no-tests no-shared \
    --prefix="$PREFIX" --libdir=lib --release
  make -j"$JOBS" build_libs
  make install_dev
}

step_libzip() {
  log "libzip"
  local s; s=$(srcdir libzip)
  # The shipped config leaves the static library's dependencies out; add them.
  sed -i -e 's|^#include(CMakeFindDependencyMacro)|include(CMakeFindDependencyMacro)|' \
         -e 's|^#find_dependency(ZLIB::ZLIB)|find_dependency(ZLIB)\nfind_dependency(OpenSSL)|' \
      "$s/libzip-config.cmake.in"
  cmake_cross "$s" "$WORK/build-libzip" \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_OPENSSL=ON \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

step_xlsxwriter() {
  log "libxlsxwriter"
  local s; s=$(srcdir libxlsxwriter)
  cmake_cross "$s" "$WORK/build-xlsxwriter" \
    -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
  # It installs no CMake package: add one (target xlsxwriter::xlsxwriter).
  mkdir -p "$PREFIX/lib/cmake/xlsxwriter"
  cat > "$PREFIX/lib/cmake/xlsxwriter/xlsxwriter-config.cmake" <<'EOF'
# xlsxwriter::xlsxwriter - static libxlsxwriter (bundled minizip) from the mingw sysroot
include(CMakeFindDependencyMacro)
find_dependency(ZLIB)
get_filename_component(_xlsxwriter_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET xlsxwriter::xlsxwriter)
  add_library(xlsxwriter::xlsxwriter STATIC IMPORTED)
  set_target_properties(xlsxwriter::xlsxwriter PROPERTIES
    IMPORTED_LOCATION "${_xlsxwriter_prefix}/lib/libxlsxwriter.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_xlsxwriter_prefix}/include"
    INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
endif()
set(xlsxwriter_FOUND TRUE)
unset(_xlsxwriter_prefix)
EOF
}

step_googletest() {
  log "googletest"
  local s; s=$(srcdir googletest)
  # gtest_disable_pthreads: use Win32 threading like a consumer's gtest-port.h does
  # (mingw-posix would otherwise build the library with GTEST_HAS_PTHREAD=1 => ODR mismatch).
  cmake_cross "$s" "$WORK/build-googletest" \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
}

step_qt() {
  log "qt6-base (static)"
  local s; s=$(srcdir qt6-base)
  # Qt's own configure: static release, only Core/Gui/Widgets/Network/Test + windows QPA.
  # The Debian (dfsg) source lacks src/3rdparty/wintab, hence no tablet events.
  # -no-opengl needs INPUT_opengl=no (FEATURE_opengl=OFF alone leaves dynamicgl on, which
  # breaks qwindowswindow.cpp); directwrite3 is only compiled into QtGui together with
  # direct2d, so it goes off with it (GDI font database + DirectWrite engine remain).
  cmake_cross "$s" "$WORK/build-qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF \
    -DFEATURE_static_runtime=ON -DFEATURE_pkg_config=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF -DFEATURE_dynamicgl=OFF \
    -DFEATURE_opengles2=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_testlib=ON \
    -DFEATURE_widgets=ON -DFEATURE_gui=ON -DFEATURE_network=ON \
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF \
    -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_zstd=OFF -DFEATURE_brotli=OFF \
    -DFEATURE_libproxy=OFF -DFEATURE_gssapi=OFF \
    -DFEATURE_androiddeployqt=OFF -DFEATURE_windeployqt=OFF -DFEATURE_macdeployqt=OFF \
    -DFEATURE_system_zlib=ON -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_openssl=ON -DFEATURE_openssl_linked=ON -DFEATURE_schannel=ON \
    -DOPENSSL_ROOT_DIR="$PREFIX" -DOPENSSL_USE_STATIC_LIBS=ON
}

step_package() {
  log "package -> $OUT"
  # Drop what building against the sysroot does not need (docs, man pages, debug info).
  rm -rf "$PREFIX"/share/man "$PREFIX"/share/doc "$PREFIX"/doc "$PREFIX"/libexec
  find "$PREFIX" \( -name '*.a' -o -name '*.obj' \) -exec $TRIPLE-strip --strip-debug {} +
  local parent base
  parent=$(dirname "$PREFIX"); base=$(basename "$PREFIX")
  mkdir -p "$(dirname "$OUT")"
  tar -C "$parent" --sort=name --owner=0 --group=0 --numeric-owner -cf - "$base" \
    | zstd -19 --long=27 -T0 -q -f -o "$OUT"
  du -sh "$PREFIX"; ls -l "$OUT"
}

steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=(deps sources zlib openssl libzip xlsxwriter googletest qt package)
mkdir -p "$WORK" "$PREFIX"
for st in "${steps[@]}"; do
  start=$(date +%s)
  "step_$st"
  log "step $st took $(( $(date +%s) - start )) s"
done
