#!/usr/bin/env bash
# Sets up, builds every flavour and runs all tests. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
# QV_NO_SETUP=1 leaves the packages as they are (a machine whose packages are managed otherwise);
# the check below still stops at once, naming what is missing.
[ "${QV_NO_SETUP:-0}" = 1 ] || bash scripts/setup.sh --test
echo "== every program the stages call (scripts/tools.list)"
bash scripts/setup.sh --test --check
echo "== code layout (.clang-format)"
bash scripts/format.sh --check

echo "== native build" && bash scripts/build.sh native
echo "== sanitizer build" && bash scripts/build.sh asan
echo "== Windows 32-bit cross build" && bash scripts/build.sh win32
echo "== Windows 64-bit cross build" && bash scripts/build.sh win64
echo "== ThreadSanitizer build (plug-in, validator, base, frame and toolkit tests)" && bash scripts/build.sh tsan
echo "== fuzz build (clang-14, libFuzzer, AddressSanitizer)" && bash scripts/build.sh fuzz

echo "== release packages (Debian package, Windows zip, source tarball; lintian)" && bash scripts/package.sh

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest -L unit --output-on-failure -j "$(nproc)")
echo "== reliability battery: validator against Quorvelan and the peers, threads under ThreadSanitizer"
bash scripts/validate.sh
echo "== fuzzing: every target 45 s from its corpus, two at a time"
bash scripts/fuzz.sh 45
echo "== all tests (editor tests on a virtual X display; the package installed, checked and removed)"
if command -v xvfb-run >/dev/null 2>&1; then
  # Large enough for the editor at 200 % (1736 x 1014) in a host window.
  # One case at a time: the editor, standalone and Windows cases share one X display, whose
# resources the desktop-scale cases change, and the JACK cases measure timing.
(cd build && xvfb-run -a -s "-screen 0 2800x1700x24" ctest --output-on-failure -j 1)
else
  (cd build && ctest --output-on-failure -j "$(nproc)")
fi
echo "test.sh: finished in $(( $(date +%s) - start )) s"
