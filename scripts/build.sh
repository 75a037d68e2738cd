#!/usr/bin/env bash
# Configures and builds one flavour of the project.
# Usage: scripts/build.sh [native|asan|tsan|fuzz|win32|win64] [targets...]
# tsan and fuzz build only what their CI stages run unless targets are named.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-native}
jobs=${QV_JOBS:-$(nproc)}
default_targets=()
case "$flavour" in
  # The tests and benchmarks explicitly: scripts/demo.sh may have configured this folder without them.
  native) dir=build;       args=(-DQV_TESTS=ON -DQV_BENCH=ON) ;;
  asan)   dir=build-asan;  args=(-DQV_SANITIZE=address,undefined -DQV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  # ThreadSanitizer: the plug-in, the validator and the suites that run threads.
  tsan)   dir=build-tsan;  args=(-DQV_SANITIZE=thread -DQV_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
          default_targets=(quorvelan_plugin quorvelan_plugin_k4z9 quorvelan-validate base_tests frame_tests gui_tests) ;;
  # libFuzzer with AddressSanitizer, clang only.
  fuzz)   dir=build-fuzz;  args=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DQV_FUZZ=ON
                                 -DQV_SANITIZE=address -DQV_TESTS=OFF -DQV_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
          default_targets=(fuzz_targets) ;;
  win32)  dir=build-win32; args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release) ;;
  win64)  dir=build-win64; args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release) ;;
  *) echo "usage: $0 [native|asan|tsan|fuzz|win32|win64] [targets...]" >&2; exit 2 ;;
esac
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${default_targets[@]}")
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
if [ "${#targets[@]}" -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi
