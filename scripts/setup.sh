#!/usr/bin/env bash
# Installs what the build needs (only what is missing) and defines fx_build,
# which configures a build folder and builds in it. Sourced by run.sh and
# test.sh.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(cmake ninja-build g++ clang lld ccache pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
          libbenchmark-dev libssl-dev libasound2-dev zlib1g-dev libpugixml-dev fonts-wqy-zenhei
          microsocks dante-server tinyproxy)
PACKAGES+=(libqt6printsupport6)
# Qt's own Chinese texts (qtbase_zh_CN.qm): the standard buttons of boxes and dialogs.
PACKAGES+=(qt6-translations-l10n)
# An X screen without a display and the hands that type and click on it:
# the test that runs run.sh as a trader would.
PACKAGES+=(xvfb xdotool x11-utils)
# A window manager on that screen (title bars, frames dragged by the mouse)
# and the X library the client asks it with for the frame it will add.
PACKAGES+=(openbox libxcb1-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# fx_build <folder> <build type> [<cmake option>...] [-- <target>...]
# Configures the folder when it has not been configured yet (a folder
# configured earlier keeps its settings), then builds the targets, or the
# whole tree when none is given.
fx_build() {
  local dir="$1" type="$2"
  shift 2
  local options=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${options[@]}"
  fi
  if [ $# -gt 0 ]; then
    cmake --build "$dir" -j "$JOBS" --target "$@"
  else
    cmake --build "$dir" -j "$JOBS"
  fi
}
