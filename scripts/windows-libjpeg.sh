#!/usr/bin/env bash
# libjpeg-turbo for the Windows edition, from Debian's own source package.
#
#   windows-libjpeg.sh fetch SOURCES_DIR
#       Downloads the source package into SOURCES_DIR (network; run by
#       scripts/setup.sh). The system's apt configuration is left alone: the
#       deb-src entry, its package lists and apt's state live in SOURCES_DIR.
#   windows-libjpeg.sh build SOURCES_DIR BUILD_DIR TOOLCHAIN_FILE
#       Unpacks the package and cross-builds a static library into
#       BUILD_DIR/install (no network; run by the Windows build tree).
# Both steps return at once when their result is already there.
set -euo pipefail

fail() {
  echo "windows-libjpeg: $*" >&2
  exit 1
}

. "$(dirname "$0")/debian-source.sh"

fetch() {
  local sources=$1
  if compgen -G "$sources/libjpeg-turbo_*.dsc" >/dev/null; then
    return 0
  fi
  debian_source_download "$sources" libjpeg-turbo
  compgen -G "$sources/libjpeg-turbo_*.dsc" >/dev/null || fail "no libjpeg-turbo source package arrived"
}

build() {
  local sources=$1 build_dir=$2 toolchain=$3
  local install=$build_dir/install
  if [ -f "$install/lib/libturbojpeg.a" ] || [ -f "$install/lib/libjpeg.a" ]; then
    return 0
  fi
  local dsc
  dsc=$(compgen -G "$sources/libjpeg-turbo_*.dsc" | head -n 1) ||
    fail "no libjpeg-turbo source package in $sources; run scripts/setup.sh first"
  rm -rf "$build_dir/source" "$build_dir/build"
  mkdir -p "$build_dir"
  dpkg-source --no-check -x "$dsc" "$build_dir/source" >/dev/null
  # The library alone, static, with the SIMD code (nasm); no tools, no tests.
  cmake -S "$build_dir/source" -B "$build_dir/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$install" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0091=NEW >"$build_dir/configure.log" 2>&1 ||
    fail "configuring failed; see $build_dir/configure.log"
  cmake --build "$build_dir/build" --target jpeg-static --parallel 2 >"$build_dir/build.log" 2>&1 ||
    fail "building failed; see $build_dir/build.log"
  mkdir -p "$install/lib" "$install/include"
  cp "$build_dir/build/libjpeg.a" "$install/lib/"
  cp "$build_dir/source/jpeglib.h" "$build_dir/source/jmorecfg.h" "$build_dir/source/jerror.h" \
    "$build_dir/build/jconfig.h" "$install/include/"
}

case "${1:-}" in
  fetch) [ $# -eq 2 ] || fail "usage: $0 fetch SOURCES_DIR"; fetch "$2" ;;
  build) [ $# -eq 4 ] || fail "usage: $0 build SOURCES_DIR BUILD_DIR TOOLCHAIN_FILE"; build "$2" "$3" "$4" ;;
  *) fail "usage: $0 fetch SOURCES_DIR | build SOURCES_DIR BUILD_DIR TOOLCHAIN_FILE" ;;
esac
