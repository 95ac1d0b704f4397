#!/usr/bin/env bash
# Builds the libraries, programs and plug-ins a second time with clang,
# warnings as errors, in build-clang/. The test programs are built and run
# once, from the g++ build: compiling them twice would double the time a
# two-core CI machine spends on them. Called by test.sh after setup.sh; ccache
# keeps repeat builds short.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLANG_BUILD_DIR="${CLANG_BUILD_DIR:-$ROOT/build-clang}"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

if [ ! -f "$CLANG_BUILD_DIR/build.ninja" ]; then
  CXX=clang++ cmake -S "$ROOT" -B "$CLANG_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
    -DFXDESK_WERROR=ON -DFXDESK_BENCH=OFF -DFXDESK_TESTS=OFF
fi
cmake --build "$CLANG_BUILD_DIR" -j "$JOBS"
