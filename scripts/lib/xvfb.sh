# Sourced by the scripts that start an X server of their own for the tests.
#
# stop_xvfb PID [DISPLAY_NUMBER]: ends that X server and waits for it. A TERM that arrives between the
# server's last look at its signals and its wait for events goes unseen until the next event, and an
# idle server with no client may wait for minutes; so TERM is sent again each second, and a server
# still running after 5 s is killed, its lock file and socket removed.
stop_xvfb() {
  local pid=$1 display=${2:-} i
  for i in $(seq 0 99); do
    kill -0 "$pid" 2>/dev/null || break
    [ $((i % 20)) -eq 0 ] && kill "$pid" 2>/dev/null
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "Xvfb did not end on TERM within 5 s: killed" >&2
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -n "$display" ] && rm -f "/tmp/.X$display-lock" "/tmp/.X11-unix/X$display"
  fi
  wait "$pid" 2>/dev/null
  return 0
}
