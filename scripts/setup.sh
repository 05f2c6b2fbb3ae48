#!/usr/bin/env bash
# Installs every Debian package that building, running and testing pricecalc
# needs. Idempotent; run as root on Debian 12.
set -euo pipefail

packages=(
  # build
  cmake g++ clang libclang-rt-14-dev make pkg-config
  # calculation core: tests and benchmarks
  libgtest-dev libbenchmark-dev locales
  # window, dialogs, tray icon, banner
  qt6-base-dev qt6-base-dev-tools libgl-dev libjpeg-dev libxcb1-dev qt6-wayland
  xfonts-wqy fonts-urw-base35 fonts-dejavu-core fonts-arphic-uming
  # end-to-end tests on a real X server
  xvfb openbox trayer xdotool xclip x11-utils imagemagick
  at-spi2-core python3-pyatspi python3-gi dbus
  # ... on other desktops: a StatusNotifier host, Wayland, no display
  xfce4-panel xfconf weston
  # side-by-side start-up benchmark; the price-list benchmark's peer
  galculator python3-xlib valgrind python3-pandas time
  # packaging
  dpkg-dev file desktop-file-utils appstream
  # the core with clang and libc++
  libc++-dev libc++abi-dev
  # the browser edition: the core in wasm, its tests in node and chromium
  emscripten nodejs chromium
  # the Windows edition: cross compiler, libjpeg-turbo's SIMD code, Wine for
  # its tests with a font that has the Chinese glyphs, the installer
  g++-mingw-w64-x86-64 nasm wine wine64 fonts-wqy-microhei nsis
  # price lists: the spreadsheet writers that make the XLSX tests' workbooks
  # and read them back, and the XLSX benchmark's peer
  python3-openpyxl python3-xlsxwriter
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

# npm comes with node from some sources and as its own package from Debian.
if ! command -v npm >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: npm is missing and installing it needs root" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm
fi

# libjpeg-turbo for the Windows edition, and zlib, expat and libxlsxwriter
# for the price lists of the Windows and wasm editions, come from Debian's
# source packages, downloaded here with the packages; the build trees compile
# them without the network.
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/windows-libjpeg.sh" fetch "$top/.cache/debian-source"
bash "$top/scripts/spreadsheet-libs.sh" fetch "$top/.cache/debian-source"
