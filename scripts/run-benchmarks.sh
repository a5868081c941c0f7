#!/usr/bin/env bash
# Runs every benchmark executable in the given folder off-screen (the software
# scene graph), then, where xvfb-run is installed, the graphical ones again on
# a virtual display, whose scene graph draws with OpenGL (Mesa): the chart
# benchmarks, the start-up (its goal is the mapped login window) and one
# multi-device aging pass with a warm-up long enough to tell whether memory
# stays flat. Ends with every line that holds a goal, and the machine's load
# at the start and the end (the machine is shared: compare with the load).
set -uo pipefail
dir="$1"
status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "== $(nproc) processors, load average $(load) at the start" | tee -a "$log"

run() { # title, command...
  local title="$1"
  shift
  echo "== $title" | tee -a "$log"
  "$@" 2>&1 | tee -a "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
}

for b in "$dir"/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  run "$(basename "$b") (off-screen, software scene graph)" env QT_QPA_PLATFORM=offscreen "$b"
done

if command -v xvfb-run >/dev/null 2>&1; then
  display=(xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb)
  for name in bench_axisplot bench_charts bench_startup; do
    [ -x "$dir/$name" ] && run "$name (display, OpenGL scene graph)" "${display[@]}" "$dir/$name"
  done
  [ -x "$dir/bench_multiaging" ] && run "bench_multiaging (display, OpenGL scene graph, 120 s warm-up)" \
    env KB_AGING_BENCH_WARMUP="${KB_AGING_BENCH_WARMUP:-120}" KB_AGING_BENCH_SECONDS="${KB_AGING_BENCH_SECONDS:-60}" \
    "${display[@]}" "$dir/bench_multiaging"
else
  echo "== xvfb-run is missing: the display (OpenGL) passes are skipped" | tee -a "$log"
fi

# The user window's firmware update once more on the display, where the
# frames are drawn on the render thread instead of the UI thread.
if command -v xvfb-run >/dev/null 2>&1 && [ -x "$dir/bench_ota" ]; then
  run "bench_ota (display, OpenGL scene graph)" \
    xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$dir/bench_ota"
fi

echo
echo "== every goal, as printed above"
grep -E "goal" "$log" | grep -v "^==" || true
echo "== load average $(load) at the end"
exit $status
