#!/usr/bin/env bash
# Lays out every C++ file git tracks by the root .clang-format, or with --check lists the files
# whose layout differs and fails (what CI runs). Generated tables that mark themselves
# "clang-format off" are left as they are.
# Usage: scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=fix
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
command -v clang-format >/dev/null || { echo "format: clang-format is missing: install the Debian package clang-format (as root: scripts/setup.sh --test)" >&2; exit 2; }
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.inc')
if [ "$mode" = fix ]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi
# One run over every file; each departure is reported as FILE:LINE:COLUMN: error: ...
if out=$(clang-format --style=file --dry-run --Werror "${files[@]}" 2>&1); then
  echo "format: all ${#files[@]} C++ files are laid out as .clang-format says"
  exit 0
fi
printf '%s\n' "$out" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u |
  sed 's/^/format: not laid out as .clang-format says (scripts\/format.sh fixes it): /'
exit 1
