#!/usr/bin/env bash
# Builds the group plug-in's unit tests with ThreadSanitizer in build-tsan/ and
# runs its queue-thread cases there (the window cases start Qt's own pooled
# threads, which ThreadSanitizer cannot see into).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TSAN_BUILD_DIR="${TSAN_BUILD_DIR:-$ROOT/build-tsan}"
JOBS="${JOBS:-3}"

if [ ! -f "$TSAN_BUILD_DIR/build.ninja" ]; then
  cmake -S "$ROOT" -B "$TSAN_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFXDESK_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
fi
cmake --build "$TSAN_BUILD_DIR" -j "$JOBS" --target test_plugins_group
QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$TSAN_BUILD_DIR/tests/test_plugins_group" --gtest_filter='GroupQueueThreads.*'
