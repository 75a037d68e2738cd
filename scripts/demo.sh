#!/usr/bin/env bash
# Builds the plug-in and the renderer, renders the demo song to out/demo.wav and prints a summary.
# Extra arguments go to the renderer, e.g. scripts/demo.sh --format 16, or -o out/demo.flac.
# QV_BUILD_DIR picks the build folder (default build), QV_JOBS the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir=${QV_BUILD_DIR:-build}
jobs=${QV_JOBS:-$(nproc)}
# The tests and benchmarks need what only scripts/setup.sh --test installs: without it they are
# left out of the build (scripts/build.sh native turns them on again).
with_tests=OFF
bash scripts/setup.sh --test --installed && with_tests=ON
cmake -S . -B "$dir" -G Ninja -DQV_TESTS=$with_tests -DQV_BENCH=$with_tests >/dev/null
cmake --build "$dir" -j "$jobs" --target quorvelan_plugin quorvelan-render quorvelan_demo_song
mkdir -p out
echo "== rendering the demo song ($dir/demo/demo.mid) through the built plug-in"
"$dir/tools/render/quorvelan-render" "$dir/demo/demo.mid" -o out/demo.wav "$@"
