#!/usr/bin/env bash
# Runs a GUI test program on a real X server of its own, a screen of the
# size given, with a window manager (openbox): the windows get a title bar
# and borders, are placed by the manager and can be dragged by their frame,
# as on a trader's desktop.
#
#   on-x-screen-wm.sh <width>x<height> <program> [arguments...]
#
# Exits with 77 (skipped) when Xvfb, openbox or xprop is not installed.
set -euo pipefail
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is not installed"
    exit 77
  }
done
FX_X_WINDOW_MANAGER=openbox exec bash "$(dirname "${BASH_SOURCE[0]}")/on-x-screen.sh" "$@"
