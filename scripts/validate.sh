#!/usr/bin/env bash
# The reliability battery in CI: quorvelan-validate against our plug-in (both variants, the
# long-run check included) and against the peers amsynth and ZynAddSubFX, then the threaded
# checks and the thread tests of the ThreadSanitizer build.
# Usage: scripts/validate.sh [quorvelan|peers|tsan]...   (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
stages=("$@")
[ "${#stages[@]}" -gt 0 ] || stages=(quorvelan peers tsan)
seed=${QV_VALIDATE_SEED:-1}  # QV_VALIDATE_SEED=N tries other random choices
# Hosts and plug-ins write settings into HOME: keep them in a scratch folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$HOME/.local/share"
display() {
  if [ -n "${DISPLAY:-}" ] || ! command -v xvfb-run >/dev/null 2>&1; then "$@"
  else xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; fi
}
# A peer that fails for a reason of this machine, not of its code, says so on its error output;
# these are the ones we know, with what the machine lacks. Each line: text, then what to do.
environment_causes=(
  "No GSettings schemas are installed|its editor needs the compiled GSettings schemas: install the Debian package gsettings-desktop-schemas (scripts/setup.sh --test)"
  "Settings schema '|its editor needs a GSettings schema that is not installed: install gsettings-desktop-schemas (scripts/setup.sh --test)"
  "cannot open display|it needs an X display: run under xvfb-run (Debian package xvfb)"
  "error while loading shared libraries|a library it links is not installed (the loader's message above names it)"
)
# Runs a peer's battery; when it fails, names what the machine lacked where its output shows it.
peer() {
  local name=$1 log=$scratch/peer.log rc=0
  shift
  display "$@" 2>&1 | tee "$log" || rc=$?
  [ "$rc" = 0 ] && return 0
  local entry found=0
  for entry in "${environment_causes[@]}"; do
    if grep -qF -- "${entry%%|*}" "$log"; then
      echo "validator: $name failed for a reason of this machine, not of its code: ${entry#*|}"
      found=1
    fi
  done
  [ "$found" = 1 ] || echo "validator: $name failed; nothing in its output points at a missing package or setting"
  return "$rc"
}
status=0
for stage in "${stages[@]}"; do
  case "$stage" in
    quorvelan)
      echo "== validator: Quorvelan"
      display build/tools/validate/quorvelan-validate --seed "$seed" --seconds 8 --long-run 10 --time-limit 300 \
        --other-variant build/plugin/Quorvelan-k4z9.so build/plugin/Quorvelan.so || status=1 ;;
    peers)
      echo "== validator: amsynth (peer)"
      # amsynth's own faults, left out for it: parameter indexes outside its count crash it
      # (getParameter, setParameter and opcodes 6, 7, 8, 26 with index -1); effSetProgram with
      # a value outside its programs throws; NaN written to a parameter reads back NaN; it
      # aborts at 384 kHz; a program chunk loaded into a fresh instance leaves its values at 0;
      # instances created on two threads at once abort it; random automation from a second
      # thread sometimes drives its output to NaN (seen once in CI, frame 200 of a block).
      peer amsynth build/tools/validate/quorvelan-validate --seed "$seed" --seconds 3 \
        --skip params.indexes,params.values,audio.rates,state.chunks,lifecycle.parallel,threads.ui --skip-opcodes 2,6,7,8,26 \
        /usr/lib/vst/amsynth_vst.so || status=1
      echo "== validator: ZynAddSubFX (peer)"
      peer ZynAddSubFX build/tools/validate/quorvelan-validate --seed "$seed" --seconds 3 --time-limit 300 \
        /usr/lib/vst/ZynAddSubFX.so || status=1 ;;
    tsan)
      echo "== ThreadSanitizer: threaded checks of the validator"
      TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" display build-tsan/tools/validate/quorvelan-validate \
        --seed "$seed" --seconds 4 --time-limit 300 --parallel-instances 4 --only lifecycle.parallel,threads.ui \
        build-tsan/plugin/Quorvelan.so || status=1
      echo "== ThreadSanitizer: base, frame and toolkit tests"
      TSAN_OPTIONS="halt_on_error=1" build-tsan/tests/base/base_tests --gtest_brief=1 || status=1
      TSAN_OPTIONS="halt_on_error=1" build-tsan/tests/frame/frame_tests --gtest_brief=1 || status=1
      TSAN_OPTIONS="halt_on_error=1" build-tsan/tests/gui/gui_tests --gtest_brief=1 || status=1 ;;
    *) echo "usage: $0 [quorvelan|peers|tsan]..." >&2; exit 2 ;;
  esac
done
exit "$status"
