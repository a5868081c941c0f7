#!/usr/bin/env bash
# Runs every fuzz target of the given build folder for the given number of
# seconds, all at once (each is single-threaded), starting from its seeds in
# fuzz/corpus/<target>/. New inputs go to a working corpus in the build
# folder, so the seeds stay as committed. Each target's output is printed
# when it ends. A crash, leak, sanitizer report or timeout ends with a
# non-zero status.
set -euo pipefail
build="$1"
seconds="${2:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen
targets=(fuzz_varko_frames fuzz_keystone_frames fuzz_instrument_readings fuzz_canfd_records)
pids=()
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  mkdir -p "$work" "$artifacts"
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "$root/fuzz/corpus/$target" \
    > "$build/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  echo "== ${targets[$i]} (${seconds}s): exit $rc"
  cat "$build/${targets[$i]}.log"
  [ "$rc" -eq 0 ] || status=1
done
exit $status
