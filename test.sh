#!/usr/bin/env bash
# Sets up (packages, build), builds the tree again with clang under the
# sanitizers, and runs every test in both builds: the plain g++ build and the
# sanitized clang build (which also runs each fuzz target over its seeds).
# Both runs always happen; the exit code is the result of both.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/setup.sh"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
fx_build "$BUILD_DIR" RelWithDebInfo
CLANG_BUILD_DIR="${CLANG_BUILD_DIR:-$ROOT/build-clang}"
CLANG_BUILD_DIR="$CLANG_BUILD_DIR" JOBS="$JOBS" "$ROOT/scripts/clang-build.sh"
export QT_QPA_PLATFORM=offscreen
status=0
echo "== tests of the g++ build ($BUILD_DIR)"
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" --timeout 120) || status=1
echo "== tests of the sanitized clang build ($CLANG_BUILD_DIR)"
# Every sanitizer report of this run, the tests' and the programs they start,
# lands in sanitizer-reports/; any report there fails the run.
REPORTS="$CLANG_BUILD_DIR/sanitizer-reports"
rm -rf "$REPORTS"
(cd "$CLANG_BUILD_DIR" && ctest --output-on-failure -j "$JOBS" --timeout 240) || status=1
if compgen -G "$REPORTS/report.*" >/dev/null; then
  for report in "$REPORTS"/report.*; do
    echo "== sanitizer report $report"
    cat "$report"
  done
  status=1
fi
exit "$status"
