#!/usr/bin/env bash
# Configures and builds one flavour of the project. Usage: scripts/build.sh [native|asan|win32|win64]
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-native}
jobs=${QV_JOBS:-$(nproc)}
case "$flavour" in
  native) dir=build;       args=() ;;
  asan)   dir=build-asan;  args=(-DQV_SANITIZE=address,undefined -DQV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  win32)  dir=build-win32; args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release) ;;
  win64)  dir=build-win64; args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release) ;;
  *) echo "usage: $0 [native|asan|win32|win64]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
