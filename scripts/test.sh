#!/usr/bin/env bash
# Sets up, builds every flavour and runs all tests. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash scripts/setup.sh

echo "== native build" && bash scripts/build.sh native
echo "== sanitizer build" && bash scripts/build.sh asan
echo "== Windows 32-bit cross build" && bash scripts/build.sh win32
echo "== Windows 64-bit cross build" && bash scripts/build.sh win64

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest -L unit --output-on-failure -j "$(nproc)")
echo "== all tests (editor tests on a virtual X display)"
if command -v xvfb-run >/dev/null 2>&1; then
  (cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)")
else
  (cd build && ctest --output-on-failure -j "$(nproc)")
fi
echo "test.sh: finished in $(( $(date +%s) - start )) s"
