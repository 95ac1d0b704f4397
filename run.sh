#!/usr/bin/env bash
# Sets up (packages, build) and runs the client against the bundled simulated
# back end. Without a display the client runs offscreen and saves screenshots
# under out/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/setup.sh"

OUT="$ROOT/out"
mkdir -p "$OUT"
ARGS=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  ARGS+=(--screenshot "$OUT")
  echo "No display: running offscreen, screenshots go to $OUT"
fi
exec "$BUILD_DIR/mainwindow/fxdesk" "${ARGS[@]}" "$@"
