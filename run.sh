#!/usr/bin/env bash
# Sets up (packages, build) and runs the client against the bundled simulated
# broker: fxsim (back end and log-in server) with the demo account and market
# on loopback, a Client.ini pointing at it, fxdesk with the account filled in.
# Without a display the GUI tour runs instead: it logs in through the real
# windows offscreen and saves each window as a PNG under out/.
# It builds only what it runs, optimised, in a build folder of its own
# (build-run/, or RUN_BUILD_DIR); test.sh builds everything in build/.
#
# RUN_PROGRAMS_DIR names a build folder that already holds what it runs (the
# test build, for instance): the programs, modules and sounds are taken from
# there, and nothing is installed or built. RUN_OUT_DIR puts the program
# folder, fxsim's output and the tour's pictures somewhere else than out/.
# RUN_SIM_REQUEST_LOG names a file where fxsim writes a line per request it
# answered (its --request-log).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ -z "${RUN_PROGRAMS_DIR:-}" ]; then
  source "$ROOT/scripts/setup.sh"
fi
source "$ROOT/scripts/desk-clients.sh"

OUT="${RUN_OUT_DIR:-$ROOT/out}"
mkdir -p "$OUT"
BUILD_DIR="${RUN_PROGRAMS_DIR:-${RUN_BUILD_DIR:-$ROOT/build-run}}"
# A build for running: a warning of another compiler does not stop it.
BUILD_OPTIONS=(-DFXDESK_BENCH=OFF -DFXDESK_WERROR=OFF)

# Builds the targets optimised in BUILD_DIR, unless they were built already.
build_targets() {
  if [ -n "${RUN_PROGRAMS_DIR:-}" ]; then
    echo "Using the programs built in $BUILD_DIR"
    return 0
  fi
  fx_build "$BUILD_DIR" Release "${BUILD_OPTIONS[@]}" -- "$@"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the GUI tour (the two window test programs in $BUILD_DIR)"
  build_targets test_e2e_mainwindow test_e2e_vipwindow
  echo "Running the GUI tour offscreen, screenshots go to $OUT"
  # A desktop screen of 1600 x 1000 pixels, as a trader's.
  TOUR_SCREEN="offscreen:configfile=$ROOT/tests/e2e/screen-tour.json"
  QT_QPA_PLATFORM="$TOUR_SCREEN" FXDESK_TOUR_OUT="$OUT" \
    "$BUILD_DIR/tests/test_e2e_mainwindow" --gtest_filter='GuiTour.*'
  QT_QPA_PLATFORM="$TOUR_SCREEN" FXDESK_TOUR_OUT="$OUT" \
    "$BUILD_DIR/tests/test_e2e_vipwindow" --gtest_filter='VipGuiTour.*'
  ls "$OUT"/*.png
  exit 0
fi

# The programs, the modules and helpers beside them, the default trade sounds.
MODULES=(orderplug.so basketplug.so certlink.so SafeEngine.so CFMMCEncryptApi.so libpickerlib.so libPrinter.so
         patchwing)
echo "fxdesk, fxdeskvip, fxsim and the modules they load (in $BUILD_DIR)"
build_targets fxdesk fxdeskvip fxsim orderplug basketplug certlink \
  SafeEngine CFMMCEncryptApi pickerlib Printer patchwing trade_sound_files

# The client's program folder: Client.ini, Log/, res/ and the account folders
# live beside the executable.
DESK="$OUT/desk"
mkdir -p "$DESK"
cp -f "$BUILD_DIR/mainwindow/fxdesk" "$DESK/fxdesk"
# The VIP edition lies beside it: fxdesk hands a VIP account over to it.
cp -f "$BUILD_DIR/mainwindow/fxdeskvip" "$DESK/fxdeskvip"
# The modules it loads (order plug-ins, certificate library and its engine, the
# margin centre's encryption) and the helpers it calls (quick-list picker,
# printing, online updater) beside it: it loads them from its own folder only.
for module in "${MODULES[@]}"; do
  cp -f "$BUILD_DIR/mainwindow/$module" "$DESK/$module"
done
# The trade sounds both editions play unless the trader picks others.
mkdir -p "$DESK/res/sound"
cp -f "$BUILD_DIR/mainwindow/res/sound/"*.WAV "$DESK/res/sound/"

# The links of the 个性化链接 menu item (GBK, "name,address" a line).
printf '模拟期货公司,http://127.0.0.1/\r\n模拟行情资讯,http://127.0.0.1/news\r\n' | iconv -f UTF-8 -t GBK >"$DESK/CommonLink.csv"

SIMLOG="$OUT/fxsim.out"
# The addresses that proved each account are kept beside fxsim's output, so
# that a restarted fxsim still knows the trader's machine.
SIM_OPTIONS=(--scenario "$ROOT/sim/demo-scenario.ini" --login-port 0 --proved-file "$OUT/fxsim-proved.txt")
if [ -n "${RUN_SIM_REQUEST_LOG:-}" ]; then SIM_OPTIONS+=(--request-log "$RUN_SIM_REQUEST_LOG"); fi
"$BUILD_DIR/sim/fxsim" "${SIM_OPTIONS[@]}" >"$SIMLOG" 2>&1 &
SIM_PID=$!
trap 'kill "$SIM_PID" 2>/dev/null || true; wait "$SIM_PID" 2>/dev/null || true' EXIT
LOGIN_PORT=""
# Up to 30 s: a busy machine may take a while to start it.
for _ in $(seq 1 300); do
  LOGIN_PORT="$(sed -n 's/.*login_port=\([0-9]*\).*/\1/p' "$SIMLOG")"
  [ -n "$LOGIN_PORT" ] && break
  kill -0 "$SIM_PID" 2>/dev/null || { cat "$SIMLOG"; exit 1; }
  sleep 0.1
done
[ -n "$LOGIN_PORT" ] || { echo "fxsim did not start"; cat "$SIMLOG"; exit 1; }

# Client.ini is GBK like every INI file of the system.
printf '[LoginServer]\r\nCount=1\r\nServer1=模拟站点;127.0.0.1;%s\r\nindex=1\r\n[Param]\r\nLastId=80001234\r\nSaveId=1\r\n' \
  "$LOGIN_PORT" | iconv -f UTF-8 -t GBK >"$DESK/Client.ini"
echo "fxsim: log-in server on 127.0.0.1:$LOGIN_PORT; demo account 80001234, password 123456"
echo "VIP edition: log in with 80009001 (password 123456); fxdesk hands it over to fxdeskvip"
# fxsim ends (the trap above) once fxdesk and the fxdeskvip it may hand over
# to have both ended.
run_desk_clients "$DESK" "$@"
