#!/usr/bin/env bash
# Sets up (packages, build), builds the tree again with clang under the
# sanitizers, and runs every test in both builds: the plain g++ build and the
# sanitized clang build (which also runs each fuzz target over its seeds).
# Both runs always happen; the exit code is the result of both.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/setup.sh"

# Each phase ends with its wall-clock time and the CPU time its programs
# took (user + system), and the load average: what the CI log shows of
# where the run's time goes.
cpu_seconds() {
  # The CPU time of this shell's ended children: fields 16 and 17 of its
  # stat file, in clock ticks.
  local ticks
  ticks=$(getconf CLK_TCK)
  sed 's/^.*) //' "/proc/$$/stat" | awk -v hz="$ticks" '{ printf "%.0f", ($14 + $15) / hz }'
}
phase_begin() {
  phase_name="$1"
  phase_wall=$SECONDS
  phase_cpu=$(cpu_seconds)
}
phase_end() {
  echo "== phase \"$phase_name\": $((SECONDS - phase_wall)) s wall, $(($(cpu_seconds) - phase_cpu)) s CPU," \
       "load average $(cut -d' ' -f1-3 /proc/loadavg)"
}

BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
# The plain g++ build holds the programs a trader runs, optimised, with the
# benchmarks, and the tests that drive those programs: the end-to-end ones and
# fxsim's and the link server's. Every unit test program is built and run in
# the sanitized build below, where it checks more; building them twice took
# four fifths of this build's time.
phase_begin "g++ build"
fx_build "$BUILD_DIR" RelWithDebInfo -DFXDESK_UNIT_TESTS=OFF
phase_end
CLANG_BUILD_DIR="${CLANG_BUILD_DIR:-$ROOT/build-clang}"
phase_begin "sanitized build"
CLANG_BUILD_DIR="$CLANG_BUILD_DIR" JOBS="$JOBS" "$ROOT/scripts/clang-build.sh"
phase_end
export QT_QPA_PLATFORM=offscreen
# The tests mostly wait (on sockets, timers and the programs they start): at
# twice as many as there are cores the cores were idle a third of the time,
# so three times as many run at once.
TEST_JOBS="${TEST_JOBS:-$((JOBS * 3))}"
status=0
echo "== tests of the g++ build ($BUILD_DIR)"
phase_begin "g++ tests"
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$TEST_JOBS" --timeout 120) || status=1
phase_end
echo "== tests of the sanitized clang build ($CLANG_BUILD_DIR)"
# Every sanitizer report of this run, the tests' and the programs they start,
# lands in sanitizer-reports/; any report there fails the run.
REPORTS="$CLANG_BUILD_DIR/sanitizer-reports"
rm -rf "$REPORTS"
phase_begin "sanitized tests"
(cd "$CLANG_BUILD_DIR" && ctest --output-on-failure -j "$TEST_JOBS" --timeout 240) || status=1
phase_end
if compgen -G "$REPORTS/report.*" >/dev/null; then
  for report in "$REPORTS"/report.*; do
    echo "== sanitizer report $report"
    cat "$report"
  done
  status=1
fi
exit "$status"
