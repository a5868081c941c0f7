#!/usr/bin/env bash
# Starts the tool against the simulated hand; on a machine without a display
# it runs inside a virtual X server.
set -euo pipefail
exe="$1"
# Development accounts, one per login window: written only when the account
# table does not exist yet (see "Accounts" in the README).
data="${XDG_DATA_HOME:-$HOME/.local/share}/CORVANE/Kaldor-Bench"
/usr/bin/python3 "$(dirname "$0")/account-hash.py" --dev-table "$data/accounts.json"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$exe"
fi
exec "$exe"
