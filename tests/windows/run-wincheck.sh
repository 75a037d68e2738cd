#!/bin/sh
# Runs the Windows test host under 64-bit Wine: run-wincheck.sh <wincheck.exe> <plug-in.dll> <prefix>
# Exit code 77 (skipped) when Wine or one of the built files is missing.
exe=$1 dll=$2 prefix=$3
wine=$(command -v wine64 || true)
# Debian keeps the 64-bit loader out of PATH unless the wine wrapper package is installed.
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
[ -n "$wine" ] || wine=$(command -v wine || true)
if [ -z "$wine" ]; then echo "skipped: wine64 not installed"; exit 77; fi
for f in "$exe" "$dll"; do
  if [ ! -f "$f" ]; then echo "skipped: $f not built (scripts/build.sh win64)"; exit 77; fi
done
mkdir -p "$prefix"
# A private prefix; no Mono or Gecko installers during its creation, and no debug chatter.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" "$exe" "$dll"
rc=$?
# The prefix's server would linger a few seconds holding our output open: end it now.
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=$(command -v wineserver || true)
[ -z "$server" ] || "$server" -k 2>/dev/null
exit $rc
