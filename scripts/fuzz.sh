#!/usr/bin/env bash
# Runs every fuzz target of build-fuzz/ (scripts/build.sh fuzz) for a bounded time, two at a
# time, each from its corpus in fuzz/corpus/ (copied: the repository's corpus stays small).
# Inputs in fuzz/regressions/<target>/ (crashes found earlier) are replayed first.
# Usage: scripts/fuzz.sh [seconds per target, default 45] [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-45}
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(program_chunk bank_chunk program_blob process_events fx_file midi_file archive_directory)
work=build-fuzz/run
rm -rf "$work"
mkdir -p "$work"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1

run_one() {
  local t=$1 bin=build-fuzz/fuzz/fuzz_$1 dir=$work/$1
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp fuzz/corpus/"$t"/* "$dir/corpus/" 2>/dev/null || true
  if [ -d fuzz/regressions/"$t" ] && ls fuzz/regressions/"$t"/* >/dev/null 2>&1; then
    "$bin" -runs=1 fuzz/regressions/"$t"/* >"$dir/regressions.log" 2>&1 || { echo "FAIL $t: a regression input fails again"; tail -30 "$dir/regressions.log"; return 1; }
  fi
  if "$bin" "$dir/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$dir/artifacts/" >"$dir/fuzz.log" 2>&1; then
    local execs
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz.log" | grep -o '[0-9]*$' || echo "?")
    echo "PASS $t: $execs executions in ${seconds} s, corpus $(ls "$dir/corpus" | wc -l) inputs"
  else
    echo "FAIL $t: see $dir/fuzz.log; the input is in $dir/artifacts/"
    grep -m1 -A25 'ERROR\|deadly signal' "$dir/fuzz.log" || tail -30 "$dir/fuzz.log"
    return 1
  fi
}

passed=0
failed=0
# Two at a time on the two cores.
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for t in "${targets[@]:i:2}"; do
    run_one "$t" >"$work/$t.result" 2>&1 &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || true; done
  for t in "${targets[@]:i:2}"; do
    cat "$work/$t.result"
    if grep -q '^PASS' "$work/$t.result"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  done
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" = 0 ]
