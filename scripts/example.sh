#!/usr/bin/env bash
# Builds plenvo-convert and converts the shipped example drawing with the OrCAD preset; the
# preview of the records is written beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DPLENVO_BUILD_TESTS=OFF
build-release/bin/plenvo-convert --settings examples/plenvo.ini --preset OrCAD \
  --output build-release/sample.qvd --svg build-release/sample.svg examples/sample.dxf
echo "Records written to build-release/sample.qvd (CP932, CR LF); as UTF-8:"
iconv -f CP932 -t UTF-8 build-release/sample.qvd | tr -d '\r'
echo "Preview: build-release/sample.svg (open it in a browser)"
