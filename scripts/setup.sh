#!/usr/bin/env bash
# Installs what building and testing Plenvo needs on Debian 12.
set -euo pipefail
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
# python3-ezdxf: an independent DXF reader the modern reader is cross-checked against (the
# Debian 12 package, ezdxf 0.18.1; PyPI is not used).
# g++ brings its own AddressSanitizer and UndefinedBehaviorSanitizer runtimes; CP932 comes
# with glibc's iconv.
$sudo apt-get install -y -q --no-install-recommends \
  build-essential g++ cmake make libgtest-dev libgmock-dev ca-certificates locales \
  valgrind libbenchmark-dev libdxflib-dev clang-format git \
  python3 python3-ezdxf
# Tests only, never the shipped program: the SVG previews are read with expat, rendered with
# rsvg-convert and the picture read back with libpng.
$sudo apt-get install -y -q --no-install-recommends libexpat1-dev libpng-dev librsvg2-bin
# A comma-decimal locale, so a test can prove that numbers never depend on the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "de_DE.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
# The Windows build and the desktop program's end-to-end test under Wine.
"$(dirname "$0")/setup-desktop.sh"
