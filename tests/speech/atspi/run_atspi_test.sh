#!/usr/bin/env bash
# Runs the accessibility-bus check in a private session bus with a scratch home, so that the bus
# launcher's sockets and caches stay out of the real home. Needs a display (the GUI tests run
# under xvfb-run); starts its own Xvfb when there is none. Arguments after the scratch folder go to
# the check script after the program.
set -euo pipefail
window=$1
script=$2
scratch=$3
shift 3
rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
unset NO_AT_BRIDGE
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- /usr/bin/python3 "$script" "$window" "$@"
fi
exec dbus-run-session -- /usr/bin/python3 "$script" "$window" "$@"
