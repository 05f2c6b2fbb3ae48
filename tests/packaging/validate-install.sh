#!/usr/bin/env bash
# Installs into a scratch root and validates the desktop entry and the
# AppStream metainfo there.
#   validate-install.sh BUILD_DIR VERSION   (VERSION as the metainfo gives it)
set -euo pipefail
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$1" --prefix /usr >/dev/null
desktop-file-validate "$root/usr/share/applications/com.example.pricecalc.desktop"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/com.example.pricecalc.metainfo.xml"
grep -q "release version=\"$2\"" "$root/usr/share/metainfo/com.example.pricecalc.metainfo.xml"
for size in 16 22 24 32 48 64 128 256; do
  identify -format '%wx%h\n' "$root/usr/share/icons/hicolor/${size}x${size}/apps/com.example.pricecalc.png" |
    grep -qx "${size}x${size}"
done
echo "1 passed, 0 failed"
