#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64, packs the download (plenvo-<version>-win64.zip)
# and runs the desktop program's end-to-end test under Wine in a virtual X display, from that
# zip unzipped into a read-only folder. Screenshots and logs land in build-gui-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DPLENVO_BUILD_TESTS=ON >/dev/null
timeout 3600 cmake --build build-win -j "$(nproc)"
package="$(scripts/package.sh build-win build-win/package)"
echo "== $package"

# The unit tests built for Windows, run under Wine with code page 932 and a virtual display
# (the window helpers' tests need one).
prefix=$(mktemp -d /tmp/plenvo-wine-tests.XXXXXX)
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
timeout 300 wineboot -i >/dev/null 2>&1
timeout 120 wineserver -w
timeout 1200 xvfb-run -a bash -c '
  set -e
  for tests in build-win/bin/plenvo_*_tests.exe; do
    echo "== $(basename "$tests") under Wine"
    wine "$tests" --gtest_brief=1
  done
  wineserver -w'
timeout 60 wineserver -k || true
unset WINEPREFIX

# Every wait inside the test is bounded; this bounds the whole run as well.
PLENVO_GUI_PACKAGE="$package" timeout --kill-after=30 900 tests/gui/run_desktop_test.sh build-win/bin
