#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 and runs the desktop program's end-to-end test
# under Wine in a virtual X display. Screenshots and logs land in build-gui-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
timeout 3600 cmake --build build-win -j "$(nproc)"
# Every wait inside the test is bounded; this bounds the whole run as well.
timeout --kill-after=30 900 tests/gui/run_desktop_test.sh build-win/bin
