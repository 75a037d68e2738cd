#!/bin/sh
# Runs the Windows test host under Wine and compares what it saw with the Linux build.
# run-wincheck.sh BITS WIN_BUILD_DIR PREFIX OUT_DIR LINUX_RENDER LINUX_PANELSHOT
#   BITS 32 or 64; the DLLs of both unique-ID variants are checked in one Wine process.
#   The editor cases run when an X display is set ($DISPLAY, e.g. under xvfb-run).
# Exit code 77 (skipped) when Wine, 32-bit Wine or one of the built files is missing; under CI
# (CI=true) a program that scripts/setup.sh --test installs being missing is a failure instead.
bits=$1 build=$2 prefix=$3 out=$4 render=$5 panelshot=$6
here=$(cd "$(dirname "$0")" && pwd)
missing_tool() {
  if [ "${CI:-}" = true ]; then echo "FAIL: $1; under CI set-up must have installed it"; exit 1; fi
  echo "skipped: $1"; exit 77
}
# Largest difference allowed between the DLL's and the Linux .so's samples (both SSE2 float).
audio_bound=${QV_WIN_AUDIO_BOUND:-1e-6}

if [ "$bits" = 64 ]; then
  wine=$(command -v wine64 || true)
  # Debian keeps the 64-bit loader out of PATH unless the wine wrapper package is installed.
  [ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
  [ -n "$wine" ] || missing_tool "wine64 not installed (scripts/setup.sh --test)"
  wine64=$wine
else
  [ -x /usr/lib/wine/wine ] || missing_tool "32-bit Wine (wine32:i386) not installed (scripts/setup.sh --test)"
  wine=/usr/lib/wine/wine
  wine64=/usr/lib/wine/wine64
  [ -x "$wine64" ] || wine64=$wine
  # This kernel may refuse i386 programs; then they run through qemu-i386 registered with binfmt_misc.
  if ! err=$("$wine" --version 2>&1); then
    missing_tool "32-bit Wine does not start here: $err (scripts/setup.sh --test registers qemu-i386 as root)"
  fi
fi
exe=$build/tools/wincheck/wincheck.exe
for f in "$exe" "$build/plugin/Quorvelan.dll" "$build/plugin/Quorvelan-k4z9.dll" "$render"; do
  [ -f "$f" ] || { echo "skipped: $f not built (scripts/build.sh win$bits)"; exit 77; }
done
server=$(dirname "$wine64")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)

# One prefix for both bitnesses, made once per build tree; the lock keeps two tests from making it at once.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winegstreamer=;winedbg.exe=d"
mkdir -p "$(dirname "$prefix")" "$out"
rm -f "$out"/*.f32 "$out"/*.ppm "$out"/*.png "$out"/*.wav "$out/ready" "$out/done"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    start=$(date +%s)
    "$wine64" wineboot -i >/dev/null 2>&1
    "$server" -w
    echo "Wine prefix made in $(( $(date +%s) - start )) s"
  fi
) 9>"$prefix.lock"

editor=""
skipped=""
if [ -z "$DISPLAY" ]; then
  echo "editor cases skipped: no X display (DISPLAY unset)"
else
  # The editor's pixels are compared with ImageMagick's compare.
  command -v compare >/dev/null || missing_tool "ImageMagick's compare not installed (package imagemagick, scripts/setup.sh --test)"
  if ! command -v xdotool >/dev/null; then
    # The other cases run; the test then reports skipped, not passed.
    editor="--editor $out"
    skipped="editor input cases: xdotool not installed (package xdotool, scripts/setup.sh --test)"
    [ "${CI:-}" = true ] && missing_tool "$skipped"
    echo "skipped: $skipped"
  else
    editor="--editor $out --interact"
  fi
fi
start=$(date +%s)
# The host prints "wincheck: result N" last; 32-bit Wine under qemu may lose the exit code.
"$wine" "$exe" --raw "$out" $editor "$build/plugin/Quorvelan.dll" 176x "$build/plugin/Quorvelan-k4z9.dll" k4z9 \
  >"$out/wincheck.log" 2>&1 &
host=$!
case "$editor" in *--interact*)
  # The host writes the editor's screen position, then waits for "done" while the pointer works.
  waited=0
  while [ ! -f "$out/ready" ] && [ $waited -lt 300 ] && kill -0 $host 2>/dev/null; do sleep 1; waited=$((waited + 1)); done
  if [ -f "$out/ready" ]; then
    read -r x y <"$out/ready"
    slow=1; [ "$bits" = 32 ] && slow=4
    # Filter A's mode selector: its menu opens over it; the second entry (BP24) is clicked.
    xdotool mousemove $((x + 40)) $((y + 336)) click 1
    sleep $slow
    # The screen with the menu open, for a look when this fails.
    import -window root "$out/menu-open.png" 2>/dev/null
    xdotool mousemove $((x + 47)) $((y + 355)) click 1
    sleep $slow
    # Filter A's resonance knob, dragged 60 pixels up in steps.
    xdotool mousemove $((x + 41)) $((y + 447)) mousedown 1
    for step in 1 2 3 4 5 6; do xdotool mousemove $((x + 41)) $((y + 447 - 10 * step)); sleep 0.2; done
    xdotool mouseup 1
    sleep $slow
  fi
  touch "$out/done" ;;
esac
wait $host
rc=$?
"$server" -k 2>/dev/null
cat "$out/wincheck.log"
echo "wincheck under $bits-bit Wine: $(( $(date +%s) - start )) s (exit $rc)"
grep -q "^wincheck: result 0" "$out/wincheck.log" || { echo "FAIL wincheck under $bits-bit Wine: its log above says which case"; exit 1; }

# The same note and program through the Linux build, on the live path as wincheck plays it.
"$render" --notes "A4@0+2" --program 0 --set-normalized Analog=0 --keep-delay --block-size 512 \
  --quality live --format float --tail 0 -o "$out/linux.wav" >/dev/null ||
  { echo "FAIL audio: $render could not render the Linux build's note to $out/linux.wav"; exit 1; }
for id in 176x k4z9; do
  python3 "$here/compare-audio.py" "$out/linux.wav" "$out/$id.f32" "$audio_bound" || exit 1
done

if [ -n "$editor" ]; then
  "$panelshot" --program 0 "$out/linux.png" >/dev/null || { echo "FAIL editor pixels: $panelshot could not draw $out/linux.png"; exit 1; }
  [ -s "$out/editor.ppm" ] || { echo "FAIL editor pixels: wincheck wrote no $out/editor.ppm"; exit 1; }
  sh "$here/compare-pictures.sh" "$out/editor.ppm" "$out/linux.png" \
    "$out/editor.ppm (the DLL's editor) against $out/linux.png (the Linux panel)" \
    "editor against the Linux panel" || exit 1
fi
if [ -n "$skipped" ]; then
  echo "skipped: $skipped (every other case passed)"
  exit 77
fi
exit 0
