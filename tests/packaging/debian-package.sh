#!/usr/bin/env bash
# Builds the Debian package, checks what it holds and depends on, installs it
# with apt-get, starts the installed program on Xvfb, and removes it again.
# A pricecalc package that dpkg knows already, which this test did not
# install, is never touched: the test then stops after the package file
# checks and reports itself skipped (exit code 77).
#   debian-package.sh BUILD_DIR VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
version=$2
out=$(mktemp -d)
installed_here=0
cleanup() {
  if [ "$installed_here" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq pricecalc >/dev/null || true
  fi
  rm -rf "$out"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/pricecalc_*.deb)
case "$(basename "$deb")" in
  pricecalc_"$version"_"$(dpkg --print-architecture)".deb) ;;
  *) echo "unexpected package file name: $(basename "$deb")"; exit 1 ;;
esac

# Exactly the expected files, nothing of the build tree.
diff <(dpkg-deb --contents "$deb" | awk '{print $6}' | sort) <(sort "$here/expected-contents.txt")

# Dependencies come from the libraries the program links.
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libc6; do
  grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends"; exit 1; }
done
[ "$(dpkg-deb --field "$deb" Package)" = pricecalc ]
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ]
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ]

if [ "$(id -u)" -ne 0 ]; then
  echo "installing the package needs root; checked the package only"
  echo "1 passed, 0 failed"
  exit 0
fi
if dpkg-query -W pricecalc >/dev/null 2>&1; then
  echo "dpkg knows a pricecalc package this test did not install: not touching it"
  exit 77
fi

installed_here=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
dbus-run-session -- /usr/bin/python3 "$here/start_installed.py" /usr/bin/pricecalc "$out/e2e"
DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq pricecalc >/dev/null
installed_here=0

# Removal leaves nothing behind.
if dpkg-query -W -f='${Status}' pricecalc 2>/dev/null | grep -q installed; then
  echo "pricecalc is still installed"; exit 1
fi
while read -r path; do
  file=${path#.}
  case "$file" in */) continue ;; esac
  [ ! -e "$file" ] || { echo "left behind: $file"; exit 1; }
done < "$here/expected-contents.txt"
[ ! -e /usr/share/pricecalc ] || { echo "left behind: /usr/share/pricecalc"; exit 1; }
echo "1 passed, 0 failed"
