#!/bin/sh
# Runs the editor check under 64-bit Wine on the test display:
# run-editorcheck.sh <editorcheck.exe> <plug-in.dll> <prefix>
# It moves the display's pointer, so it takes the editor tests' lock for that display (one test
# at a time per display). Exit code 77 (skipped) without a display, Wine or the built files;
# under CI (CI=true) a program that scripts/setup.sh --test installs being missing is a failure.
missing_tool() {
  if [ "${CI:-}" = true ]; then echo "FAIL: $1; under CI set-up must have installed it"; exit 1; fi
  echo "skipped: $1"; exit 77
}
[ -n "$DISPLAY" ] || { echo "skipped: no X display (run under xvfb-run -a)"; exit 77; }
command -v flock >/dev/null 2>&1 || missing_tool "flock not installed (package util-linux)"
if [ "$1" != --locked ]; then
  name=$(printf %s "$DISPLAY" | tr '/:' '__')
  lock="${TMPDIR:-/tmp}/quorvelan-editor-tests$name.lock"
  exec flock "$lock" sh "$0" --locked "$@"
fi
shift
exe=$1 dll=$2 prefix=$3
wine=$(command -v wine64 || true)
# Debian keeps the 64-bit loader out of PATH unless the wine wrapper package is installed.
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
[ -n "$wine" ] || missing_tool "wine64 not installed (scripts/setup.sh --test)"
for f in "$exe" "$dll"; do
  [ -f "$f" ] || { echo "skipped: $f not built (scripts/build.sh win64)"; exit 77; }
done
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winegstreamer=;winedbg.exe=d"
mkdir -p "$(dirname "$prefix")"
# The prefix is made once, by whichever Wine test comes first.
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then "$wine" wineboot -i >/dev/null 2>&1; "$server" -w; fi
) 9>"$prefix.lock"
"$wine" "$exe" "$dll"
rc=$?
# The prefix's server would linger a few seconds holding our output open: end it now.
"$server" -k 2>/dev/null
exit $rc
