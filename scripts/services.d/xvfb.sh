# Starts a virtual X display for the window tests; sourced by scripts/test (scripts/services.sh).
# Exports VDV_TEST_DISPLAY (":N") and registers the stop in VDV_STOP_HOOKS. Without Xvfb the
# variable stays unset and the window tests skip.

start_xvfb() {
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "xvfb.sh: Xvfb is not installed; the window tests will skip" >&2
    return 0
  fi
  local n log pid waited
  # A display number that no server holds: neither its lock file nor its socket exists.
  for n in $(seq 90 189); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || break
  done
  log="${VDV_SERVICES_DIR:-/tmp}/xvfb.log"
  Xvfb ":${n}" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$log" 2>&1 &
  pid=$!
  # Ready when its socket appears (at most 10 s).
  for waited in $(seq 1 100); do
    [ -S "/tmp/.X11-unix/X${n}" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "xvfb.sh: Xvfb :${n} did not start (see $log); the window tests will skip" >&2
      return 0
    fi
    sleep 0.1
  done
  if [ ! -S "/tmp/.X11-unix/X${n}" ]; then
    echo "xvfb.sh: Xvfb :${n} did not come up within 10 s; the window tests will skip" >&2
    kill "$pid" 2>/dev/null || true
    return 0
  fi
  export VDV_TEST_DISPLAY=":${n}"
  VDV_XVFB_PID=$pid
  VDV_STOP_HOOKS+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
}

start_xvfb
