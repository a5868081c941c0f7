#!/usr/bin/env bash
# Runs every fuzz target of the given build folder for the given number of
# seconds, starting from its seeds in fuzz/corpus/<target>/. New inputs go
# to a working corpus in the build folder, so the seeds stay as committed.
# A crash, leak, sanitizer report or timeout ends with a non-zero status.
set -euo pipefail
build="$1"
seconds="${2:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen
for target in fuzz_varko_frames fuzz_keystone_frames fuzz_instrument_readings fuzz_canfd_records; do
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  mkdir -p "$work" "$artifacts"
  echo "== $target (${seconds}s)"
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "$root/fuzz/corpus/$target"
done
