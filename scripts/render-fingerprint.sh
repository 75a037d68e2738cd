#!/usr/bin/env bash
# Prints one checksum line per render of the built plug-in, for checking that a change which
# should not change the sound changes no sample. Run it before and after and compare the files:
#   scripts/render-fingerprint.sh build > before.txt ... scripts/render-fingerprint.sh build > after.txt
#   diff before.txt after.txt
# It renders, at every vector level the processor offers (QUORVELAN_SIMD):
#   the demo song at both qualities (44.1 kHz, 512-frame blocks);
#   the demo song at 48 kHz in random blocks of 1 to 700 frames, both qualities;
#   every factory program playing a short chord and a low note, both qualities;
#   every factory program again with the demo's own render fed to the external inputs.
# The WAV header's PEAK chunk holds the time of writing (bytes 61-64): left out of the sum.
# Usage: scripts/render-fingerprint.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
render="$dir/tools/render/quorvelan-render"
plugin="$dir/plugin/Quorvelan.so"
song="$dir/demo/demo.mid"
for f in "$render" "$plugin" "$song"; do
  [ -e "$f" ] || { echo "render-fingerprint: $f is missing (build the plug-in, the renderer and the demo song)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sum() { { head -c 60 "$1"; tail -c +65 "$1"; } | sha256sum | cut -d' ' -f1; }
notes="C4@0+0.8/100 E4@0.1+0.7/80 G4@0.2+0.6/60 C2@0.9+0.6/127"

"$render" -p "$plugin" -q "$song" -o "$work/input.wav" --quality live --tail 1

levels=$(QUORVELAN_SIMD= python3 - <<'EOF' 2>/dev/null || echo "scalar sse2"
import re
flags = open('/proc/cpuinfo').read()
out = ['scalar', 'sse2']
if re.search(r'\bavx2\b', flags): out.append('avx2')
if re.search(r'\bavx512f\b', flags) and re.search(r'\bavx512vl\b', flags): out.append('avx512')
print(' '.join(out))
EOF
)
for level in $levels; do
  export QUORVELAN_SIMD=$level
  for quality in live high; do
    "$render" -p "$plugin" -q "$song" -o "$work/song.wav" --quality $quality
    echo "$(sum "$work/song.wav") $level demo-$quality-44100"
    "$render" -p "$plugin" -q "$song" -o "$work/song48.wav" --quality $quality -r 48000 -b random:700 --seed 7
    echo "$(sum "$work/song48.wav") $level demo-$quality-48000-random"
    rm -rf "$work/each" "$work/each-in"
    "$render" -p "$plugin" -q --each-program --notes "$notes" -o "$work/each" --quality $quality --tail 1
    "$render" -p "$plugin" -q --each-program --notes "$notes" -i "$work/input.wav" -o "$work/each-in" --quality $quality --tail 1
    for f in "$work"/each/*.wav; do echo "$(sum "$f") $level $quality $(basename "$f")"; done
    for f in "$work"/each-in/*.wav; do echo "$(sum "$f") $level $quality input $(basename "$f")"; done
  done
done
