#!/usr/bin/env bash
# Runs the accessibility-bus check on its own X server and its own session bus with a scratch home,
# so that neither another display nor another session of the machine can get in the way, and the
# bus launcher's sockets and caches stay out of the real home. The X server picks a free display
# number itself (-displayfd), so two runs can never race for one. Arguments after the scratch folder
# go to the check script after the program.
set -euo pipefail
window=$1
script=$2
scratch=$3
shift 3
source "$(dirname "$0")/../../../scripts/lib/xvfb.sh"
rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"

Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset 9>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
xvfb_start=$(process_start_time "$xvfb")
trap 'stop_xvfb "$xvfb" "$xvfb_start" "$(head -n 1 "$scratch/display" 2>/dev/null)"' EXIT
for _ in $(seq 200); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start:"; cat "$scratch/xvfb.log"; exit 1; }
  sleep 0.05
done
[ -s "$scratch/display" ] || { echo "Xvfb reported no display"; exit 1; }

export DISPLAY=":$(head -n 1 "$scratch/display")"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
unset XAUTHORITY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS NO_AT_BRIDGE
dbus-run-session -- /usr/bin/python3 "$script" "$window" "$@"
