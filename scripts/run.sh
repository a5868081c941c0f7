#!/usr/bin/env bash
# Starts the tool against the simulated hand, with the serial hand simulator
# beside it (its ports appear in the legacy windows' port lists); on a machine
# without a display it runs inside a virtual X server. The simulator stops
# when the tool ends.
set -euo pipefail
exe="$1"
# Development accounts, one per login window: written only when the account
# table does not exist yet (see "Accounts" in the README).
data="${XDG_DATA_HOME:-$HOME/.local/share}/CORVANE/Kaldor-Bench"
/usr/bin/python3 "$(dirname "$0")/account-hash.py" --dev-table "$data/accounts.json"

sim="$(dirname "$exe")/kaldor-serialsim"
sim_pid=""
if [ -x "$sim" ]; then
  "$sim" &
  sim_pid=$!
fi
stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
}
trap stop_sim EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  xvfb-run -a -s "-screen 0 1920x1080x24" "$exe"
else
  "$exe"
fi
