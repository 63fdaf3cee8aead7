#!/usr/bin/env bash
# The desktop program against the command line under Wine, on the same large drawings: one
# plenvo.exe session in a virtual display converts each drawing by a double-click in its file
# list, ROUNDS times, timed from the double-click to the completion box; plenvo-convert.exe
# --output FILE converts the same drawings as often. Also the hand-off's stages on the record
# file (plenvo-bench-handoff-stages: the whole file, decoded in chunks, the bytes as they are)
# and plenvo.exe's memory (its resident peak and what it holds while the box is up, from
# /proc). Prints a Markdown table for bench/RESULTS.md.
#
# Usage: bench/run_desktop_benchmark.sh [BIN_DIR] [SIZE_IN_MB] [ROUNDS]
#   BIN_DIR: a Windows build's bin (default build-win/bin) with plenvo.exe, plenvo-convert.exe,
#     plenvo-bench-double-click.exe and plenvo-bench-handoff-stages.exe.
#   The drawings (an R12 drawing and an AC1015 one, default 100 MB) are generated once into
#   $PLENVO_BENCH_DATA (default build/bench-data) by the native build's plenvo-generate-drawing
#   ($PLENVO_GENERATOR, default build/bin/plenvo-generate-drawing).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$repo/build-win/bin}" && pwd)"
size="${2:-100}"
rounds="${3:-3}"
data="${PLENVO_BENCH_DATA:-$repo/build/bench-data}"
generator="${PLENVO_GENERATOR:-$repo/build/bin/plenvo-generate-drawing}"

for program in plenvo.exe plenvo-convert.exe plenvo-bench-double-click.exe \
  plenvo-bench-handoff-stages.exe; do
  [ -f "$bin/$program" ] || { echo "no $bin/$program" >&2; exit 1; }
done
mkdir -p "$data"
declare -A layout=([r12]=r12 [ac1015]=modern)
for name in r12 ac1015; do
  drawing="$data/$name-$size.dxf"
  [ -f "$drawing" ] || "$generator" "$size" "$drawing" 20261213 "${layout[$name]}"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/plenvo-desktop-bench.XXXXXX")"
export WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
xvfb_pid="" plenvo_pid=""
cleanup() {
  set +e
  [ -n "$plenvo_pid" ] && kill "$plenvo_pid" 2>/dev/null
  [ -d "$WINEPREFIX" ] && timeout 30 wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

timeout 180 wineboot -i >"$work/wineboot.log" 2>&1 ||
  { timeout 60 wineserver -w; timeout 180 wineboot -i >>"$work/wineboot.log" 2>&1; }
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
timeout 120 wineserver -w
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
# The wineserver stays up between the runs, as it does while a user works.
wineserver -p

folder="$WINEPREFIX/drive_c/Plenvo"
mkdir -p "$folder"
cp "$bin/plenvo.exe" "$bin/plenvo-convert.exe" "$bin/plenvo-bench-double-click.exe" \
  "$bin/plenvo-bench-handoff-stages.exe" "$folder/"
cp "$repo/examples/plenvo.ini" "$folder/"
for name in r12 ac1015; do ln -s "$data/$name-$size.dxf" "$folder/$name.dxf"; done

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
# CPU seconds (user and system) a process has used so far.
ticks="$(getconf CLK_TCK)"
cpu_of() { awk -v t="$ticks" '{printf "%.3f\n", ($14 + $15) / t}' "/proc/$1/stat"; }
# The wineserver of this prefix: the transfer to the clipboard is its work as much as ours.
server_pid=""
for status in /proc/[0-9]*/comm; do
  pid="${status#/proc/}"
  pid="${pid%/comm}"
  case "$(cat "$status" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
  { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" &&
    server_pid="$pid"
done
[ -n "$server_pid" ] || { echo "no wineserver for $WINEPREFIX" >&2; exit 1; }
# Wall seconds, then CPU seconds of the program and the wineserver together.
seconds_of() {
  local start=$EPOCHREALTIME server
  server="$(cpu_of "$server_pid")"
  /usr/bin/time -f "%U %S" -o "$work/time.txt" "$@" >/dev/null 2>&1
  awk -v a="$start" -v b="$EPOCHREALTIME" -v s0="$server" -v s1="$(cpu_of "$server_pid")" \
    '{printf "%.3f %.3f\n", b - a, $1 + $2 + s1 - s0}' "$work/time.txt"
}

declare -A cli cli_cpu box_cpu stages_whole stages_chunks stages_asis box caption back
for name in r12 ac1015; do
  for _ in $(seq "$rounds"); do
    seconds_of wine 'C:\Plenvo\plenvo-convert.exe' --settings 'C:\Plenvo\plenvo.ini' \
      --output 'C:\Plenvo\out.qvd' "C:\\Plenvo\\$name.dxf"
  done >"$work/cli-$name.txt"
  cli[$name]="$(cut -d' ' -f1 "$work/cli-$name.txt" | median)"
  cli_cpu[$name]="$(cut -d' ' -f2 "$work/cli-$name.txt" | median)"
  stages_whole[$name]="$(wine 'C:\Plenvo\plenvo-bench-handoff-stages.exe' 'C:\Plenvo\out.qvd' \
    whole "$rounds" 2>&1 | grep -a -e 'whole file' -e '^code page' | tr '\n' ' ' || true)"
  stages_chunks[$name]="$(wine 'C:\Plenvo\plenvo-bench-handoff-stages.exe' 'C:\Plenvo\out.qvd' \
    chunks "$rounds" 2>&1 | grep -a 'in chunks' || true)"
  stages_asis[$name]="$(wine 'C:\Plenvo\plenvo-bench-handoff-stages.exe' 'C:\Plenvo\out.qvd' \
    asis "$rounds" 2>&1 | grep -a 'as they are' || true)"
  records_mb="$(stat -c %s "$folder/out.qvd" | awk '{printf "%.1f", $1 / 1e6}')"
  eval "records_$name=$records_mb"
done
rm -f "$folder/out.qvd"

# One session: the program stays open through every conversion.
(cd "$folder" && exec wine 'C:\Plenvo\plenvo.exe') >"$work/plenvo.log" 2>&1 &
plenvo_pid=$!
caption_text="Plenvo Ver$(sed -n 's/^project(plenvo VERSION \([0-9]*\)\.\([0-9]*\)\.\([0-9]*\).*/\1\2\3/p' \
  "$repo/CMakeLists.txt")"
file_list_id="$(sed -n 's/^#define IDC_FILE1 //p' "$repo/src/platform/win32/resource.h")"
memory() { awk -v key="$1:" '$1 == key {printf "%.0f", $2 / 1024}' "/proc/$plenvo_pid/status"; }
held=()
for _ in $(seq "$rounds"); do
  for name in r12 ac1015; do
    before="$(cpu_of "$plenvo_pid") $(cpu_of "$server_pid")"
    line="$(timeout 600 wine 'C:\Plenvo\plenvo-bench-double-click.exe' click "$caption_text" \
      "$file_list_id" "$name.dxf")"
    after="$(cpu_of "$plenvo_pid") $(cpu_of "$server_pid")"
    awk -v b="$before" -v a="$after" 'BEGIN {split(b, x, " "); split(a, y, " ");
      printf "%.3f\n", y[1] - x[1] + y[2] - x[2]}' >>"$work/cpu-$name.txt"
    echo "$name: $line (resident while the box is up $(memory VmRSS) MB)" >&2
    held+=("$(memory VmRSS)")
    for field in box caption back; do
      value="$(sed -n "s/.*\\b$field=\\([0-9.-]*\\).*/\\1/p" <<<"$line")"
      echo "$value" >>"$work/$field-$name.txt"
    done
    timeout 30 wine 'C:\Plenvo\plenvo-bench-double-click.exe' close
    sleep 1
  done
done
peak="$(memory VmHWM)"
for name in r12 ac1015; do
  box[$name]="$(median <"$work/box-$name.txt")"
  caption[$name]="$(median <"$work/caption-$name.txt")"
  back[$name]="$(median <"$work/back-$name.txt")"
  box_cpu[$name]="$(median <"$work/cpu-$name.txt")"
done

echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg); medians of $rounds; CPU: the program's and the wineserver's"
echo
echo "| Drawing ($size MB) | plenvo-convert.exe --output | double-click → box | ratio | CPU: convert / desktop | conversion in plenvo.exe (→ caption changes) | hand-off (caption → box) |"
echo "|---|---|---|---|---|---|---|"
for name in r12 ac1015; do
  ratio="$(awk -v a="${box[$name]}" -v b="${cli[$name]}" 'BEGIN {printf "%.1f", a / b}')"
  handoff="-"
  if [ "${caption[$name]}" != "-" ]; then
    handoff="$(awk -v a="${box[$name]}" -v b="${caption[$name]}" 'BEGIN {printf "%.2f s", a - b}')"
  fi
  conv="${caption[$name]}"
  [ "$conv" != "-" ] && conv="$conv s"
  cpu_ratio="$(awk -v a="${box_cpu[$name]}" -v b="${cli_cpu[$name]}" 'BEGIN {printf "%.1f", a / b}')"
  echo "| $name | ${cli[$name]} s | ${box[$name]} s | ${ratio}× | ${cli_cpu[$name]} s / ${box_cpu[$name]} s (${cpu_ratio}×) | $conv | $handoff |"
done
echo
echo "plenvo.exe resident peak over the session: $peak MB; resident while each box was up: ${held[*]} MB"
echo
for name in r12 ac1015; do
  eval "records=\$records_$name"
  echo "- $name, records $records MB: ${stages_whole[$name]}"
  echo "- $name, records $records MB: ${stages_chunks[$name]}"
  echo "- $name, records $records MB: ${stages_asis[$name]}"
done
