#!/usr/bin/env bash
# ./run.sh as the README tells a newcomer to use it, on an X screen of its own
# (Xvfb, no window manager) and with the programs of this build: the trader
# logs in to fxdesk's log-in dialog as the demo's VIP account, fxdesk hands
# the account over to fxdeskvip, the trader types an order into fxdeskvip's
# entry and fxsim answers it; the trader leaves through the menu, and run.sh
# ends, fxsim with it. Keys and clicks go to the real windows through xdotool;
# the log-in dialog's picture code is read off the screen. Any window the
# trader does not expect (a message box) fails the test with its title.
#
#   run-script-vip-order.sh <build folder> <picture_code_reader program> <client_windows program>
#
# Exits with 77 (skipped) when the X tools are not installed.
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
READER="$2"
WINDOWS="${3:-}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
source "$ROOT/scripts/desk-clients.sh"

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is not installed"
    exit 77
  }
done
[ -x "$WINDOWS" ] || {
  echo "SKIP: no program to read the windows with (built where the xcb library is installed)"
  exit 77
}

readonly ACCOUNT=80009001 PASSWORD=123456
# The VIP edition's function numbers the test waits for.
readonly FN_QUERY_FUND=1508 FN_QUERY_CONTRACT_MARGINS=1510 FN_CHECK_CONTRACT=622102
readonly FN_CHECK_ENTRUST_PRICE=622103 FN_SEND_ENTRUST=622104
# Where the log-in dialog shows its picture code and its buttons.
readonly PICTURE=(166 132 121 34) NEW_PICTURE=(216 179) LOG_IN_BUTTON=(68 263)
# The first menu of the VIP window, which ends with 退出系统.
readonly ENTRY_MENU=(30 9)

WORK="$(mktemp -d)"
DESK="$WORK/out/desk"
REQUESTS="$WORK/requests.log"
XVFB_PID="" RUN_PID="" SIM_PID=""
passed=0
mkfifo "$WORK/pause"
exec {PAUSE_FD}<>"$WORK/pause"

cleanup() {
  local pid
  for pid in $(desk_client_pids "$DESK") ${WINDOW_READER_PID:-} $RUN_PID $SIM_PID $XVFB_PID; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $RUN_PID $XVFB_PID; do wait "$pid" 2>/dev/null || true; done
  if [ "$passed" = 1 ]; then
    rm -rf "$WORK"
  else
    echo "== run.sh's output"
    cat "$WORK/run.out" 2>/dev/null || true
    echo "== fxsim's answered requests"
    tail -n 40 "$REQUESTS" 2>/dev/null || true
    # The logs and the account folders stay; the copies of the programs go.
    find "$DESK" -maxdepth 1 -type f \( -name 'fxdesk*' -o -name '*.so' -o -name patchwing \) -delete 2>/dev/null || true
    echo "(the logs are kept in $WORK)"
  fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}
step() { echo "-- ${SECONDS}s: $*"; }

# ---- the windows of the clients

# The window reader (ClientWindows.cc), started once the screen is up: one
# process that reads the clients' windows again for each look at the
# screen, so that the test, which looks several times a second, starts no
# process for it.
start_window_reader() {
  coproc WINDOW_READER { exec "$WINDOWS" --serve "$DESK/fxdesk" "$DESK/fxdeskvip" {PAUSE_FD}<&-; }
}

# The clients' windows on the screen, read in one piece into SHOWN and
# POPUPS, a line each: id, process id, program, kind, geometry, class,
# title, separated by the unit separator (0x1f; fields may be empty). SHOWN
# holds the viewable windows the trader deals with, which a window manager
# would handle; POPUPS the viewable menus, lists and tips, which it would
# not. The kind is the first type of the window's list, the one a window
# manager goes by (a tool window lists UTILITY first and NORMAL last, for
# managers that know no other).
SHOWN=() POPUPS=()
read_windows() {
  local line w pid program state popup rest
  SHOWN=() POPUPS=()
  [ -n "${WINDOW_READER_PID:-}" ] || return 0
  { [ -n "${WINDOW_READER[1]:-}" ] && echo >&"${WINDOW_READER[1]}"; } 2>/dev/null || fail "the window reader has ended"
  while :; do
    IFS= read -r -t 60 -u "${WINDOW_READER[0]:-}" line 2>/dev/null || fail "the window reader did not answer"
    [ -n "$line" ] || return 0
    IFS=$'\x1f' read -r w pid program state popup rest <<<"$line"
    [ "$state" = viewable ] || continue
    line="$w"$'\x1f'"$pid"$'\x1f'"$program"$'\x1f'"$rest"
    if [ "$popup" = 0 ]; then SHOWN+=("$line"); else POPUPS+=("$line"); fi
  done
}

# What the trader expects to see: the log-in dialog, the windows that say
# what the log-in is waiting for, and the VIP account's main window.
expected_window() {
  local kind="$1" title="$2"
  case "$kind:$title" in
    *:客户登录 | UTILITY:* | NORMAL:*"『$ACCOUNT:"*) return 0 ;;
  esac
  return 1
}

# Looks at the clients' windows once and fails on any window the trader does
# not expect, a message box above all, naming what it is (title, kind, class,
# place and size) to tell which part of the client showed it. A window the
# client has mapped before giving it a title and a kind is looked at again
# at the next look, for up to 5 s, before it counts: false while one is
# still unnamed.
UNNAMED_SINCE=""
look_at_windows() {
  local line w pid program kind geometry class title unnamed=""
  read_windows
  for line in "${SHOWN[@]}"; do
    IFS=$'\x1f' read -r w pid program kind geometry class title <<<"$line"
    if [ -z "$title" ] || [ "$kind" = NONE ]; then
      unnamed="window $w of $program: class \"$class\", kind $kind, $geometry, title \"$title\""
      continue
    fi
    expected_window "$kind" "$title" && continue
    fail "an unexpected window showed: \"$title\" (kind $kind, class \"$class\", $geometry, window $w of $program)"
  done
  if [ -z "$unnamed" ]; then
    UNNAMED_SINCE=""
    return 0
  fi
  UNNAMED_SINCE="${UNNAMED_SINCE:-$SECONDS}"
  [ $((SECONDS - UNNAMED_SINCE)) -lt 5 ] || fail "a window stayed without a title or kind for 5 s: $unnamed"
  return 1
}

# Fails on any window the trader does not expect (look_at_windows).
check_windows() {
  until look_at_windows; do pause; done
}

# FOUND, FOUND_PID, FOUND_PROGRAM := the id, process id and program of the
# client window whose title is $1 (a pattern), as the last look saw them;
# false when none showed.
FOUND="" FOUND_PID="" FOUND_PROGRAM=""
find_window() {
  local line w pid program kind geometry class title
  for line in "${SHOWN[@]}"; do
    IFS=$'\x1f' read -r w pid program kind geometry class title <<<"$line"
    # shellcheck disable=SC2053
    if [[ "$title" == $1 ]]; then
      FOUND="$w" FOUND_PID="$pid" FOUND_PROGRAM="$program"
      return 0
    fi
  done
  return 1
}

# The time between two looks at the screen or the log, waited in the shell
# itself (a read from a pipe nobody writes to): the test starts no process
# for it.
pause() { read -r -t 0.2 -u "$PAUSE_FD" || true; }

# Polls the command until it succeeds, looking at the windows before each
# try (failing on unexpected ones; the command may look at what was seen)
# and failing with the message once the deadline has passed.
wait_for() {
  local seconds="$1" what="$2"
  shift 2
  local deadline=$((SECONDS + seconds))
  while :; do
    look_at_windows || true
    "$@" && return 0
    [ "$SECONDS" -lt "$deadline" ] || fail "$what (waited ${seconds}s)"
    pause
  done
}

# Gives the window the keyboard, as a click on its title bar would; with no
# window manager the test says which window has it.
focus_window() {
  local w="$1" deadline=$((SECONDS + 30))
  until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "window $w does not take the keyboard"
    timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null || true
  done
}

# Whether the process has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }

# ---- what fxsim answered

answered() { grep -q -E "$1" "$REQUESTS" 2>/dev/null; }
# A successful answer to the VIP edition for the account: the function
# number and the request's fields (any when not given). Each line names the
# request's address after the function number and the password guard's
# verdict, when it had one, before the return code.
vip_answer() { printf '^trade vip fn=%s from=[^ ]+ fund_account=%s%s( guard=[a-z]+/[a-z]+)? rc=0$' "$1" "$ACCOUNT" "${2:-( [a-z_]+=[^ ]*)*}"; }

# ---- the run

step "an X screen of its own"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 {PAUSE_FD}<&- &
XVFB_PID=$!
wait_for 60 "Xvfb did not start" test -s "$WORK/display"
DISPLAY=":$(head -n 1 "$WORK/display")"
export DISPLAY
start_window_reader

step "./run.sh with the programs of $BUILD"
(
  cd "$WORK"
  RUN_PROGRAMS_DIR="$BUILD" RUN_OUT_DIR="$WORK/out" RUN_SIM_REQUEST_LOG="$REQUESTS" exec bash "$ROOT/run.sh"
) >"$WORK/run.out" 2>&1 {PAUSE_FD}<&- &
RUN_PID=$!
# The fxsim of this run: this build's program, writing this run's log.
# A run.sh that ended before fxsim started (no room for the program folder,
# say) fails the test at once, with its output.
sim_started() {
  local proc
  while read -r proc; do
    if tr '\0' '\n' 2>/dev/null <"$proc/cmdline" | grep -qxF "$REQUESTS"; then
      SIM_PID="${proc#/proc/}"
      return 0
    fi
  done < <(find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$BUILD/sim/fxsim" -printf '%h\n' 2>/dev/null)
  ended "$RUN_PID" && fail "run.sh ended before it started fxsim"
  return 1
}
wait_for 60 "run.sh started no fxsim" sim_started
step "fxsim runs"
login_dialog() { find_window 客户登录 && LOGIN="$FOUND" && DESK_PID="$FOUND_PID"; }
LOGIN="" DESK_PID=""
wait_for 60 "no log-in dialog" login_dialog

step "the trader logs in as $ACCOUNT"
focus_window "$LOGIN"
# The trader reads the picture code; one that cannot be read is drawn anew.
read_code() {
  CODE="$("$READER" "$LOGIN" "${PICTURE[@]}" 0123456789 2>>"$WORK/reader.log")" && return 0
  xdotool mousemove --window "$LOGIN" "${NEW_PICTURE[@]}" click 1
  return 1
}
CODE=""
wait_for 60 "the picture code could not be read" read_code
# The account of the last log-in is filled in and the password has the
# keyboard: back to the account, which is typed anew.
xdotool key --clearmodifiers shift+Tab ctrl+a
xdotool type --delay 30 "$ACCOUNT"
xdotool key Tab
xdotool type --delay 30 "$PASSWORD"
xdotool key Tab
xdotool type --delay 30 "$CODE"
xdotool mousemove --window "$LOGIN" "${LOG_IN_BUTTON[@]}" click 1

step "fxdesk hands the account over to fxdeskvip"
VIP_WINDOW=""
vip_window() { find_window "*『$ACCOUNT:*" && VIP_WINDOW="$FOUND" && VIP_PID="$FOUND_PID"; }
wait_for 90 "fxdeskvip's window did not show" vip_window
[ "$FOUND_PROGRAM" = fxdeskvip ] || fail "the window of $ACCOUNT is $FOUND_PROGRAM's, not fxdeskvip's"
tr '\0' ' ' <"/proc/$VIP_PID/cmdline" | grep -q -- "--handover-stdin" || fail "fxdeskvip was not handed over to"
if tr '\0' ' ' <"/proc/$VIP_PID/cmdline" | grep -q -- "$PASSWORD"; then fail "the password is on the command line"; fi
wait_for 30 "fxdesk did not end after the hand-over" ended "$DESK_PID"
# fxdeskvip logged in by itself and its last post-login step asked for the
# margins; the money follows.
wait_for 90 "fxdeskvip's post-login steps did not finish" answered "$(vip_answer $FN_QUERY_CONTRACT_MARGINS)"
wait_for 60 "fxdeskvip did not ask for the money" answered "$(vip_answer $FN_QUERY_FUND)"

step "the trader types an order into fxdeskvip's entry"
# The entry's first field, the code, has the window's keyboard.
focus_window "$VIP_WINDOW"
xdotool type --delay 30 SR701
xdotool key Return
wait_for 60 "the code was not checked" answered "$(vip_answer $FN_CHECK_CONTRACT " contract_code=SR701")"
# Buy (1), open (1), the price, checked when left, and the amount; the
# order button follows the amount.
xdotool type --delay 30 1
xdotool key Return
xdotool type --delay 30 1
xdotool key Return
xdotool type --delay 30 5400
xdotool key Return
wait_for 60 "the price was not checked" answered \
  "$(vip_answer $FN_CHECK_ENTRUST_PRICE " contract_code=SR701 entrust_bs=1 futures_direction=1 futu_entrust_price=5400.000")"
xdotool type --delay 30 2
xdotool key Return space

step "fxsim answers the order of $ACCOUNT"
wait_for 60 "fxsim answered no order" answered "^trade vip fn=$FN_SEND_ENTRUST "
answered "$(vip_answer $FN_SEND_ENTRUST " contract_code=SR701 entrust_bs=1 futures_direction=1 futu_entrust_price=5400.000 entrust_amount=2")" ||
  fail "the order was not answered as typed: $(grep "fn=$FN_SEND_ENTRUST " "$REQUESTS")"
if grep -q -- "$PASSWORD" "$REQUESTS"; then fail "the password is in fxsim's request log"; fi
# The window takes the answer in: it asks for the money the order froze.
orders_then_fund() { sed -n "/ fn=$FN_SEND_ENTRUST /,\$p" "$REQUESTS" | grep -q -E "$(vip_answer $FN_QUERY_FUND)"; }
wait_for 60 "fxdeskvip did not ask for the money after the order" orders_then_fund
check_windows

step "the trader leaves through 委托下单 > 退出系统; run.sh ends fxsim"
menu_open() { [ ${#POPUPS[@]} -gt 0 ]; }
xdotool mousemove --window "$VIP_WINDOW" "${ENTRY_MENU[@]}" click 1
wait_for 30 "the menu did not open" menu_open
xdotool key Up Return
wait_for 60 "fxdeskvip did not end" ended "$VIP_PID"
wait_for 60 "run.sh did not end with its last client" ended "$RUN_PID"
status=0
wait "$RUN_PID" || status=$?
RUN_PID=""
[ "$status" -eq 0 ] || fail "run.sh ended with $status"
ended "$SIM_PID" || fail "fxsim still runs after run.sh ended"
SIM_PID=""
passed=1
echo "PASS in ${SECONDS}s"
