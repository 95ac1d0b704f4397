#!/usr/bin/env bash
# The clients run.sh starts from its program folder: fxdesk, and fxdeskvip,
# which fxdesk starts for a VIP account before it ends itself. fxdeskvip is
# not a child of run.sh, so the clients are found by their executable. Sourced
# by run.sh.

# Prints the process ids of the running programs whose executable is fxdesk
# or fxdeskvip of the program folder $1, whatever their names and arguments.
desk_client_pids() {
  local programs
  # The programs that are there, as the kernel names a process's executable.
  programs="$(realpath -e "$1/fxdesk" "$1/fxdeskvip" 2>/dev/null)" || [ -n "$programs" ] || return 0
  # Every process's executable in one go, matched in one process (a program
  # per process, or the shell's own loop over them, would take seconds on a
  # busy machine); processes of other users, ended ones and zombies show none.
  find /proc -mindepth 2 -maxdepth 2 -name exe -printf '%h\t%l\n' 2>/dev/null |
    PROGRAMS="$programs" awk -F'\t' '
      BEGIN { n = split(ENVIRON["PROGRAMS"], program, "\n"); for (i = 1; i <= n; i++) wanted[program[i]] = 1 }
      $2 in wanted { print substr($1, 7) }'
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
