#!/bin/sh
# Runs a cross-compiled test under Wine in the given prefix, with no display.
# Wine's own services start with the first program of a prefix and outlive
# it; they are handed a file, not the caller's pipe, so the caller (CTest)
# sees the end of the test itself, not of the last program in the prefix.
prefix=$1
shift
output=$(mktemp)
WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64 \
  env -u DISPLAY -u WAYLAND_DISPLAY wine "$@" >"$output" 2>&1 </dev/null
status=$?
cat "$output"
rm -f "$output"
exit $status
