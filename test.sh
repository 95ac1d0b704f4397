#!/usr/bin/env bash
# Sets up (packages, build), builds with clang as well, and runs every test
# (from the g++ build); the exit code is the result.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$ROOT/scripts/setup.sh"
# The same tree must also build with clang (warnings as errors).
JOBS="$JOBS" "$ROOT/scripts/clang-build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" --timeout 120
