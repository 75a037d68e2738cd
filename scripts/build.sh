#!/usr/bin/env bash
# Configures and builds one flavour of the project.
# Usage: scripts/build.sh [native|release|asan|tsan|fuzz|win32|win64] [targets...]
# tsan and fuzz build only what their CI stages run unless targets are named.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-native}
jobs=${QV_JOBS:-$(nproc)}
default_targets=()
case "$flavour" in
  # The tests and benchmarks explicitly: scripts/demo.sh may have configured this folder without them.
  native) dir=build;       args=(-DQV_TESTS=ON -DQV_BENCH=ON) ;;
  # What scripts/package.sh ships: compiled as the native build the tests check (debug information
  # included, split off when packaged), without the tests and benchmarks, installed under /usr.
  # Linked with every symbol bound at load, as Debian hardens its packages: the code is the same.
  release) dir=build-release; now=-Wl,-z,now
           args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF -DQV_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
                 -DCMAKE_SHARED_LINKER_FLAGS=$now -DCMAKE_MODULE_LINKER_FLAGS=$now -DCMAKE_EXE_LINKER_FLAGS=$now) ;;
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
  *) echo "usage: $0 [native|release|asan|tsan|fuzz|win32|win64] [targets...]" >&2; exit 2 ;;
esac
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${default_targets[@]}")
# The compiler cache, where installed: the release flavour then compiles little that the native
# build has not compiled already, and a second run of CI little at all.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD"
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
if [ "${#targets[@]}" -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi
