#!/usr/bin/env bash
# Builds the download for Windows users, plenvo-<version>-win64.zip, in one command: the Windows
# build tree is configured when missing and brought up to date (CMake rebuilds only what is
# stale), then the zip is packed: plenvo.exe, plenvo-convert.exe, plenvo.ini (CP932, CR LF:
# packaging/plenvo.ini, the four presets with Japanese notes and one DXF: line), plenvo.html
# (the help page), README-ja.txt (UTF-8 with BOM, CR LF) and LICENSE.txt, in one folder of the
# same name. The version is the project's one version.
#
# Usage: scripts/package.sh [BUILD_DIR [OUT_DIR]]   (default build-win, BUILD_DIR/package)
# PLENVO_JOBS sets the build's parallel jobs (default: the number of cores).
# Prints the zip's path.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-win}"
out="${2:-$build/package}"
fail() { echo "package.sh: $*" >&2; exit 1; }

for tool in zip unzip iconv cmake x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup-desktop.sh)"
done
version="$(sed -n 's/^project(plenvo VERSION \([0-9][0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")"
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
name="plenvo-$version-win64"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"${TMPDIR:-/tmp}/plenvo-package-configure.log" 2>&1 ||
    fail "cannot configure $build (see ${TMPDIR:-/tmp}/plenvo-package-configure.log)"
fi
cmake --build "$build" -j "${PLENVO_JOBS:-$(nproc)}" --target plenvo plenvo-convert >&2 ||
  fail "the Windows programs do not build in $build"
for program in plenvo.exe plenvo-convert.exe; do
  [ -f "$build/bin/$program" ] || fail "$build/bin/$program is missing after the build"
done

mkdir -p "$out"
out="$(cd "$out" && pwd)"
stage="$(mktemp -d "${TMPDIR:-/tmp}/plenvo-package.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
folder="$stage/$name"
mkdir "$folder"

crlf() { sed 's/\r$//; s/$/\r/'; }

cp "$build/bin/plenvo.exe" "$build/bin/plenvo-convert.exe" "$folder/"
# The settings a user edits: written in UTF-8 here, shipped in CP932 (ANSI to Notepad).
iconv -f UTF-8 -t CP932 "$repo/packaging/plenvo.ini" | crlf >"$folder/plenvo.ini" ||
  fail "packaging/plenvo.ini does not convert to CP932"
cp "$repo/packaging/plenvo.html" "$folder/plenvo.html"
{ printf '\xEF\xBB\xBF'; crlf <"$repo/packaging/README-ja.txt"; } >"$folder/README-ja.txt"
crlf <"$repo/LICENSE" >"$folder/LICENSE.txt"

# What a user gets must be what is described above: check it before zipping.
iconv -f CP932 -t UTF-8 "$folder/plenvo.ini" >/dev/null || fail "plenvo.ini is not CP932"
for text in plenvo.ini README-ja.txt LICENSE.txt; do
  if grep -q $'[^\r]$' "$folder/$text" || grep -q $'^$' "$folder/$text"; then
    fail "$text has a line without CR LF"
  fi
done
[ "$(head -c3 "$folder/README-ja.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
  fail "README-ja.txt has no BOM"
# Every line holding a preset key is that preset, whatever else it says: only the four preset
# lines may hold one, the same as the example's, and there is exactly one DXF: line.
# (CP932 bytes: grep reads them as bytes.)
bytes_grep() { LC_ALL=C grep -a "$@"; }
for key in OrCAD User1 User2 User3; do
  [ "$(bytes_grep -c "$key" "$folder/plenvo.ini")" = 1 ] ||
    fail "plenvo.ini must name $key on its preset line only"
  line="$(bytes_grep "^$key:" "$folder/plenvo.ini")"
  [ -n "$line" ] && [ "$line" = "$(bytes_grep "^$key:" "$repo/examples/plenvo.ini")" ] ||
    fail "plenvo.ini's $key preset differs from examples/plenvo.ini"
done
[ "$(bytes_grep -c '^DXF:' "$folder/plenvo.ini")" = 1 ] || fail "plenvo.ini must hold one DXF: line"

zip_file="$out/$name.zip"
rm -f "$zip_file"
# Fixed times and no extra attributes, so the same files give the same zip.
find "$folder" -exec touch -d "@$(git -C "$repo" log -1 --format=%ct 2>/dev/null || echo 0)" {} +
(cd "$stage" && zip -q -X -r "$zip_file" "$name")
unzip -tq "$zip_file" >/dev/null || fail "$zip_file does not test clean"
echo "$zip_file"
