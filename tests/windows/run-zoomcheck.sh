#!/bin/sh
# A host that never sends the content-scale call, on a 192 DPI Windows desktop (Wine), must get
# the editor at 200 %: runs tools/wincheck/zoomcheck.exe in a Wine prefix of its own set to 192 DPI
# and compares the editor's pixels with the Linux panel drawn at 200 %.
# run-zoomcheck.sh BITS WIN_BUILD_DIR PREFIX OUT_DIR LINUX_PANELSHOT
# It puts the display's pointer out of the way, so it takes the editor tests' lock for that display.
# Exit code 77 (skipped) without a display, Wine or the built files; under CI (CI=true) a program
# that scripts/setup.sh --test installs being missing is a failure.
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
bits=$1 build=$2 prefix=$3 out=$4 panelshot=$5
# The panel's 868 x 507 at 200 %.
size=1736x1014

wine64=$(command -v wine64 || true)
# Debian keeps the 64-bit loader out of PATH unless the wine wrapper package is installed.
[ -n "$wine64" ] || { [ -x /usr/lib/wine/wine64 ] && wine64=/usr/lib/wine/wine64; }
[ -n "$wine64" ] || missing_tool "wine64 not installed (scripts/setup.sh --test)"
if [ "$bits" = 64 ]; then
  wine=$wine64
else
  [ -x /usr/lib/wine/wine ] || missing_tool "32-bit Wine (wine32:i386) not installed (scripts/setup.sh --test)"
  wine=/usr/lib/wine/wine
  # This kernel may refuse i386 programs; then they run through qemu-i386 registered with binfmt_misc.
  if ! err=$("$wine" --version 2>&1); then
    missing_tool "32-bit Wine does not start here: $err (scripts/setup.sh --test registers qemu-i386 as root)"
  fi
fi
command -v compare >/dev/null || missing_tool "ImageMagick's compare not installed (package imagemagick, scripts/setup.sh --test)"
exe=$build/tools/wincheck/zoomcheck.exe
for f in "$exe" "$build/plugin/Quorvelan.dll"; do
  [ -f "$f" ] || { echo "skipped: $f not built (scripts/build.sh win$bits)"; exit 77; }
done
[ -n "$panelshot" ] && [ -f "$panelshot" ] || { echo "skipped: the Linux panelshot is not built"; exit 77; }
server=$(dirname "$wine64")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winegstreamer=;winedbg.exe=d"
mkdir -p "$(dirname "$prefix")" "$out"
rm -f "$out"/*.ppm "$out"/*.png "$out"/*.log
# A prefix of this test's own, made once: its desktop at 192 DPI must not reach the other Wine
# tests. Wine reads the DPI from LogPixels under HKCU\Control Panel\Desktop, else from the
# hardware profile's font key; both are set, as Windows keeps them. The server writes the
# registry files when it ends, so user.reg shows whether the setting is in place.
(
  flock 9
  if ! grep -q '^"LogPixels"=dword:000000c0' "$prefix/user.reg" 2>/dev/null; then
    start=$(date +%s)
    [ -f "$prefix/system.reg" ] || "$wine64" wineboot -i >/dev/null 2>&1
    "$wine64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
    "$wine64" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
      /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
    "$server" -w
    echo "Wine prefix at 192 DPI made in $(( $(date +%s) - start )) s"
  fi
) 9>"$prefix.lock"
grep -q '^"LogPixels"=dword:000000c0' "$prefix/user.reg" 2>/dev/null ||
  { echo "FAIL: could not set the Wine prefix $prefix to 192 DPI"; exit 1; }

start=$(date +%s)
# The host prints "zoomcheck: ok" last; 32-bit Wine under qemu may lose the exit code.
"$wine" "$exe" "$build/plugin/Quorvelan.dll" $size "$out/editor.ppm" >"$out/zoomcheck.log" 2>&1
rc=$?
# The prefix's server would linger a few seconds holding our output open: end it now.
"$server" -k 2>/dev/null
cat "$out/zoomcheck.log"
echo "zoomcheck under $bits-bit Wine at 192 DPI: $(( $(date +%s) - start )) s (exit $rc)"
grep -q "^zoomcheck: ok" "$out/zoomcheck.log" || { echo "FAIL zoomcheck under $bits-bit Wine: its log above says which check"; exit 1; }

# The same panel at 200 % through the Linux build: the artwork of that level, not the 100 % one
# stretched, so every label's glyphs are twice as tall and as sharp.
"$panelshot" --program 0 --zoom 200 "$out/linux.png" >/dev/null ||
  { echo "FAIL editor pixels: $panelshot could not draw $out/linux.png"; exit 1; }
sh "$(dirname "$0")/compare-pictures.sh" "$out/editor.ppm" "$out/linux.png" \
  "$out/editor.ppm (the DLL's editor at 192 DPI) against $out/linux.png (the Linux panel at 200 %)" \
  "editor at 192 DPI against the Linux panel at 200 %"
