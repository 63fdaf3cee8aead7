#!/usr/bin/env bash
# Builds the download for Windows users, plenvo-<version>-win64.zip, from a Windows build tree:
# plenvo.exe, plenvo-convert.exe, plenvo.ini (CP932, CR LF: the four presets and a commented
# DXF: line), plenvo.html (the help page), README-ja.txt (UTF-8 with BOM, CR LF) and
# LICENSE.txt, in one folder of the same name. The version is the project's one version.
#
# Usage: scripts/package.sh [BUILD_DIR [OUT_DIR]]   (default build-win, BUILD_DIR/package)
# Prints the zip's path.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$repo/build-win}"
out="${2:-$build/package}"
fail() { echo "package.sh: $*" >&2; exit 1; }

for tool in zip unzip iconv; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup-desktop.sh)"
done
version="$(sed -n 's/^project(plenvo VERSION \([0-9][0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")"
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
name="plenvo-$version-win64"
for program in plenvo.exe plenvo-convert.exe; do
  [ -f "$build/bin/$program" ] || fail "$build/bin/$program is missing: build the Windows tree first"
done

mkdir -p "$out"
out="$(cd "$out" && pwd)"
stage="$(mktemp -d "${TMPDIR:-/tmp}/plenvo-package.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
folder="$stage/$name"
mkdir "$folder"

crlf() { sed 's/\r$//; s/$/\r/'; }

cp "$build/bin/plenvo.exe" "$build/bin/plenvo-convert.exe" "$folder/"
# The example settings (CP932, CR LF) with a commented reader line after the presets.
{
  cat "$repo/examples/plenvo.ini"
  printf '%s\n' \
    '; DXF の読み方: 行頭の ; を消すと有効になります。classic（昔からの規則）、' \
    '; modern（新しい読み方）、auto（AC1012 以降は modern、それより古いものは classic）。' \
    '; この行がなければ auto です。' \
    ';DXF:auto' | iconv -f UTF-8 -t CP932 | crlf
} >"$folder/plenvo.ini"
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
for key in OrCAD User1 User2 User3; do
  grep -q "^$key:" "$folder/plenvo.ini" || fail "plenvo.ini has no $key preset"
done

zip_file="$out/$name.zip"
rm -f "$zip_file"
# Fixed times and no extra attributes, so the same files give the same zip.
find "$folder" -exec touch -d "@$(git -C "$repo" log -1 --format=%ct 2>/dev/null || echo 0)" {} +
(cd "$stage" && zip -q -X -r "$zip_file" "$name")
unzip -tq "$zip_file" >/dev/null || fail "$zip_file does not test clean"
echo "$zip_file"
