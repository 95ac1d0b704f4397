#!/usr/bin/env bash
# Builds the whole tree a second time with clang in build-clang/: warnings as
# errors, and AddressSanitizer (with its leak checks) and
# UndefinedBehaviorSanitizer in every library, program, plug-in and test
# program, plus the fuzz targets. test.sh then runs the tests of this build as
# well as those of the plain g++ build. Called by test.sh after setup.sh;
# ccache keeps repeat builds short.
#
# Code is compiled without optimisation (it halves the compile time of a unit
# under the sanitizers; the tests spend their time waiting, not computing),
# with line tables so that reports name file and line.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLANG_BUILD_DIR="${CLANG_BUILD_DIR:-$ROOT/build-clang}"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# A folder configured by an earlier version of this script is configured
# again in place.
if [ ! -f "$CLANG_BUILD_DIR/build.ninja" ] ||
  ! grep -q '^FXDESK_SANITIZE:BOOL=ON$' "$CLANG_BUILD_DIR/CMakeCache.txt" 2>/dev/null ||
  ! grep -q '^CMAKE_CXX_FLAGS_RELWITHDEBINFO:STRING=-O0 -g1 -DNDEBUG$' "$CLANG_BUILD_DIR/CMakeCache.txt"; then
  CXX=clang++ cmake -S "$ROOT" -B "$CLANG_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" -DFXDESK_WERROR=ON -DFXDESK_SANITIZE=ON \
    -DFXDESK_BENCH=OFF -DFXDESK_TESTS=ON
fi
cmake --build "$CLANG_BUILD_DIR" -j "$JOBS"
