#!/usr/bin/env bash
# Installs what the desktop program's Windows build and its end-to-end test under Wine need on
# Debian 12: the mingw-w64 cross compiler, Wine, a virtual X display, the X tools that drive
# and photograph it, Japanese fonts, and the ja_JP.UTF-8 locale (Wine takes its ANSI code
# page, 932, from it). Safe to run again.
set -euo pipefail
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  cmake make
  # The Windows build compiles GoogleTest from Debian's sources with the cross compiler.
  g++-mingw-w64-x86-64-posix googletest
  wine wine64 fonts-wine
  xvfb xauth xdotool xclip x11-utils imagemagick
  fonts-ipafont-gothic
  locales
  # The download is a zip; the end-to-end test unzips it into a folder made read-only
  # (chattr, for root).
  zip unzip e2fsprogs
)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends --no-upgrade "${missing[@]}"
fi

# Without ja_JP.UTF-8 Wine falls back to code page 1252 and Japanese file names break.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  if ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo "ja_JP.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null
fi
