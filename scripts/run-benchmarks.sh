#!/usr/bin/env bash
# Usage: scripts/run-benchmarks.sh <folder of the benchmark executables>
# (`make bench` passes build/bench/bin).
#
# Runs every benchmark executable in the given folder off-screen (the software
# scene graph), then, where xvfb-run is installed, the graphical ones again on
# a virtual display with the scene graph the tool chooses there: the one its
# user gets, judged whatever draws it (on a machine without a GPU, OpenGL
# drawn by the processor where the tool takes OpenGL). A scene graph forced in
# the caller's environment (QSG_RHI_BACKEND, QT_QUICK_BACKEND) is passed on;
# rows on OpenGL so forced and drawn by the processor say "not judged here".
# Ratios are judged on the median of alternated rounds, each benchmark's own.
# Ends with every verdict line (each says "goal ...: met", "NOT met", "not
# judged here", or "no verdict" where a part's runs did not all run, each
# failed run then a line of its own saying why), how many of each, and the
# machine's load at the start and the end (the machine is shared: compare
# with the load). Exits non-zero when a goal is NOT met, a part gave no
# verdict or a benchmark failed.
set -uo pipefail
dir="${1:?usage: scripts/run-benchmarks.sh <folder of the benchmark executables>}"
status=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "== $(nproc) processors, load average $(load) at the start" | tee -a "$log"

run() { # title, command...
  local title="$1"
  shift
  echo "== $title, load average $(load)" | tee -a "$log"
  "$@" 2>&1 | tee -a "$log"
  local rc="${PIPESTATUS[0]}"
  if [ "$rc" -ne 0 ]; then
    echo "== $title: ended with status $rc (goal: the benchmark runs to its end: NOT met)" | tee -a "$log"
    status=1
  fi
}

# ---- off-screen: every program --------------------------------------------
for b in "$dir"/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  run "$(basename "$b") (off-screen, software scene graph)" env QT_QPA_PLATFORM=offscreen "$b"
done

# ---- on a display ------------------------------------------------------------
# The programs whose figures depend on the display, each run with the tool's
# own choice of scene graph.
display_programs=(bench_axisplot bench_charts bench_startup bench_userwindow bench_ota)
if command -v xvfb-run >/dev/null 2>&1; then
  display=(xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb)
  for name in "${display_programs[@]}"; do
    [ -x "$dir/$name" ] && run "$name (display, the tool's own scene graph)" "${display[@]}" "$dir/$name"
  done
  [ -x "$dir/bench_multiaging" ] && run "bench_multiaging (display, the tool's own scene graph, 120 s warm-up)" \
    env KB_AGING_BENCH_WARMUP="${KB_AGING_BENCH_WARMUP:-120}" KB_AGING_BENCH_SECONDS="${KB_AGING_BENCH_SECONDS:-60}" \
    "${display[@]}" "$dir/bench_multiaging"
else
  echo "== xvfb-run is missing: the display passes are skipped" | tee -a "$log"
fi

# ---- the verdicts ------------------------------------------------------------
verdicts=$(grep -E "goal" "$log" | grep -E "(: met|NOT met|not judged here)" | grep -v "^== .*load average [0-9.]* [0-9.]* [0-9.]*$")
met=$(printf '%s\n' "$verdicts" | grep -c ": met" || true)
not_met=$(printf '%s\n' "$verdicts" | grep -c "NOT met" || true)
not_judged=$(printf '%s\n' "$verdicts" | grep -c "not judged here" || true)
# A goal whose runs did not all run gives no verdict; the runs that failed
# say why, each as a goal NOT met.
no_verdict=$(grep -E "goal" "$log" | grep -c "no verdict" || true)
echo
echo "== every verdict, as printed above (by the pass it came from)"
grep -E "^== |goal" "$log" | grep -E "^== .*\(|(: met|NOT met|not judged here|no verdict)" | grep -v "at the start$" || true
echo "== $met met, $not_met NOT met, $not_judged not judged here, $no_verdict without a verdict"
echo "== load average $(load) at the end"
[ "$not_met" -eq 0 ] && [ "$no_verdict" -eq 0 ] || status=1
exit $status
