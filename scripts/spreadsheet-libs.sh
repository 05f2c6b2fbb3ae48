#!/usr/bin/env bash
# zlib with minizip, expat and libxlsxwriter for the price lists of the
# Windows and wasm editions (and natively where Debian's libxlsxwriter writes
# doubles with too few digits), from Debian's own source packages.
#
#   spreadsheet-libs.sh fetch SOURCES_DIR
#       Downloads the source packages into SOURCES_DIR (network; run by
#       scripts/setup.sh).
#   spreadsheet-libs.sh check SOURCES_DIR
#       Says which source packages are missing; fails if any is.
#   spreadsheet-libs.sh build SOURCES_DIR BUILD_DIR mingw|wasm|native [TOOLCHAIN_FILE]
#       Unpacks the packages and builds static libraries into
#       BUILD_DIR/install (no network; run by the build trees). mingw takes
#       windows/toolchain-mingw.cmake; wasm runs under emscripten's
#       emconfigure and emcmake.
# Both fetch and build return at once when their result is already there.
set -euo pipefail

fail() {
  echo "spreadsheet-libs: $*" >&2
  exit 1
}

. "$(dirname "$0")/debian-source.sh"

# The versions these builds were proved with; another version is fetched and
# proved on purpose, not picked up from the archive by chance.
packages=(zlib=1:1.2.13.dfsg-1 expat=2.5.0-1+deb12u2 libxlsxwriter=1.1.4-2)

dsc_of() {  # PACKAGE=[EPOCH:]VERSION -> the .dsc file's name
  local name=${1%%=*} version=${1#*=}
  echo "${name}_${version#*:}.dsc"
}

missing_in() {
  local sources=$1 package
  for package in "${packages[@]}"; do
    [ -f "$sources/$(dsc_of "$package")" ] || echo "$(dsc_of "$package")"
  done
}

fetch() {
  local sources=$1
  mkdir -p "$sources"
  [ -n "$(missing_in "$sources")" ] || return 0
  debian_source_download "$sources" "${packages[@]}" || fail "downloading ${packages[*]} failed"
  local missing
  missing=$(missing_in "$sources")
  [ -z "$missing" ] || fail "these source packages did not arrive: $missing"
}

check() {
  local missing
  missing=$(missing_in "$1")
  [ -z "$missing" ] || fail "missing in $1: $(echo $missing); run scripts/setup.sh"
}

unpack() {  # NAME -> BUILD_DIR/source/NAME, fresh
  local package
  for package in "${packages[@]}"; do
    if [ "${package%%=*}" = "$1" ]; then
      rm -rf "$work/source/$1"
      dpkg-source --no-check -x "$sources/$(dsc_of "$package")" "$work/source/$1" >/dev/null
      return
    fi
  done
}

# Runs a step with its output in a log, naming the log when it fails.
logged() {
  local log=$1
  shift
  "$@" >>"$log" 2>&1 || fail "$(basename "$log" .log) failed for $target; see $log"
}

cmake_configure() {  # SOURCE BUILD [ARGS...] with the target's compilers
  local source=$1 build=$2
  shift 2
  local args=(-S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$install"
    -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@")
  case $target in
    mingw) cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${args[@]}" ;;
    wasm) emcmake cmake "${args[@]}" ;;
    native) cmake "${args[@]}" ;;
  esac
}

build_zlib() {
  unpack zlib
  local source=$work/source/zlib log=$work/zlib.log
  : >"$log"
  # zlib's CMake wants a win32/ folder that Debian's tarball lacks; its own
  # configure builds the static library for every target. -O3: compressing
  # the worksheet is the last step of an XLSX price list and runs alone;
  # vectorised, its window slides a sixth faster, to the same bytes.
  (
    cd "$source"
    case $target in
      mingw) logged "$log" env CHOST=x86_64-w64-mingw32 CFLAGS="-O3" ./configure --static --prefix="$install"
             logged "$log" make libz.a ;;
      wasm) logged "$log" env CFLAGS="-O3" emconfigure ./configure --static --prefix="$install"
            logged "$log" emmake make libz.a ;;
      native) logged "$log" env CFLAGS="-O3 -fPIC" ./configure --static --prefix="$install"
              logged "$log" make libz.a ;;
    esac
  )
  mkdir -p "$install/lib" "$install/include/minizip"
  cp "$source/libz.a" "$install/lib/"
  cp "$source/zlib.h" "$source/zconf.h" "$install/include/"

  # minizip beside it, laid out as Debian's libminizip-dev is; the Win32
  # file functions give wide (Unicode) file names on Windows.
  local minizip=$source/contrib/minizip cc ar files=(ioapi unzip zip) cflags=(-O2)
  case $target in
    mingw) cc=x86_64-w64-mingw32-gcc-posix ar=x86_64-w64-mingw32-ar files+=(iowin32) ;;
    wasm) cc=emcc ar=emar ;;
    native) cc=${CC:-cc} ar=ar cflags+=(-fPIC) ;;
  esac
  mkdir -p "$work/minizip"
  local file objects=()
  for file in "${files[@]}"; do
    logged "$log" "$cc" "${cflags[@]}" -I"$source" -c "$minizip/$file.c" -o "$work/minizip/$file.o"
    objects+=("$work/minizip/$file.o")
    cp "$minizip/$file.h" "$install/include/minizip/"
  done
  cp "$minizip/crypt.h" "$install/include/minizip/"
  rm -f "$install/lib/libminizip.a"
  logged "$log" "$ar" rcs "$install/lib/libminizip.a" "${objects[@]}"
}

build_expat() {
  unpack expat
  local source=$work/source/expat/expat log=$work/expat.log
  : >"$log"
  # Debian's security backport tests `#if XML_DTD == 1`, which CMake's config
  # header leaves without a value: DTD handling (and its limits against
  # entity expansion) would silently drop out.
  grep -q '^#cmakedefine XML_DTD$' "$source/expat_config.h.cmake" ||
    fail "expat_config.h.cmake no longer has the line this build mends"
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$source/expat_config.h.cmake"
  logged "$log" cmake_configure "$source" "$work/build/expat" \
    -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
    -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF
  logged "$log" cmake --build "$work/build/expat" --parallel 2
  logged "$log" cmake --install "$work/build/expat"
}

build_libxlsxwriter() {
  unpack libxlsxwriter
  local source=$work/source/libxlsxwriter log=$work/libxlsxwriter.log
  : >"$log"
  # With MinGW the library drops its Win32 file opening and takes file names
  # in the ANSI code page: a Chinese file name could not be written. Its
  # Win32 path (UTF-8 names through _wfopen and minizip's wide functions)
  # serves MinGW as it serves MSVC.
  local file
  for file in src/packager.c src/utility.c; do
    grep -q '^#ifdef __MINGW32__$' "$source/$file" || fail "$file no longer has the MinGW case this build mends"
    sed -i '/^#ifdef __MINGW32__$/,/^#endif$/d' "$source/$file"
  done
  # zlib's fastest level: a price list's worksheet is tens of megabytes of
  # XML, which level 6 takes most of the run to compress into a file only a
  # quarter smaller.
  grep -q 'Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,' "$source/src/packager.c" ||
    fail "src/packager.c no longer has the compression level this build sets"
  sed -i 's/Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,/Z_DEFLATED, Z_BEST_SPEED, 0,/' "$source/src/packager.c"
  # Doubles in full: without the dtoa library they are written with %.16G,
  # and DBL_MAX reads back as infinity.
  logged "$log" cmake_configure "$source" "$work/build/libxlsxwriter" \
    -DUSE_DTOA_LIBRARY=ON -DUSE_SYSTEM_MINIZIP=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DZLIB_INCLUDE_DIR="$install/include" -DZLIB_LIBRARY="$install/lib/libz.a" \
    -DMINIZIP_INCLUDE_DIR="$install/include" -DMINIZIP_LIBRARY="$install/lib/libminizip.a"
  logged "$log" cmake --build "$work/build/libxlsxwriter" --parallel 2
  logged "$log" cmake --install "$work/build/libxlsxwriter"
}

build() {
  target=$3 toolchain=${4:-}
  [ -d "$1" ] || fail "no folder $1; run scripts/setup.sh"
  mkdir -p "$2"
  # Absolute: zlib's configure runs inside its source folder.
  sources=$(cd "$1" && pwd) work=$(cd "$2" && pwd)
  install=$work/install
  case $target in
    mingw) [ -f "$toolchain" ] || fail "the mingw target needs the toolchain file"
           toolchain=$(cd "$(dirname "$toolchain")" && pwd)/$(basename "$toolchain") ;;
    wasm) command -v emcmake >/dev/null || fail "emscripten's emcmake is not on the PATH" ;;
    native) ;;
    *) fail "unknown target '$target' (mingw, wasm or native)" ;;
  esac
  # A stamp naming the packages: a build of other versions starts afresh.
  local stamp="$install/built-from" wanted
  wanted="$target ${packages[*]} deflate-fastest zlib-O3"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    return 0
  fi
  check "$sources"
  rm -rf "$work/source" "$work/build" "$work/minizip" "$install"
  mkdir -p "$work/source" "$install"
  build_zlib
  build_expat
  build_libxlsxwriter
  echo "$wanted" >"$stamp"
}

case "${1:-}" in
  fetch) [ $# -eq 2 ] || fail "usage: $0 fetch SOURCES_DIR"; fetch "$2" ;;
  check) [ $# -eq 2 ] || fail "usage: $0 check SOURCES_DIR"; check "$2" ;;
  build) [ $# -eq 4 ] || [ $# -eq 5 ] || fail "usage: $0 build SOURCES_DIR BUILD_DIR mingw|wasm|native [TOOLCHAIN_FILE]"
         build "$2" "$3" "$4" "${5:-}" ;;
  *) fail "usage: $0 fetch SOURCES_DIR | check SOURCES_DIR | build SOURCES_DIR BUILD_DIR TARGET [TOOLCHAIN_FILE]" ;;
esac
