#!/usr/bin/env bash
# The clients run.sh starts from its program folder: fxdesk, and fxdeskvip,
# which fxdesk starts for a VIP account before it ends itself. fxdeskvip is
# not a child of run.sh, so the clients are found by their executable. Sourced
# by run.sh.

# Prints the process ids of the running programs whose executable is fxdesk
# or fxdeskvip of the program folder $1, whatever their names and arguments.
desk_client_pids() {
  local programs=() name folder exe program
  for name in fxdesk fxdeskvip; do
    program="$(realpath -e "$1/$name" 2>/dev/null)" && programs+=("$program")
  done
  [ ${#programs[@]} -gt 0 ] || return 0
  # Every process's executable in one go (a program per process would take
  # seconds on a busy machine); processes of other users, ended ones and
  # zombies show none.
  while IFS=$'\t' read -r folder exe; do
    for program in "${programs[@]}"; do
      if [ "$exe" = "$program" ]; then echo "${folder#/proc/}"; fi
    done
  done < <(find /proc -mindepth 2 -maxdepth 2 -name exe -printf '%h\t%l\n' 2>/dev/null)
}

# Runs fxdesk of the program folder $1 with the remaining arguments and
# returns its exit status once it and every client of that folder (the VIP
# edition it handed over to) have ended.
run_desk_clients() {
  local desk="$1"
  shift
  local status=0
  "$desk/fxdesk" "$@" || status=$?
  if [ -n "$(desk_client_pids "$desk")" ]; then
    echo "fxdesk has ended; fxsim keeps running for the VIP edition until it ends"
    while [ -n "$(desk_client_pids "$desk")" ]; do sleep 0.5; done
  fi
  return "$status"
}
