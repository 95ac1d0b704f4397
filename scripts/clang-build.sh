#!/usr/bin/env bash
# Builds the libraries, programs and tests a second time with clang, warnings
# as errors, in build-clang/ (nothing runs there: the tests run once, from the
# g++ build). Called by test.sh after setup.sh; ccache keeps repeat builds short.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLANG_BUILD_DIR="${CLANG_BUILD_DIR:-$ROOT/build-clang}"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

if [ ! -f "$CLANG_BUILD_DIR/build.ninja" ]; then
  CXX=clang++ cmake -S "$ROOT" -B "$CLANG_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
    -DFXDESK_WERROR=ON -DFXDESK_BENCH=OFF
fi
cmake --build "$CLANG_BUILD_DIR" -j "$JOBS"
