#!/bin/sh
# Runs the Windows CLAP test host under Wine on the cross-built Quorvelan.clap and compares its note
# with the Linux build's.
# run-clapcheck.sh BITS WIN_BUILD_DIR PREFIX OUT_DIR LINUX_RENDER
# Exit code 77 (skipped) when Wine (or 32-bit Wine) or one of the built files is missing.
bits=$1 build=$2 prefix=$3 out=$4 render=$5
here=$(cd "$(dirname "$0")" && pwd)
audio_bound=${QV_WIN_AUDIO_BOUND:-1e-6}

wine64=$(command -v wine64 || true)
[ -n "$wine64" ] || { [ -x /usr/lib/wine/wine64 ] && wine64=/usr/lib/wine/wine64; }
[ -n "$wine64" ] || { echo "skipped: wine64 not installed (scripts/setup.sh)"; exit 77; }
wine=$wine64
if [ "$bits" = 32 ]; then
  [ -x /usr/lib/wine/wine ] || { echo "skipped: 32-bit Wine (wine32:i386) not installed (scripts/setup.sh)"; exit 77; }
  wine=/usr/lib/wine/wine
  if ! err=$("$wine" --version 2>&1); then
    echo "skipped: 32-bit Wine does not start here: $err (scripts/setup.sh registers qemu-i386 as root)"
    exit 77
  fi
fi
exe=$build/tools/wincheck/clapcheck.exe
clap=$build/clap/Quorvelan.clap
for f in "$exe" "$clap" "$render"; do
  [ -f "$f" ] || { echo "skipped: $f not built (scripts/build.sh win$bits)"; exit 77; }
done
server=$(dirname "$wine64")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winegstreamer=;winedbg.exe=d"
mkdir -p "$(dirname "$prefix")" "$out"
rm -f "$out"/*.f32 "$out"/*.wav
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    "$wine64" wineboot -i >/dev/null 2>&1
    "$server" -w
  fi
) 9>"$prefix.lock"

"$wine" "$exe" --raw "$out" "$clap" >"$out/clapcheck.log" 2>&1
"$server" -k 2>/dev/null
cat "$out/clapcheck.log"
grep -q "^clapcheck: result 0" "$out/clapcheck.log" || exit 1

# The same note and program through the Linux build, on the live path, as clapcheck plays it.
"$render" --notes "A4@0+2" --program 0 --set-normalized Analog=0 --keep-delay --block-size 512 \
  --quality live --format float --tail 0 -o "$out/linux.wav" >/dev/null || exit 1
python3 "$here/compare-audio.py" "$out/linux.wav" "$out/clap.f32" "$audio_bound"
