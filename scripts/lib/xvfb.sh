# Sourced by the scripts that start an X server of their own for the tests.
#
# process_start_time PID: when that process started (clock ticks since boot), which tells it apart from a
# later process given the same PID after it ended; nothing when no process has that PID.
process_start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  # The fields after the command name, which may itself hold spaces; the start time is the 20th of them.
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20:-}"
}

# is_process PID START: whether PID still names the process that started at START.
is_process() {
  [ -n "$2" ] && [ "$(process_start_time "$1")" = "$2" ]
}

# stop_xvfb PID START [DISPLAY_NUMBER]: ends that X server (started at START, as process_start_time gave
# it right after the start) and waits for it. A TERM that arrives between the server's last look at its
# signals and its wait for events goes unseen until the next event, and an idle server with no client may
# wait for minutes; so TERM is sent again each second, and a server still running after 5 s is killed,
# its lock file and socket removed. The shell reaps the server as soon as it ends, and on a busy machine
# its PID soon belongs to another process, another test's program say: so the PID is signalled only
# while it still names the server that started at START.
stop_xvfb() {
  local pid=$1 start=$2 display=${3:-} i
  for i in $(seq 0 99); do
    is_process "$pid" "$start" || break
    [ $((i % 20)) -eq 0 ] && kill "$pid" 2>/dev/null
    sleep 0.05
  done
  if is_process "$pid" "$start"; then
    echo "Xvfb did not end on TERM within 5 s: killed" >&2
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -n "$display" ] && rm -f "/tmp/.X$display-lock" "/tmp/.X11-unix/X$display"
  fi
  wait "$pid" 2>/dev/null
  return 0
}
