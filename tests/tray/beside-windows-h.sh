#!/bin/sh
# The tray component compiles with <windows.h> included before it, as the
# Win32 shell includes it: none of its names may collide with that header's
# macros. Usage: beside-windows-h.sh COMPILER SOURCE_DIR
set -eu
compiler=$1
root=$2
compile() {
  "$compiler" -std=c++20 -Wall -Wextra -Wpedantic -Werror -include windows.h \
    -I"$root/calc" -I"$root/tray" -fsyntax-only -x c++ "$@"
}
status=0
# All headers in one unit after <windows.h>, then each source.
for header in "$root"/tray/*.h; do
  printf '#include "%s"\n' "$header"
done | compile - || status=1
for file in "$root"/tray/*.cpp; do
  compile "$file" || { echo "not compilable beside <windows.h>: ${file#"$root"/}" >&2; status=1; }
done
exit $status
