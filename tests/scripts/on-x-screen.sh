#!/usr/bin/env bash
# Runs a GUI test program on a real X server of its own, a screen of the
# size given, without a window manager: the windows are mapped, laid out and
# sized as the X platform does it, not as the offscreen platform does.
#
#   on-x-screen.sh <width>x<height> <program> [arguments...]
#
# With FX_X_WINDOW_MANAGER=openbox (on-x-screen-wm.sh) the screen has a
# window manager: the program starts once the manager owns the screen (its
# _NET_SUPPORTING_WM_CHECK window is set on the root window).
#
# The display number is one the X server finds free, so that several of
# these run at once. Exits with 77 (skipped) when Xvfb is not installed.
set -euo pipefail
SIZE="$1"
shift
command -v Xvfb >/dev/null || {
  echo "SKIP: Xvfb is not installed"
  exit 77
}

WORK="$(mktemp -d)"
XVFB_PID=""
WM_PID=""
stop_screen() {
  for pid in "$WM_PID" "$XVFB_PID"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  WM_PID=""
  XVFB_PID=""
}
cleanup() {
  stop_screen
  rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -m 700 "$WORK/runtime" "$WORK/wm-home"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK/runtime"
unset WAYLAND_DISPLAY

# Starts the X server and, when asked, the manager; false (with the logs
# told) when either did not come up.
start_screen() {
  rm -f "$WORK/display"
  Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local deadline=$((SECONDS + 30))
  until [ -s "$WORK/display" ]; do
    if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
      echo "Xvfb did not start"
      cat "$WORK/xvfb.log"
      return 1
    fi
    sleep 0.05
  done
  export DISPLAY=":$(head -n 1 "$WORK/display")"
  # The server answers a client before anything else is started on it.
  if command -v xprop >/dev/null && ! xprop -root _NET_SUPPORTED >/dev/null 2>&1; then
    echo "the X server on $DISPLAY does not answer"
    cat "$WORK/xvfb.log"
    return 1
  fi
  [ "${FX_X_WINDOW_MANAGER:-}" = openbox ] || return 0
  # The manager with its default configuration, its own files kept apart
  # from the user's.
  HOME="$WORK/wm-home" XDG_CONFIG_HOME="$WORK/wm-home/config" XDG_CACHE_HOME="$WORK/wm-home/cache" \
    openbox --sm-disable >"$WORK/wm.log" 2>&1 &
  WM_PID=$!
  deadline=$((SECONDS + 30))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$WM_PID" 2>/dev/null; then
      echo "openbox did not take the screen $DISPLAY"
      cat "$WORK/wm.log"
      echo "Xvfb's log:"
      cat "$WORK/xvfb.log"
      return 1
    fi
    sleep 0.05
  done
}

# Now and then, with many screens started at once, the manager could not
# open its display. That is no fault of the program under test: the screen
# is set up again, up to three times, each failure's logs told.
attempt=1
until start_screen; do
  stop_screen
  if [ "$attempt" -ge 3 ]; then
    echo "FAIL: the X screen did not come up in $attempt attempts"
    exit 1
  fi
  attempt=$((attempt + 1))
done
status=0
"$@" || status=$?
exit "$status"
