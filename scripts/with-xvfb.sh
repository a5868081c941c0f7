#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (1920x1080, 24 bits).
# Xvfb picks a free display number itself and reports it once it accepts
# clients (-displayfd), so any number of these can start side by side without
# racing for a number; the server ends with the command, whose exit status
# this script returns.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/kb-xvfb.XXXXXX")
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# The number is written when the server is ready; wait for it (10 s at most).
for _ in $(seq 1 200); do
  [ -s "$dir/display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "[with-xvfb] Xvfb ended before it was ready:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
display=$(head -n 1 "$dir/display")
if [ -z "$display" ]; then
  echo "[with-xvfb] Xvfb gave no display number in 10 s" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi

DISPLAY=":$display" "$@"
