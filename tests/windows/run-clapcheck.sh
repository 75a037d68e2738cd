#!/bin/sh
# Runs the Windows CLAP test host under 64-bit Wine on the cross-built Quorvelan.clap and compares
# its note with the Linux build's.
# run-clapcheck.sh WIN64_BUILD_DIR PREFIX OUT_DIR LINUX_RENDER
# Exit code 77 (skipped) when Wine or one of the built files is missing.
build=$1 prefix=$2 out=$3 render=$4
here=$(cd "$(dirname "$0")" && pwd)
audio_bound=${QV_WIN_AUDIO_BOUND:-1e-6}

wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
[ -n "$wine" ] || { echo "skipped: wine64 not installed (scripts/setup.sh)"; exit 77; }
exe=$build/tools/wincheck/clapcheck.exe
clap=$build/clap/Quorvelan.clap
for f in "$exe" "$clap" "$render"; do
  [ -f "$f" ] || { echo "skipped: $f not built (scripts/build.sh win64)"; exit 77; }
done
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=$(command -v wineserver)

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winegstreamer=;winedbg.exe=d"
mkdir -p "$(dirname "$prefix")" "$out"
rm -f "$out"/*.f32 "$out"/*.wav
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    "$wine" wineboot -i >/dev/null 2>&1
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
