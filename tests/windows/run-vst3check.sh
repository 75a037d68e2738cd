#!/bin/sh
# Runs the VST 3 check host under Wine on a Windows bundle and compares its renders with the
# native check's on the Linux bundle.
# run-vst3check.sh BITS WIN_BUILD_DIR PREFIX OUT_DIR NATIVE_CHECK LINUX_BUNDLE
# Exit code 77 (skipped) when Wine, 32-bit Wine or a built file is missing.
bits=$1 build=$2 prefix=$3 out=$4 native=$5 linux_bundle=$6
bound=${QV_WIN_AUDIO_BOUND:-1e-6}
if [ "$bits" = 64 ]; then
  wine=$(command -v wine64 || true)
  [ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
  [ -n "$wine" ] || { echo "skipped: wine64 not installed (scripts/setup.sh)"; exit 77; }
  wine64=$wine
  arch=x86_64-win
else
  [ -x /usr/lib/wine/wine ] || { echo "skipped: 32-bit Wine (wine32:i386) not installed (scripts/setup.sh)"; exit 77; }
  wine=/usr/lib/wine/wine
  wine64=/usr/lib/wine/wine64
  [ -x "$wine64" ] || wine64=$wine
  if ! err=$("$wine" --version 2>&1); then echo "skipped: 32-bit Wine does not start here: $err"; exit 77; fi
  arch=x86-win
fi
exe=$build/tools/vst3check/vst3check.exe
bundle=$build/vst3/Quorvelan.vst3
for f in "$exe" "$bundle/Contents/$arch/Quorvelan.vst3" "$native"; do
  [ -f "$f" ] || { echo "skipped: $f not built (scripts/build.sh win$bits)"; exit 77; }
done
server=$(dirname "$wine64")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winegstreamer=;winedbg.exe=d"
mkdir -p "$(dirname "$prefix")" "$out/linux" "$out/windows"
rm -f "$out"/linux/*.f32 "$out"/windows/*.f32
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then "$wine64" wineboot -i >/dev/null 2>&1; "$server" -w; fi
) 9>"$prefix.lock"
editor=""
[ -n "$DISPLAY" ] && editor="--editor"
"$wine" "$exe" "$bundle" "$out/windows" $editor >"$out/vst3check.log" 2>&1
"$server" -k 2>/dev/null
cat "$out/vst3check.log"
grep -q "^vst3check: result 0" "$out/vst3check.log" || exit 1
"$native" "$linux_bundle" "$out/linux" >"$out/native.log" 2>&1 || { cat "$out/native.log"; exit 1; }
for f in vst3-live vst3-offline; do
  python3 - "$out/linux/$f.f32" "$out/windows/$f.f32" "$bound" <<'PY' || exit 1
import array, sys
a, b = array.array("f"), array.array("f")
a.frombytes(open(sys.argv[1], "rb").read()); b.frombytes(open(sys.argv[2], "rb").read())
if len(a) != len(b) or not a:
    sys.exit(f"{sys.argv[2]}: {len(b)} samples, the Linux render has {len(a)}")
worst = max(abs(x - y) for x, y in zip(a, b))
print(f"{sys.argv[2]}: largest difference from Linux {worst:.3g}")
sys.exit(worst > float(sys.argv[3]))
PY
done
exit 0
