#!/usr/bin/env bash
# run.sh keeps the simulated back end until the last client it started has
# ended: fxdesk, or the fxdeskvip that fxdesk hands a VIP account over to
# before it ends. Stand-ins of both run from a program folder of their own:
# fxdesk a copy of the shell, fxdeskvip a copy of sleep.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/desk-clients.sh"

WORK="$(mktemp -d)"
LEFT=()
cleanup() {
  for pid in "${LEFT[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
# Polls a condition (a command line, evaluated each time) for up to 20 s.
eventually() {
  local deadline=$((SECONDS + 20))
  until eval "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.01
  done
}

DESK="$WORK/desk"
mkdir -p "$DESK" "$WORK/other"
cp "$(command -v bash)" "$DESK/fxdesk"
cp "$(command -v sleep)" "$DESK/fxdeskvip"
cp "$(command -v sleep)" "$WORK/other/fxdeskvip"

# fxdesk alone: the run ends with it and returns its status.
status=0
run_desk_clients "$DESK" -c 'exit 3' || status=$?
[ "$status" -eq 3 ] || fail "the run returned $status, not fxdesk's 3"

# Programs that are not the folder's clients do not count: another folder's
# fxdeskvip, and a program that only calls itself fxdesk.
"$WORK/other/fxdeskvip" 600 </dev/null >/dev/null 2>&1 &
LEFT+=($!)
(exec -a "$DESK/fxdesk" sleep 600) </dev/null >/dev/null 2>&1 &
LEFT+=($!)
[ -z "$(desk_client_pids "$DESK")" ] || fail "counted as clients: $(desk_client_pids "$DESK")"

# The hand-over: fxdesk starts fxdeskvip and ends; the run goes on until
# fxdeskvip has ended too.
handOver="\"$DESK/fxdeskvip\" 600 </dev/null >/dev/null 2>&1 & echo \$! > \"$WORK/vip.pid\""
(
  run_desk_clients "$DESK" -c "$handOver" >/dev/null
  touch "$WORK/run.done"
) &
RUN=$!
LEFT+=("$RUN")
eventually '[ -s "$WORK/vip.pid" ]' || fail "the stand-in fxdesk started no fxdeskvip"
VIP="$(cat "$WORK/vip.pid")"
LEFT+=("$VIP")
# fxdesk has gone, fxdeskvip runs on: the run still waits.
eventually '[ "$(desk_client_pids "$DESK")" = "$VIP" ]' || fail "clients: $(desk_client_pids "$DESK")"
[ ! -e "$WORK/run.done" ] || fail "the run ended with fxdesk while fxdeskvip still ran"
kill "$VIP"
wait "$RUN" || fail "the run failed"
[ -e "$WORK/run.done" ] || fail "the run did not finish"
echo "PASS"
