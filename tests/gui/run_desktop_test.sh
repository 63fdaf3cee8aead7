#!/usr/bin/env bash
# End-to-end test of the desktop program plenvo.exe under Wine, in a virtual X display, driven
# as a user drives it: the mouse navigates the directory list to a folder with a Japanese name,
# clicks and double-clicks a drawing, closes the message box. The clipboard is read twice (by
# xclip from X, and from inside Wine, where CR LF survives), the target window's own log tells
# whether it was activated, and the record file beside the program is inspected.
#
# Usage: tests/gui/run_desktop_test.sh [BIN_DIR]
#   BIN_DIR holds plenvo.exe and the helpers qv_target.exe, clip_tool.exe, gui_probe.exe
#   (default build-win/bin). Screenshots and logs go to $PLENVO_GUI_ARTIFACTS (default
#   build-gui-artifacts). PLENVO_GUI_KEEP=1 keeps the Wine prefix and work directory.
#   PLENVO_GUI_PACKAGE=ZIP runs the program as a user who downloaded it does: the zip
#   (scripts/package.sh) unzipped into the program folder, which is then made read-only, so the
#   record file goes to %LOCALAPPDATA%\Plenvo. Without it the folder holds plenvo.exe, the
#   example plenvo.ini and the help page, and stays writable.
# Exit status 0 when every check passed, 1 on the first failure.
set -euo pipefail

repo="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${1:-$repo/build-win/bin}"
if [ ! -d "$bin" ]; then
  echo "run_desktop_test.sh: no directory $bin (build the Windows tree first)" >&2
  exit 1
fi
bin="$(cd "$bin" && pwd)"
art="${PLENVO_GUI_ARTIFACTS:-$repo/build-gui-artifacts}"
data="$repo/tests/gui/data"
started=$SECONDS

# --- Reporting -------------------------------------------------------------------------------

mkdir -p "$art"
# Only what an earlier run left here; the directory itself may be the caller's.
rm -f "$art"/*.png "$art"/*.log "$art"/layout.txt
log() { printf '%s %s\n' "$(date +%T.%3N)" "$*" | tee -a "$art/test.log" >&2; }
shot_number=0
shot() {
  shot_number=$((shot_number + 1))
  local file
  file="$(printf '%s/%02d-%s.png' "$art" "$shot_number" "$1")"
  if timeout 20 import -display "$DISPLAY" -window root "$file" 2>>"$art/import.log"; then
    log "screenshot $(basename "$file")"
  else
    log "screenshot $(basename "$file") could not be taken"
  fi
}
fail() {
  log "FAIL: $*"
  # Only our own display is photographed, never the caller's.
  if [ -n "${xvfb_pid:-}" ]; then shot failure; fi
  exit 1
}
pass() { log "ok: $*"; }

# --- Inputs ----------------------------------------------------------------------------------

for program in plenvo.exe qv_target.exe clip_tool.exe gui_probe.exe; do
  [ -f "$bin/$program" ] || fail "$bin/$program is missing"
done
for file in sample.expected.qvd broken.dxf broken.expected.qvd handles.dxf; do
  [ -f "$data/$file" ] || fail "$data/$file is missing"
done
package="${PLENVO_GUI_PACKAGE:-}"
if [ -n "$package" ]; then
  [ -f "$package" ] || fail "no package $package (scripts/package.sh)"
  package="$(cd "$(dirname "$package")" && pwd)/$(basename "$package")"
  command -v unzip >/dev/null || fail "unzip is not installed (scripts/setup-desktop.sh)"
fi
for tool in wine wineboot wineserver winepath Xvfb xdotool xclip import iconv; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup-desktop.sh)"
done
# Wine takes its ANSI code page from the locale: ja_JP gives 932, which the program and its
# settings file rely on.
locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' ||
  fail "the ja_JP.UTF-8 locale is missing (scripts/setup-desktop.sh)"

# The caption carries the project's one version: "Plenvo Ver" + major, minor, revision digits.
version="$(sed -n 's/^project(plenvo VERSION \([0-9]*\)\.\([0-9]*\)\.\([0-9]*\).*/\1\2\3/p' \
  "$repo/CMakeLists.txt")"
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
caption="Plenvo Ver$version"

# --- Environment -----------------------------------------------------------------------------

work="$(mktemp -d "${TMPDIR:-/tmp}/plenvo-gui.XXXXXX")"
export WINEPREFIX="$work/prefix"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
unset DISPLAY

pids=()
xvfb_pid=""
drive_c="$WINEPREFIX/drive_c"
frozen=()
cleanup() {
  local status=$?
  set +e
  for folder in "${frozen[@]}"; do thaw "$folder"; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  if [ -d "$WINEPREFIX" ]; then timeout 30 wineserver -k 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; fi
  for pid in "${pids[@]}" $xvfb_pid; do timeout 10 tail --pid="$pid" -f /dev/null 2>/dev/null; done
  for file in "$work"/*.log "$drive_c"/PlenvoTest/*.log; do
    [ -f "$file" ] && cp "$file" "$art/" 2>/dev/null
  done
  if [ "${PLENVO_GUI_KEEP:-0}" = 1 ]; then
    log "work directory kept: $work"
  else
    rm -rf "$work"
  fi
  if [ "$status" -eq 0 ]; then
    log "PASS in $((SECONDS - started)) s; artefacts in $art"
  else
    log "FAILED after $((SECONDS - started)) s; artefacts in $art"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# A folder made read-only as a copy in C:\Program Files or on a read-only share is. Root writes
# through file modes, so for root the folder is made immutable as well.
freeze() {
  chmod -R a-w "$1"
  if [ "$(id -u)" = 0 ]; then chattr -R +i "$1" || fail "chattr cannot make $1 read-only"; fi
  frozen+=("$1")
  if (: >"$1/.write-test") 2>/dev/null; then
    rm -f "$1/.write-test"
    fail "$1 stays writable"
  fi
}
thaw() {
  if [ "$(id -u)" = 0 ]; then chattr -R -i "$1" 2>/dev/null; fi
  chmod -R u+w "$1" 2>/dev/null
  return 0
}

# Polls COMMAND until it succeeds; fails the test after TIMEOUT seconds.
wait_for() {
  local what="$1" limit="$2"
  shift 2
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${limit} s waiting for: $what"
    sleep 0.2
  done
}

probe() { timeout 20 wine "$bin/gui_probe.exe" "$@" 2>>"$work/probe.log"; }
clip() { timeout 20 wine "$bin/clip_tool.exe" "$@" 2>>"$work/clip.log"; }

# --- Wine prefix, without a display ----------------------------------------------------------

log "creating the Wine prefix"
# The first boot of a new prefix now and then fails on a loaded machine (a helper program it
# starts is not found yet); a second boot of the same prefix completes it.
timeout 180 wineboot -i >"$work/wineboot.log" 2>&1 ||
  { timeout 60 wineserver -w; timeout 180 wineboot -i >>"$work/wineboot.log" 2>&1; } ||
  fail "wineboot failed (see wineboot.log)"
# Unmanaged windows: without a window manager, Wine itself decides which window is in front,
# so the target's activation is observable.
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
  >>"$work/wineboot.log" 2>&1 || fail "could not configure Wine's X11 driver"
timeout 120 wineserver -w || fail "wineserver did not finish"
[ -d "$drive_c" ] || fail "the Wine prefix has no drive C"

# The program directory as a user sets it up: plenvo.exe beside plenvo.ini (CP932). The
# drawings sit in a folder elsewhere on the drive. Their names hold 表 and ソ, whose second
# CP932 byte is a backslash, so a path handled byte by byte breaks.
prog="$drive_c/Plenvo"
folder_name="図面ソフト"
good_name="配線表.dxf"
bad_name="不良表.DXF"
drawings="$drive_c/$folder_name"
mkdir -p "$drawings" "$drive_c/PlenvoTest"
if [ -n "$package" ]; then
  # The download, unzipped: one folder with exactly the files a user gets.
  unzip -q "$package" -d "$work/unzipped" || fail "cannot unzip $package"
  unpacked=("$work"/unzipped/*)
  [ "${#unpacked[@]}" = 1 ] && [ -d "${unpacked[0]}" ] || fail "the zip does not hold one folder"
  [ "$(basename "${unpacked[0]}")" = "$(basename "$package" .zip)" ] ||
    fail "the zip's folder is $(basename "${unpacked[0]}"), not $(basename "$package" .zip)"
  (cd "${unpacked[0]}" && LC_ALL=C ls -1) >"$work/package.txt"
  printf '%s\n' LICENSE.txt README-ja.txt plenvo-convert.exe plenvo.exe plenvo.html plenvo.ini |
    cmp -s - "$work/package.txt" || fail "the zip holds $(tr '\n' ' ' <"$work/package.txt")"
  mv "${unpacked[0]}" "$prog"
  pass "the zip $(basename "$package") holds $(tr '\n' ' ' <"$work/package.txt")"
else
  mkdir -p "$prog"
  cp "$bin/plenvo.exe" "$prog/plenvo.exe"
  cp "$repo/examples/plenvo.ini" "$prog/plenvo.ini"
  cp "$repo/packaging/plenvo.html" "$prog/plenvo.html"
fi
cp "$repo/examples/sample.dxf" "$drawings/$good_name"
cp "$data/broken.dxf" "$drawings/$bad_name"
printf 'not a drawing\r\n' >"$drawings/メモ.txt"
# The record file's second place, and where the help page "opens": a stand-in browser, the
# target helper, whose window title is the page it was asked to show. (Wine looks file types
# up in the machine's classes only.)
local_app_data="$(timeout 60 wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')"
[[ "$local_app_data" == ?:\\* ]] || fail "no %LOCALAPPDATA% in the Wine prefix: \"$local_app_data\""
local_plenvo="$(winepath -u "$local_app_data")/Plenvo"
if [ -n "$package" ]; then
  record_file="$local_plenvo/TmpFile.qvd"
else
  record_file="$prog/TmpFile.qvd"
fi
browser="$(winepath -w "$bin/qv_target.exe")"
timeout 60 wine reg add 'HKLM\Software\Classes\.html' /ve /d PlenvoTestPage /f \
  >>"$work/wineboot.log" 2>&1 || fail "could not register the stand-in browser"
timeout 60 wine reg add 'HKLM\Software\Classes\PlenvoTestPage\shell\open\command' /ve \
  /d "\"$browser\" C:\\PlenvoTest\\browser.log \"%1\" 16 300 300 100" /f \
  >>"$work/wineboot.log" 2>&1 || fail "could not register the stand-in browser"
# A drive the system lists but cannot read, as a drive without a medium looks: its letter is
# mapped to a folder that does not exist. The drive list reads the drives when it opens.
missing_drive="q:"
missing_folder="$work/no-such-folder"
ln -s "$missing_folder" "$WINEPREFIX/dosdevices/$missing_drive" ||
  fail "could not map drive $missing_drive"
if [ -n "$package" ]; then
  freeze "$prog"
  pass "the unzipped folder C:\\Plenvo is read-only"
fi

# What the clipboard must hold: the records of sample.dxf under the OrCAD preset, decoded from
# CP932, each line ended by CR LF.
iconv -f CP932 -t UTF-8 "$data/sample.expected.qvd" >"$work/expected.utf8"
tr -d '\r' <"$work/expected.utf8" >"$work/expected.lf"
grep -q $'\r$' "$work/expected.utf8" || fail "the expected records have no CR LF"
if [ -f "$bin/plenvo-convert.exe" ]; then
  # The stored records must still be what the engine makes of the drawings; otherwise a
  # fixture is stale and the comparisons below would mislead.
  while read -r preset name fixture; do
    status=0
    (cd "$prog" && timeout 60 wine "$bin/plenvo-convert.exe" --settings 'C:\Plenvo\plenvo.ini' \
      --preset "$preset" "C:\\$folder_name\\$name") >"$work/convert.qvd" \
      2>>"$work/convert.log" || status=$?
    [ "$status" -le 1 ] || fail "plenvo-convert.exe could not run on $name (exit $status)"
    cmp -s "$work/convert.qvd" "$data/$fixture" ||
      fail "plenvo-convert.exe disagrees with tests/gui/data/$fixture: the fixture is stale"
  done <<FIXTURES
OrCAD $good_name sample.expected.qvd
User2 $good_name sample.user2.expected.qvd
OrCAD $bad_name broken.expected.qvd
FIXTURES
  pass "plenvo-convert.exe gives the stored records for both drawings"
  timeout 120 wineserver -w || fail "wineserver did not finish"
fi

# --- Display ---------------------------------------------------------------------------------

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for "the virtual display" 20 test -s "$work/display"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
log "display $DISPLAY"
read -r screen_width screen_height dpi < <(probe screen) || fail "no screen facts"
log "screen ${screen_width}x${screen_height}, ${dpi} dpi"

# --- Mouse -----------------------------------------------------------------------------------

pointer_at() {
  local location
  location="$(timeout 5 xdotool getmouselocation 2>/dev/null)" || return 1
  [[ "$location" == "x:$1 y:$2 "* ]]
}
move_to() {
  timeout 5 xdotool mousemove "$1" "$2" || fail "xdotool could not move the pointer"
  wait_for "the pointer at $1,$2" 5 pointer_at "$1" "$2"
}
# click X Y COUNT: COUNT clicks of the left button, fast enough to make a double-click.
click() {
  move_to "$1" "$2"
  timeout 5 xdotool click --repeat "$3" --delay 80 1 || fail "xdotool could not click"
}
# click_center "LEFT TOP RIGHT BOTTOM" COUNT
click_center() {
  local left top right bottom
  read -r left top right bottom <<<"$1"
  click $(((left + right) / 2)) $(((top + bottom) / 2)) "$2"
}
# A single click on a list item, left of its centre: far enough from where the double-click
# follows that the system never pairs the two into a double-click of their own, however
# quickly the double-click comes.
click_item_once() {
  local left top right bottom
  read -r left top right bottom <<<"$1"
  click $((left + (right - left) / 4)) $(((top + bottom) / 2)) 1
}

# A click on a file, then a double-click on it, as a user converts; waits for the message box.
# Leaves target_mark at the length of the target's log before the double-click.
convert_by_double_click() {
  local name="$1" item
  item="$(reveal_item "${form[@]}" $IDC_FILE1 "$name")" || fail "no item $name"
  click_item_once "$item"
  wait_for "$name selected after a click" 10 selected_is $IDC_FILE1 "$name"
  target_mark=$(log_lines "$target_log")
  click_center "$item" 2
  wait_for "the message box" 60 window_shown "${box[@]}"
}

# Scrolls the list with its arrow buttons, as a user would, until the item is in view; then
# prints its screen rectangle.
reveal_item() {
  local window_class="$1" title="$2" id="$3" text="$4" rect status arrow
  for _ in $(seq 40); do
    status=0
    rect="$(probe item "$window_class" "$title" "$id" "$text")" || status=$?
    case "$status" in
      0) echo "$rect"; return 0 ;;
      3) arrow="$(probe arrow "$window_class" "$title" "$id" down)" || return 1 ;;
      4) arrow="$(probe arrow "$window_class" "$title" "$id" up)" || return 1 ;;
      *) return 1 ;;
    esac
    click_center "$arrow" 1
  done
  return 1
}

# --- Facts about the windows -----------------------------------------------------------------

form=(PlenvoForm1 "$caption")
box=("#32770" Plenvo)
IDC_DRIVE1=101 IDC_DIR1=102 IDC_FILE1=103 IDC_COMMAND1=104
IDC_OPTION1=111 IDC_OPTION3=113 IDC_PROGRESSBAR1=121
ID_MESSAGE_TEXT=65535 IDOK=1

window_shown() { probe window "$@" >/dev/null; }
window_gone() { [ "$(probe count "$@")" = 0 ]; }
items_of() { probe items "${form[@]}" "$1"; }
has_item() { items_of "$1" | grep -qxF -- "$2"; }
selected_is() { [ "$(probe selected "${form[@]}" "$1")" = "$2" ]; }
process_gone() { ! kill -0 "$1" 2>/dev/null; }
target_log="$drive_c/PlenvoTest/target.log"
decoy_log="$drive_c/PlenvoTest/decoy.log"
log_lines() { if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi; }
log_after() { tail -n "+$(($2 + 1))" "$1" 2>/dev/null; }
target_activated_after() {
  log_after "$target_log" "$1" | grep -q ' foreground gained$' &&
    log_after "$target_log" "$1" | grep -Eq ' activate (active|clickactive) '
}
foreground_is() { [ "$(probe foreground)" = "$1" ]; }
# x11_clipboard TARGET FILE: the X clipboard in that form. An owner that does not answer in time
# proves nothing, so xclip is asked again, a bounded number of times.
x11_clipboard() {
  local attempt status
  for attempt in 1 2 3; do
    status=0
    timeout 5 xclip -selection clipboard -o -t "$1" >"$2" 2>>"$work/xclip.log" || status=$?
    [ "$status" = 124 ] || return "$status"
    log "xclip got no answer (attempt $attempt)"
  done
  return 124
}

# expect_completion WHAT RECORDS [RECORD_FILE]: the completion message, exactly as always, with
# the information icon; the clipboard holds RECORDS (UTF-8, CR LF); after OK the target comes
# forward and the record file (default $record_file) is gone. The run began after target_mark.
expect_completion() {
  local what="$1" records="$2" place="${3:-$record_file}"
  wait_for "the message box ($what)" 60 window_shown "${box[@]}"
  probe text "${box[@]}" $ID_MESSAGE_TEXT >"$work/message.txt" || fail "$what: the box has no text"
  cmp -s "$work/message.txt" "$work/message.expected" ||
    fail "$what: $(od -An -c "$work/message.txt" | tr -s ' \n' ' ')"
  icon="$(probe icon "${box[@]}")" || fail "$what: cannot see the box's icon"
  [ "$icon" = information ] || fail "$what: the completion message shows the icon \"$icon\""
  clip unicode >"$work/clipboard.unicode" || fail "$what: no CF_UNICODETEXT on the clipboard"
  LC_ALL=C cmp "$work/clipboard.unicode" "$records" >"$work/cmp.log" 2>&1 ||
    fail "$what: the clipboard differs from the expected records: $(cat "$work/cmp.log")"
  click_center "$(probe rect "${box[@]}" $IDOK)" 1
  wait_for "the message box to close" 20 window_gone "${box[@]}"
  wait_for "the target window to be activated after $what" 20 target_activated_after "$target_mark"
  [ ! -e "$place" ] || fail "$what: TmpFile.qvd remains after a successful run"
  pass "$what: the completion message with the information icon, the records, the target activated"
}
# expect_message WHAT ICON TEXT: a message box with exactly TEXT (printf format, CR LF between
# lines) and the icon ICON; the clipboard is empty and, after OK, the target was not activated.
expect_message() {
  local what="$1" expected_icon="$2"
  wait_for "the message box ($what)" 60 window_shown "${box[@]}"
  shot "$(tr -c 'a-z0-9\n' '-' <<<"$what" | head -c 40)"
  # shellcheck disable=SC2059
  printf "$3" >"$work/expected-message.txt"
  probe text "${box[@]}" $ID_MESSAGE_TEXT >"$work/message.txt" || fail "$what: the box has no text"
  cmp -s "$work/message.txt" "$work/expected-message.txt" ||
    fail "$what: \"$(cat "$work/message.txt")\", expected \"$(cat "$work/expected-message.txt")\""
  icon="$(probe icon "${box[@]}")" || fail "$what: cannot see the box's icon"
  [ "$icon" = "$expected_icon" ] || fail "$what: the box shows the icon \"$icon\", not $expected_icon"
  clip formats >"$work/formats.txt" || fail "could not list the clipboard formats"
  [ ! -s "$work/formats.txt" ] ||
    fail "$what: the clipboard is not empty: $(tr '\n' '|' <"$work/formats.txt")"
  click_center "$(probe rect "${box[@]}" $IDOK)" 1
  wait_for "the message box to close" 20 window_gone "${box[@]}"
  [ "$(probe text "${form[@]}" 0)" = "$caption" ] || fail "$what: the window does not answer"
  if target_activated_after "$target_mark"; then fail "$what: the target was activated"; fi
  pass "$what: \"$(tr '\r\n' '  ' <"$work/message.txt")\" with the $icon icon, the clipboard empty"
}

# --- The target window and a decoy -----------------------------------------------------------

# The target's title continues after "Qv CAD ", as the real one names its drawing. The decoy
# lacks the space after "CAD" and must never be activated; started last, it lies on top of the
# target in the window order, so a search that forgets the space finds it first.
(cd "$drive_c/PlenvoTest" && exec wine "$bin/qv_target.exe" 'C:\PlenvoTest\target.log' \
  "Qv CAD drawing1" 16 16 360 220) >"$work/target-stdout.log" 2>&1 &
pids+=($!)
wait_for "the target window" 60 window_shown PlenvoTestTarget "Qv CAD drawing1"
(cd "$drive_c/PlenvoTest" && exec wine "$bin/qv_target.exe" 'C:\PlenvoTest\decoy.log' \
  "Qv CADdecoy" 16 520 360 200) >"$work/decoy-stdout.log" 2>&1 &
pids+=($!)
wait_for "the decoy window" 60 window_shown PlenvoTestTarget "Qv CADdecoy"
pass "target window \"Qv CAD drawing1\" and decoy \"Qv CADdecoy\" are up"

# Something stale on the clipboard, which the conversion must replace.
clip put "stale text from before the run" || fail "could not put text on the clipboard"

# --- Start-up ----------------------------------------------------------------------------------

# Started from its own folder, as a double-click in the file manager starts it: the lists open
# there, and the drawings are reached through the directory list. The folder and the program
# are named by their Windows paths, so what the program sees does not hang on how Wine maps a
# Unix directory to a drive. "start /wait" lives as long as the program does.
start_plenvo() {
  exec wine start /wait /d 'C:\Plenvo' 'C:\Plenvo\plenvo.exe'
}
(start_plenvo) >"$work/plenvo-stdout.log" 2>&1 &
plenvo_pid=$!
pids+=("$plenvo_pid")
wait_for "the window \"$caption\" of class PlenvoForm1" 60 window_shown "${form[@]}"
pass "plenvo.exe shows its window with the caption \"$caption\""

read -r style exstyle < <(probe style "${form[@]}") || fail "no window style"
log "window style $style, extended style $exstyle"
((style & 0x00C00000)) || fail "the window has no caption bar"
((style & 0x00040000)) && fail "the window has a resizable border"
((style & 0x00020000)) || fail "the window has no minimise button"
((style & 0x00010000)) && fail "the window has a maximise button"
pass "fixed border, a minimise button, no maximise button"

# Twips to pixels at the screen's DPI (1440 twips an inch).
px() { echo $((($1 * dpi + 720) / 1440)); }
near() { local difference=$(($1 - $2)); [ "${difference#-}" -le "${3:-1}" ]; }

# The twips layout at the DPI the window stands on: client area, every control's place and size,
# the tab order.
check_layout() {
  probe layout "${form[@]}" >"$work/layout-$dpi.txt" || fail "no layout"
  cp "$work/layout-$dpi.txt" "$art/layout-$dpi.txt"
  read -r _ client_width client_height < <(head -n1 "$work/layout-$dpi.txt")
  if ! { near "$client_width" "$(px 4110)" && near "$client_height" "$(px 2475)"; }; then
    fail "client area ${client_width}x${client_height}, expected $(px 4110)x$(px 2475)"
  fi
  pass "at $dpi dpi the client area is ${client_width}x${client_height} pixels (4110 x 2475 twips)"

  # ID left top width height, in twips; the drop-down list's height follows its font.
  while read -r id x y w h; do
    line="$(awk -v id="$id" '$1 == id' "$work/layout-$dpi.txt")"
    [ -n "$line" ] || fail "control $id is missing"
    read -r _ class cx cy cw ch _ <<<"$line"
    if ! { near "$cx" "$(px "$x")" && near "$cy" "$(px "$y")" && near "$cw" "$(px "$w")"; }; then
      fail "control $id ($class) at $cx,$cy width $cw; expected $(px "$x"),$(px "$y") width $(px "$w")"
    fi
    if [ "$id" != "$IDC_DRIVE1" ]; then
      near "$ch" "$(px "$h")" || fail "control $id ($class) is $ch high; expected $(px "$h")"
    fi
  done <<'EOF'
101 55 25 1500 300
104 1600 25 400 295
102 55 345 4000 930
103 40 1275 4040 810
121 60 2085 4000 150
111 85 2280 1270 200
112 1365 2280 750 200
113 2115 2280 750 200
114 2865 2280 750 200
EOF
  # The directory list's lines grow with the font: at least 16 pixels at 96 dpi.
  read -r item_height < <(probe itemheight "${form[@]}" $IDC_DIR1) || fail "no item height"
  [ "$item_height" -ge $(((16 * dpi + 95) / 96)) ] ||
    fail "the directory list's lines are $item_height pixels high at $dpi dpi"
  pass "at $dpi dpi every control at its place and size; directory lines $item_height pixels"
  # Dialog navigation follows the children's Z order: Drive1, Dir1, File1, Option4, Option1,
  # Option2, Option3, ProgressBar1, Command1.
  z_order="$(awk 'NR > 1 { printf "%s ", $1 }' "$work/layout-$dpi.txt")"
  [ "$z_order" = "101 102 103 114 111 112 113 121 104 " ] ||
    fail "controls in the tab order $z_order"
  pass "controls in their tab order"
}
check_layout

read -r left top right bottom < <(probe window "${form[@]}")
if ! { near $(((left + right) / 2)) $((screen_width / 2)) 2 &&
  near $(((top + bottom) / 2)) $((screen_height / 2)) 2; }; then
  fail "window at $left,$top-$right,$bottom is not centred on the ${screen_width}x${screen_height} screen"
fi
pass "window centred on the screen"

[ "$(probe text "${form[@]}" $IDC_COMMAND1)" = HLP ] || fail "the help button's caption is not HLP"
option=1
for expected_caption in "OrCAD/SDTⅢ" User1 User2 User3; do
  id=$((IDC_OPTION1 + option - 1))
  [ "$(probe text "${form[@]}" "$id")" = "$expected_caption" ] ||
    fail "option button $option's caption is not \"$expected_caption\""
  [ "$(probe enabled "${form[@]}" "$id")" = 1 ] ||
    fail "option button $option is disabled although plenvo.ini was read"
  expected_check=0
  if [ "$option" = 1 ]; then expected_check=1; fi
  [ "$(probe checked "${form[@]}" "$id")" = "$expected_check" ] ||
    fail "option button $option: checked should be $expected_check"
  option=$((option + 1))
done
pass "option buttons: captions, enabled, only OrCAD/SDTⅢ set"
read -r position _ < <(probe progress "${form[@]}" $IDC_PROGRESSBAR1)
[ "$position" = 0 ] || fail "the progress bar starts at $position, not 0"
drive="$(probe selected "${form[@]}" $IDC_DRIVE1)" ||
  fail "the drive list shows no drive; items: $(items_of $IDC_DRIVE1 | tr '\n' '|')" \
    "directory list: $(items_of $IDC_DIR1 | tr '\n' '|')"
[[ "${drive,,}" == c:* ]] || fail "the drive list shows \"$drive\", not drive C"
items_of $IDC_DIR1 >"$work/dir-start.txt"
[ "$(head -n2 "$work/dir-start.txt")" = $'C:\\\nPlenvo' ] ||
  fail "the directory list does not open on C:\\Plenvo: $(tr '\n' '|' <"$work/dir-start.txt")"
[ -z "$(items_of $IDC_FILE1)" ] || fail "the file list shows files in a folder without drawings"
pass "progress 0; lists open on the current directory C:\\Plenvo"
shot start

# --- Navigation by double-click ----------------------------------------------------------------

root="C:\\"
rect="$(reveal_item "${form[@]}" $IDC_DIR1 "$root")" || fail "no item \"$root\" in the directory list"
click_center "$rect" 2
wait_for "the directory list to open C:\\" 20 has_item $IDC_DIR1 "$folder_name"
pass "double-click on \"$root\" opened the drive's root"
rect="$(reveal_item "${form[@]}" $IDC_DIR1 "$folder_name")" ||
  fail "no item \"$folder_name\" in the directory list"
click_center "$rect" 2
wait_for "the file list to show the drawings" 20 has_item $IDC_FILE1 "$good_name"
items_of $IDC_DIR1 >"$work/dir-folder.txt"
[ "$(cat "$work/dir-folder.txt")" = $'C:\\\n'"$folder_name" ] ||
  fail "directory list in the folder: $(tr '\n' '|' <"$work/dir-folder.txt")"
items_of $IDC_FILE1 | sort >"$work/files.txt"
[ "$(cat "$work/files.txt")" = "$(printf '%s\n' "$good_name" "$bad_name" | sort)" ] ||
  fail "file list: $(tr '\n' '|' <"$work/files.txt") (expected both drawings, .dxf in any case, no .txt)"
pass "double-click on \"$folder_name\" shows exactly $good_name and $bad_name"
shot navigated

# The file list's tooltip appears while the pointer rests on it.
read -r left top right bottom < <(probe rect "${form[@]}" $IDC_FILE1)
move_to $((right - 40)) $((bottom - 12))
move_to $((right - 30)) $((bottom - 10))
tooltip_is() { [ "$(probe tooltip)" = "ダブルクリック変換開始" ]; }
wait_for "the tooltip ダブルクリック変換開始 over the file list" 15 tooltip_is
pass "tooltip \"ダブルクリック変換開始\" over the file list"
shot tooltip

# --- Help ----------------------------------------------------------------------------------------

# No plenvo.hlp beside the program: the help page opens in the default browser, here the
# stand-in whose title is the page it was given. F1 opens the same.
page='C:\Plenvo\plenvo.html'
browser_shown() { window_shown PlenvoTestTarget "$page"; }
close_browser() {
  sleep 1
  [ "$(probe count PlenvoTestTarget "$page")" = 1 ] ||
    fail "the help page opened $(probe count PlenvoTestTarget "$page") times"
  probe close PlenvoTestTarget "$page" || fail "could not close the browser"
  wait_for "the browser to close" 20 window_gone PlenvoTestTarget "$page"
}
click_center "$(probe rect "${form[@]}" $IDC_COMMAND1)" 1
wait_for "the browser showing $page after HLP" 30 browser_shown
shot help-page
[ "$(probe count "${box[@]}")" = 0 ] || fail "a message box came with the help page"
pass "HLP opens $page in the default browser"
close_browser
# A click on the progress bar gives the window the keyboard and does nothing else.
click_center "$(probe rect "${form[@]}" $IDC_PROGRESSBAR1)" 1
timeout 5 xdotool key F1 || fail "xdotool could not press F1"
wait_for "the browser showing $page after F1" 30 browser_shown
pass "F1 opens the same page"
close_browser

# --- A good conversion -------------------------------------------------------------------------

rect="$(reveal_item "${form[@]}" $IDC_FILE1 "$good_name")" || fail "no item $good_name"
click_item_once "$rect"
wait_for "$good_name selected after a click" 10 selected_is $IDC_FILE1 "$good_name"
items_of $IDC_FILE1 | sort | cmp -s - "$work/files.txt" || fail "the click changed the file list"
pass "a click selects $good_name and keeps the list"
target_mark=$(log_lines "$target_log")
decoy_mark=$(log_lines "$decoy_log")
click_center "$rect" 2
wait_for "the message box" 60 window_shown "${box[@]}"
shot message

printf '\r\nデータをクリップボードに転送完\r\nＱｖ　ＣＡＤに貼り付けて下さい' >"$work/message.expected"
probe text "${box[@]}" $ID_MESSAGE_TEXT >"$work/message.txt" || fail "the message box has no text"
cmp -s "$work/message.txt" "$work/message.expected" ||
  fail "message text $(od -An -c "$work/message.txt" | tr -s ' \n' ' ')"
[ "$(probe icon "${box[@]}")" = information ] ||
  fail "the completion message shows the icon \"$(probe icon "${box[@]}")\", not information"
pass "completion message: CR LF データをクリップボードに転送完 CR LF Ｑｖ　ＣＡＤに貼り付けて下さい (information icon)"
[ "$(probe enabled "${form[@]}" 0)" = 0 ] || fail "the window stays enabled under the message box"
pass "the message box is modal to the window"

clip unicode >"$work/clipboard.unicode" || fail "no CF_UNICODETEXT on the clipboard"
LC_ALL=C cmp "$work/clipboard.unicode" "$work/expected.utf8" >"$work/cmp.log" 2>&1 ||
  fail "CF_UNICODETEXT differs from the expected records: $(cat "$work/cmp.log")"
pass "CF_UNICODETEXT is the $(wc -l <"$work/expected.utf8") records, byte for byte, CR LF kept"
clip ansi >"$work/clipboard.ansi" || fail "no CF_TEXT on the clipboard"
cmp -s "$work/clipboard.ansi" "$data/sample.expected.qvd" ||
  fail "CF_TEXT (code page 932) differs from the expected record bytes"
pass "CF_TEXT in code page 932 equals the expected record bytes"
clip formats >"$work/formats.txt" || fail "could not list the clipboard formats"
grep -q ' CF_UNICODETEXT$' "$work/formats.txt" || fail "CF_UNICODETEXT missing from the formats"
# Wine adds CF_TEXT, CF_OEMTEXT and CF_LOCALE to every text it holds; anything else is extra.
if grep -vE ' (CF_UNICODETEXT|CF_TEXT|CF_OEMTEXT|CF_LOCALE)$' "$work/formats.txt" |
  grep -q .; then
  fail "the clipboard holds more than the text: $(tr '\n' '|' <"$work/formats.txt")"
fi
pass "the clipboard holds the text and nothing else"
x11_clipboard UTF8_STRING "$work/clipboard.x11" || fail "xclip could not read the clipboard"
LC_ALL=C cmp "$work/clipboard.x11" "$work/expected.lf" >"$work/cmp.log" 2>&1 ||
  fail "the X clipboard differs from the expected records: $(cat "$work/cmp.log")"
pass "xclip reads the same records (Wine hands them to X with LF)"
[ ! -e "$record_file" ] || fail "TmpFile.qvd is still there while the message is shown"
pass "TmpFile.qvd is already deleted"
if [ -n "$package" ]; then
  [ -d "$local_plenvo" ] || fail "no %LOCALAPPDATA%\\Plenvo: where did TmpFile.qvd go?"
  pass "the read-only program folder sent TmpFile.qvd to %LOCALAPPDATA%\\Plenvo"
fi
read -r position _ < <(probe progress "${form[@]}" $IDC_PROGRESSBAR1)
[ "$position" -gt 0 ] || fail "the progress bar did not move during the run"
if target_activated_after "$target_mark"; then
  fail "the target was activated before the message box was closed"
fi
pass "progress bar moved ($position); the target waits for the box to close"

click_center "$(probe rect "${box[@]}" $IDOK)" 1
wait_for "the message box to close" 20 window_gone "${box[@]}"
wait_for "the target window to be activated (see target.log, decoy.log)" 20 target_activated_after "$target_mark"
wait_for "the target to be the foreground window" 10 foreground_is \
  "PlenvoTestTarget|Qv CAD drawing1"
log_after "$target_log" "$target_mark" | sed 's/^/  target: /' | tee -a "$art/test.log" >&2
if log_after "$target_log" "$target_mark" | grep -q ' size '; then
  fail "the activation resized, restored, minimised or maximised the target"
fi
if log_after "$decoy_log" "$decoy_mark" | grep -Eq ' (foreground gained|activate active)'; then
  fail "the decoy \"Qv CADdecoy\" was activated"
fi
pass "after OK the target \"Qv CAD drawing1\" got WM_ACTIVATE and the foreground, unresized"
read -r position _ < <(probe progress "${form[@]}" $IDC_PROGRESSBAR1)
[ "$position" = 0 ] || fail "the progress bar stays at $position after the run"
[ ! -e "$record_file" ] || fail "TmpFile.qvd remains after a successful run"
pass "progress back to 0; no TmpFile.qvd"
shot target-activated

# --- A failing conversion ----------------------------------------------------------------------

# The second LINE has the x value "4O.0" (letter O): the run stops there, and says so.
convert_by_double_click "$bad_name"
shot converterr
printf 'ConvertErr\r\n%s の 34 行目: 数値ではない値 "4O.0"（グループコード 10）' "$bad_name" \
  >"$work/bad-value.expected"
probe text "${box[@]}" $ID_MESSAGE_TEXT >"$work/message.txt" || fail "the message box has no text"
cmp -s "$work/message.txt" "$work/bad-value.expected" ||
  fail "message \"$(cat "$work/message.txt")\", expected \"$(cat "$work/bad-value.expected")\""
[ "$(probe icon "${box[@]}")" = error ] ||
  fail "ConvertErr shows the icon \"$(probe icon "${box[@]}")\", not error"
pass "ConvertErr with the error icon; the second line names the file, the line and the value"
clip formats >"$work/formats.txt" || fail "could not list the clipboard formats"
[ ! -s "$work/formats.txt" ] ||
  fail "the clipboard is not empty after the failure: $(tr '\n' '|' <"$work/formats.txt")"
status=0
clip unicode >/dev/null || status=$?
[ "$status" = 3 ] || fail "clip_tool unicode: exit $status, expected 3 (no text)"
x11_clipboard TARGETS "$work/targets.txt" || fail "xclip could not list the clipboard's targets"
if grep -qxE 'UTF8_STRING|STRING|TEXT|text/plain.*' "$work/targets.txt"; then
  fail "X still offers text after the failure: $(tr '\n' ' ' <"$work/targets.txt")"
fi
pass "the clipboard is empty (inside Wine; X offers only $(tr "\n" " " <"$work/targets.txt"))"
[ -f "$record_file" ] || fail "TmpFile.qvd is missing after the failure"
cmp -s "$record_file" "$data/broken.expected.qvd" ||
  fail "TmpFile.qvd does not hold the records written before the failure (CP932, CR LF)"
pass "TmpFile.qvd holds the $(wc -l <"$data/broken.expected.qvd") records written before the failure"
click_center "$(probe rect "${box[@]}" $IDOK)" 1
wait_for "the message box to close" 20 window_gone "${box[@]}"
# Once the window answers again the failed run has ended; a failure never activates the target.
[ "$(probe text "${form[@]}" 0)" = "$caption" ] || fail "the window does not answer after the failure"
foreground_is "PlenvoForm1|$caption" ||
  fail "after the failure the foreground is $(probe foreground), not the program's window"
if target_activated_after "$target_mark"; then fail "the failure activated the target"; fi
pass "after ConvertErr the program keeps the foreground; the target was not activated"

# --- The preset of the option button set at the double-click ---------------------------------

# Straight after ConvertErr: the window still takes clicks and a further conversion fills the
# clipboard that the failure left empty.
click_center "$(probe rect "${form[@]}" $IDC_OPTION3)" 1
option_set() { [ "$(probe checked "${form[@]}" "$1")" = 1 ]; }
wait_for "User2 set after a click" 10 option_set $IDC_OPTION3
for id in $IDC_OPTION1 $((IDC_OPTION1 + 1)) $((IDC_OPTION1 + 3)); do
  if option_set "$id"; then fail "option button $id stays set beside User2"; fi
done
pass "a click sets User2 and clears the other option buttons"
convert_by_double_click "$good_name"
iconv -f CP932 -t UTF-8 "$data/sample.user2.expected.qvd" >"$work/expected-user2.utf8"
# The failed run's TmpFile.qvd goes with this run.
expect_completion "with User2 set (scale 100, its pens)" "$work/expected-user2.utf8"

# --- A clipboard held by another program ---------------------------------------------------------

# hold_clipboard NAME: another program opens the clipboard and keeps it until the file
# C:\PlenvoTest\NAME appears.
hold_clipboard() {
  rm -f "$drive_c/PlenvoTest/$1" "$work/$1.out"
  (exec timeout 90 wine "$bin/clip_tool.exe" hold "C:\\PlenvoTest\\$1") >"$work/$1.out" \
    2>>"$work/clip.log" &
  pids+=($!)
  wait_for "the clipboard held by clip_tool" 30 grep -qx held "$work/$1.out"
}
release_clipboard() { : >"$drive_c/PlenvoTest/$1"; }

# Held for a second after the double-click, as by a user copying in another window: the run
# waits for it and converts.
item="$(reveal_item "${form[@]}" $IDC_FILE1 "$good_name")" || fail "no item $good_name"
click_item_once "$item"
wait_for "$good_name selected after a click" 10 selected_is $IDC_FILE1 "$good_name"
hold_clipboard release-1
target_mark=$(log_lines "$target_log")
click_center "$item" 2
sleep 1
release_clipboard release-1
expect_completion "a clipboard held for a second, waited for" "$work/expected-user2.utf8"

# Held all along: the run gives up after its wait, says why, and its own clean-up (which cannot
# clear the clipboard either) does not replace that message.
hold_clipboard release-2
convert_by_double_click "$good_name"
shot clipboard-busy
probe text "${box[@]}" $ID_MESSAGE_TEXT >"$work/message.txt" || fail "the message box has no text"
printf 'ConvertErr\r\nクリップボードを他のプログラムが使用中です。' >"$work/busy.expected"
cmp -s "$work/message.txt" "$work/busy.expected" ||
  fail "with the clipboard held: $(od -An -c "$work/message.txt" | tr -s ' \n' ' ')"
[ "$(probe icon "${box[@]}")" = error ] || fail "ConvertErr shows no error icon"
pass "a clipboard held throughout: ConvertErr, and the second line says another program holds it"
release_clipboard release-2
click_center "$(probe rect "${box[@]}" $IDOK)" 1
wait_for "the message box to close" 20 window_gone "${box[@]}"
[ "$(probe count "${box[@]}")" = 0 ] || fail "another message followed ConvertErr"
if target_activated_after "$target_mark"; then fail "the failure activated the target"; fi

# --- Neither place for the record file can be written ----------------------------------------------

if [ -n "$package" ]; then
  freeze "$local_plenvo"
  convert_by_double_click "$good_name"
  shot record-file-unwritable
  probe text "${box[@]}" $ID_MESSAGE_TEXT >"$work/message.txt" || fail "the message box has no text"
  printf 'ConvertErr\r\n一時ファイルを書き込めません: %s\\Plenvo\\TmpFile.qvd' "$local_app_data" \
    >"$work/unwritable.expected"
  cmp -s "$work/message.txt" "$work/unwritable.expected" ||
    fail "with no writable place for TmpFile.qvd: $(od -An -c "$work/message.txt" | tr -s ' \n' ' ')"
  pass "no writable place for TmpFile.qvd: ConvertErr, and the second line names the file"
  click_center "$(probe rect "${box[@]}" $IDOK)" 1
  wait_for "the message box to close" 20 window_gone "${box[@]}"
  thaw "$local_plenvo"
fi

# --- A second start ------------------------------------------------------------------------------

# The first window is minimised, as a user puts it aside for Qv CAD: a second start brings it
# back to the front, restored, and ends without a window of its own.
probe minimize "${form[@]}" || fail "could not minimise the window"
window_iconic() { [ "$(probe iconic "${form[@]}")" = 1 ]; }
wait_for "the window to be minimised" 10 window_iconic
(start_plenvo) >"$work/plenvo2-stdout.log" 2>&1 &
second_pid=$!
pids+=("$second_pid")
most_windows=1
# Watches for a second window while the second instance lives, then sees it gone.
second_ended() {
  local windows
  windows="$(probe count PlenvoForm1 '*')" || windows=0
  if [ "$windows" -gt "$most_windows" ]; then most_windows=$windows; fi
  process_gone "$second_pid"
}
wait_for "the second plenvo.exe to end" 30 second_ended
[ "$most_windows" = 1 ] || fail "the second start showed a window"
[ "$(probe count PlenvoForm1 '*')" = 1 ] || fail "more than one window of class PlenvoForm1"
process_gone "$plenvo_pid" && fail "the first plenvo.exe ended"
[ "$(probe text "${form[@]}" 0)" = "$caption" ] || fail "the first window does not answer"
items_of $IDC_FILE1 | sort | cmp -s - "$work/files.txt" || fail "the first window's file list changed"
selected_is $IDC_FILE1 "$good_name" || fail "the first window lost its selection"
option_set $IDC_OPTION3 || fail "the first window lost its option button"
pass "a second start ended at once; the first window keeps its lists, selection and preset"
[ "$(probe iconic "${form[@]}")" = 0 ] || fail "the second start left the first window minimised"
wait_for "the first window to be the foreground window" 10 foreground_is "PlenvoForm1|$caption"
pass "the second start restored the first window and brought it to the front"
shot second-start

# --- A drive that cannot be read -----------------------------------------------------------------

robust_started=$SECONDS
# The recovery brings the lists back to the program's drive, in that drive's current directory:
# C:\Plenvo, where plenvo.exe was started. A drawing and a folder put there now were not there
# when the lists last read it, so only a fresh reading shows them.
spare_name="予備表.dxf"
vanishing_name="消える図面"
# An administrator adds them; for the user the folder stays read-only.
[ -z "$package" ] || thaw "$prog"
cp "$repo/examples/sample.dxf" "$prog/$spare_name"
mkdir "$prog/$vanishing_name"
[ -z "$package" ] || freeze "$prog"
[ ! -e "$missing_folder" ] || fail "$missing_folder exists, so drive $missing_drive can be read"
clip put "stale text from before the drive change" || fail "could not put text on the clipboard"

# The user opens the drive list and clicks the drive.
read -r left top right bottom < <(probe rect "${form[@]}" $IDC_DRIVE1)
click $((right - 8)) $(((top + bottom) / 2)) 1
dropdown_item() { probe item ComboLBox '*' 0 "$missing_drive"; }
wait_for "the drive list's drop-down to show $missing_drive" 15 dropdown_item >/dev/null
shot drive-list-open
rect="$(dropdown_item)" || fail "no item $missing_drive in the drop-down"
click_center "$rect" 1
wait_for "the message box after choosing $missing_drive" 30 window_shown "${box[@]}"
shot drive1-change-err
message="$(probe text "${box[@]}" $ID_MESSAGE_TEXT)" || fail "the message box has no text"
[ "$message" = Drive1_Change_Err ] || fail "message \"$message\", expected Drive1_Change_Err"
[ "$(probe icon "${box[@]}")" = error ] || fail "Drive1_Change_Err shows no error icon"
[ "$(probe enabled "${form[@]}" 0)" = 0 ] || fail "the window stays enabled under the message box"
pass "choosing the unreadable drive $missing_drive shows Drive1_Change_Err in a box titled Plenvo"
click_center "$(probe rect "${box[@]}" $IDOK)" 1
wait_for "the message box to close" 20 window_gone "${box[@]}"

# The handler ends with the recovery; the window answers again once it has returned.
window_enabled() { [ "$(probe enabled "${form[@]}" 0)" = 1 ]; }
wait_for "the window to be enabled after the message" 20 window_enabled
[ "$(probe count "${box[@]}")" = 0 ] || fail "another message box followed Drive1_Change_Err"
drive="$(probe selected "${form[@]}" $IDC_DRIVE1)" ||
  fail "the drive list shows no drive; items: $(items_of $IDC_DRIVE1 | tr '\n' '|')" \
    "directory list: $(items_of $IDC_DIR1 | tr '\n' '|')"
[[ "${drive,,}" == c:* ]] || fail "after the recovery the drive list shows \"$drive\", not drive C"
has_item $IDC_DRIVE1 "$missing_drive" || fail "the drive list lost $missing_drive"
items_of $IDC_DIR1 >"$work/dir-recovered.txt"
[ "$(cat "$work/dir-recovered.txt")" = $'C:\\\nPlenvo\n'"$vanishing_name" ] ||
  fail "after the recovery the directory list shows $(tr '\n' '|' <"$work/dir-recovered.txt")"
selected_is $IDC_DIR1 Plenvo || fail "after the recovery Plenvo is not the open directory"
[ "$(items_of $IDC_FILE1)" = "$spare_name" ] ||
  fail "after the recovery the file list shows $(items_of $IDC_FILE1 | tr '\n' '|')"
pass "recovered: drive list on $drive, directory list in C:\\Plenvo (read again), file list with $spare_name"
shot drive-recovered

# The window works after the failure: the file list stands in C:\Plenvo, and a drawing there
# converts with the option button still set (User2).
convert_by_double_click "$spare_name"
shot converted-after-recovery
expect_completion "after the recovery, $spare_name in C:\\Plenvo with User2" "$work/expected-user2.utf8"

# --- A directory that has gone -------------------------------------------------------------------

# The folder disappears after the directory list has shown it. Opening it cannot succeed, so the
# directory list never changes and its change handler never runs: the list reads its own
# directory again, without a message, and stays where it is.
[ -z "$package" ] || thaw "$prog"
rmdir "$prog/$vanishing_name"
[ -z "$package" ] || freeze "$prog"
rect="$(reveal_item "${form[@]}" $IDC_DIR1 "$vanishing_name")" ||
  fail "no item \"$vanishing_name\" in the directory list"
click_center "$rect" 2
folder_dropped() {
  local items
  items="$(items_of $IDC_DIR1)" || return 1
  ! grep -qxF -- "$vanishing_name" <<<"$items"
}
wait_for "the directory list to drop the vanished \"$vanishing_name\"" 20 folder_dropped
shot directory-gone
[ "$(probe count "${box[@]}")" = 0 ] || fail "a message box after opening a vanished folder: \
$(probe text "${box[@]}" $ID_MESSAGE_TEXT)"
window_enabled || fail "the window is disabled after opening a vanished folder"
[ "$(items_of $IDC_DIR1)" = $'C:\\\nPlenvo' ] ||
  fail "after the vanished folder the directory list shows $(items_of $IDC_DIR1 | tr '\n' '|')"
selected_is $IDC_DIR1 Plenvo || fail "after the vanished folder Plenvo is not the open directory"
[ "$(items_of $IDC_FILE1)" = "$spare_name" ] || fail "the vanished folder changed the file list"
pass "a vanished folder: no message, the directory list reads C:\\Plenvo again and stays there"

# The lists still navigate: back to the drawings' folder.
rect="$(reveal_item "${form[@]}" $IDC_DIR1 "$root")" || fail "no item \"$root\" in the directory list"
click_center "$rect" 2
wait_for "the directory list to open C:\\" 20 has_item $IDC_DIR1 "$folder_name"
rect="$(reveal_item "${form[@]}" $IDC_DIR1 "$folder_name")" ||
  fail "no item \"$folder_name\" in the directory list"
click_center "$rect" 2
wait_for "the file list to show the drawings" 20 has_item $IDC_FILE1 "$good_name"
items_of $IDC_FILE1 | sort | cmp -s - "$work/files.txt" ||
  fail "back in $folder_name the file list shows $(items_of $IDC_FILE1 | tr '\n' '|')"
pass "the directory list navigates back to $folder_name, the file list shows both drawings"
shot navigated-back
log "the unreadable drive and the vanished folder took $((SECONDS - robust_started)) s"

# --- Files dropped on the window ------------------------------------------------------------------

# The lists stand in the drawings' folder; a drawing in the program's folder is dropped, as from
# Explorer: it converts with the option button set (User2) and the lists move to its folder.
target_mark=$(log_lines "$target_log")
probe drop "${form[@]}" "C:\\Plenvo\\$spare_name" || fail "could not drop $spare_name"
wait_for "the message box after the drop" 60 window_shown "${box[@]}"
shot dropped
expect_completion "the dropped $spare_name with User2" "$work/expected-user2.utf8"
selected_is $IDC_DIR1 Plenvo || fail "after the drop the directory list is not in C:\\Plenvo"
[ "$(items_of $IDC_FILE1)" = "$spare_name" ] ||
  fail "after the drop the file list shows $(items_of $IDC_FILE1 | tr '\n' '|')"
pass "a dropped $spare_name converts with User2 and the lists move to C:\\Plenvo"

# Anything else dropped: a short message, nothing converted.
clip put "kept through the wrong drops" || fail "could not put text on the clipboard"
while IFS='|' read -r expected paths; do
  read -r -a dropped <<<"$paths"
  probe drop "${form[@]}" "${dropped[@]}" || fail "could not drop ${dropped[*]}"
  wait_for "the message box after dropping ${dropped[*]}" 30 window_shown "${box[@]}"
  message="$(probe text "${box[@]}" $ID_MESSAGE_TEXT)" || fail "the message box has no text"
  [ "$message" = "$expected" ] || fail "dropping ${dropped[*]}: \"$message\", expected \"$expected\""
  [ "$(probe icon "${box[@]}")" = warning ] || fail "dropping ${dropped[*]}: no warning icon"
  click_center "$(probe rect "${box[@]}" $IDOK)" 1
  wait_for "the message box to close" 20 window_gone "${box[@]}"
  pass "dropping ${dropped[*]}: \"$message\""
done <<DROPS
ファイルは 1 つずつドロップしてください。|C:\\$folder_name\\$good_name C:\\Plenvo\\$spare_name
ドロップできるのは DXF ファイル（*.dxf）だけです。|C:\\$folder_name\\メモ.txt
DROPS
[ "$(clip unicode)" = "kept through the wrong drops" ] || fail "a wrong drop changed the clipboard"
[ "$(items_of $IDC_FILE1)" = "$spare_name" ] || fail "a wrong drop moved the file list"
pass "wrong drops leave the clipboard and the lists alone"

# --- Closing -------------------------------------------------------------------------------------

probe close "${form[@]}" || fail "could not ask the window to close"
wait_for "plenvo.exe to end after its window closed" 20 process_gone "$plenvo_pid"
pass "closing the window ends plenvo.exe"

# --- Started from a share ------------------------------------------------------------------------

# \\plenvo-srv\tools is a share (Wine maps dosdevices/unc/SERVER/SHARE): no drive letter. The
# program and its settings lie in the share's root, with a drawing; another drawing lies in a
# folder of the share. (Wine cannot start a program in a share as its working directory, so the
# lists reach the share through a dropped drawing.)
share="$work/share"
share_name="共有表.dxf"
mkdir -p "$share/$folder_name" "$WINEPREFIX/dosdevices/unc/plenvo-srv"
cp "$prog/plenvo.exe" "$prog/plenvo.ini" "$share/"
cp "$repo/examples/sample.dxf" "$share/$share_name"
cp "$repo/examples/sample.dxf" "$share/$folder_name/$good_name"
ln -s "$share" "$WINEPREFIX/dosdevices/unc/plenvo-srv/tools"
(cd "$drive_c" && exec wine '\\plenvo-srv\tools\plenvo.exe') >"$work/plenvo-share-stdout.log" 2>&1 &
share_pid=$!
pids+=("$share_pid")
wait_for "the window started from \\\\plenvo-srv\\tools" 60 window_shown "${form[@]}"
[ "$(probe enabled "${form[@]}" $IDC_OPTION1)" = 1 ] ||
  fail "started from the share, plenvo.ini beside the program was not read"
pass "started from \\\\plenvo-srv\\tools, the settings beside the program are read"

# converted_on_share WHAT: the completion message and the OrCAD records; then OK.
converted_on_share() {
  target_mark=$(log_lines "$target_log")
  expect_completion "$1" "$work/expected.utf8" "$share/TmpFile.qvd"
}
probe drop "${form[@]}" "\\\\plenvo-srv\\tools\\$folder_name\\$good_name" ||
  fail "could not drop the share's drawing"
converted_on_share "the dropped drawing on the share"
share_root='\\plenvo-srv\tools\'
items_of $IDC_DIR1 >"$work/dir-share.txt"
[ "$(head -n1 "$work/dir-share.txt")" = "$share_root" ] ||
  fail "the directory list does not start at the share's root: $(tr '\n' '|' <"$work/dir-share.txt")"
pass "a drawing on the share converts; the lists show the share, its root as $share_root"

# The share's root, as the directory list shows it, with its backslash: its drawing converts.
rect="$(reveal_item "${form[@]}" $IDC_DIR1 "$share_root")" || fail "no item $share_root"
click_center "$rect" 2
wait_for "the file list in the share's root" 20 has_item $IDC_FILE1 "$share_name"
shot share-root
convert_by_double_click "$share_name"
converted_on_share "$share_name in the share's root"
pass "$share_name in the share's root $share_root converts (OrCAD records on the clipboard)"
probe close "${form[@]}" || fail "could not ask the window to close"
wait_for "plenvo.exe to end" 20 process_gone "$share_pid"

# --- Settings a user saved, and drawings the program cannot convert ------------------------------

# C:\PlenvoSettings holds plenvo.exe with a plenvo.ini as a user edits it in Notepad: UTF-8, first
# with a byte-order mark, DXF: classic and a broken User1 line; then UTF-8 without one. Beside
# it: the sample drawing, a binary DXF, and an R12 drawing saved with handles, which the
# classic rules pass over entirely. Every record and message must be what CP932 settings give.
own="$drive_c/PlenvoSettings"
mkdir -p "$own"
cp "$prog/plenvo.exe" "$own/plenvo.exe"
cp "$repo/examples/sample.dxf" "$own/$good_name"
binary_name="バイナリ.dxf"
handles_name="旧形式.dxf"
{ printf 'AutoCAD Binary DXF\r\n\032\000'; printf '\000\010\000SECTION\000\002HEADER\000'; } \
  >"$own/$binary_name"
cp "$data/handles.dxf" "$own/$handles_name"
# The shipped settings in UTF-8 with a BOM, read as classic, and User1 cut to three fields.
{
  printf '\xEF\xBB\xBF'
  sed -e 's/^DXF:.*/DXF: classic/' -e 's/^User1:.*/User1:実線:ワイヤ/' "$repo/packaging/plenvo.ini" |
    sed 's/$/\r/'
} >"$own/plenvo.ini"
broken_line="$(grep -n '^User1:' "$own/plenvo.ini" | cut -d: -f1)"
start_own() {
  exec wine start /wait /d 'C:\PlenvoSettings' 'C:\PlenvoSettings\plenvo.exe'
}
(start_own) >"$work/plenvo-own-stdout.log" 2>&1 &
own_pid=$!
pids+=("$own_pid")
wait_for "the window started from C:\\PlenvoSettings" 60 window_shown "${form[@]}"
[ "$(probe enabled "${form[@]}" $IDC_OPTION1)" = 1 ] || fail "the UTF-8 plenvo.ini was not read"
wait_for "the file list in C:\\PlenvoSettings" 20 has_item $IDC_FILE1 "$good_name"
pass "plenvo.ini in UTF-8 with a byte-order mark is read"

convert_by_double_click "$good_name"
expect_completion "$good_name with plenvo.ini in UTF-8 with a BOM (the CP932 records)" \
  "$work/expected.utf8" "$own/TmpFile.qvd"

target_mark=$(log_lines "$target_log")
convert_by_double_click "$binary_name"
expect_message "a binary DXF" error \
  "ConvertErr\r\n$binary_name: バイナリ形式の DXF は読めません。ASCII 形式で保存し直してください。"

clip put "stale text from before the classic run" || fail "could not put text on the clipboard"
convert_by_double_click "$handles_name"
expect_message "an R12 drawing with handles under DXF: classic" warning \
  "$handles_name から変換できた図形はありません。\r\nクリップボードには何も転送していません。\r\n\r\n変換しなかった図形：\r\n・LINE 1、CIRCLE 1（従来方式では読めない書き方）\r\nplenvo.ini の DXF: の行を DXF:modern にすると読めます。"
[ ! -e "$own/TmpFile.qvd" ] || fail "TmpFile.qvd remains when nothing was written"

click_center "$(probe rect "${form[@]}" $((IDC_OPTION1 + 1)))" 1
wait_for "User1 set after a click" 10 option_set $((IDC_OPTION1 + 1))
convert_by_double_click "$good_name"
expect_message "a User1 line with three fields" error \
  "ConvertErr\r\nplenvo.ini の $broken_line 行目: User1 の行は 3 欄しかありません（コロンで区切って 11 欄必要です）。plenvo.ini を直してください。"
probe close "${form[@]}" || fail "could not ask the window to close"
wait_for "plenvo.exe to end" 20 process_gone "$own_pid"

# The same settings saved as UTF-8 without a byte-order mark: the Japanese words tell.
sed 's/$/\r/' "$repo/packaging/plenvo.ini" >"$own/plenvo.ini"
(start_own) >"$work/plenvo-own2-stdout.log" 2>&1 &
own_pid=$!
pids+=("$own_pid")
wait_for "the window started again from C:\\PlenvoSettings" 60 window_shown "${form[@]}"
wait_for "the file list in C:\\PlenvoSettings" 20 has_item $IDC_FILE1 "$good_name"
convert_by_double_click "$good_name"
expect_completion "$good_name with plenvo.ini in UTF-8 without a BOM (the CP932 records)" \
  "$work/expected.utf8" "$own/TmpFile.qvd"
probe close "${form[@]}" || fail "could not ask the window to close"
wait_for "plenvo.exe to end" 20 process_gone "$own_pid"

# --- Display scaling -------------------------------------------------------------------------------

# Wine takes the display's DPI from LogPixels when a program starts; the window lays its twips out
# for it, fonts included. (Wine has one DPI for every monitor and never sends WM_DPICHANGED.)
for scaled_dpi in 120 144; do
  for key in 'HKCU\Control Panel\Desktop' \
    'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    timeout 60 wine reg add "$key" /v LogPixels /t REG_DWORD /d "$scaled_dpi" /f \
      >>"$work/wineboot.log" 2>&1 || fail "could not set LogPixels to $scaled_dpi"
  done
  (start_plenvo) >"$work/plenvo-$scaled_dpi-stdout.log" 2>&1 &
  scaled_pid=$!
  pids+=("$scaled_pid")
  wait_for "the window at $scaled_dpi dpi" 60 window_shown "${form[@]}"
  read -r _ _ dpi < <(probe screen) || fail "no screen facts"
  [ "$dpi" = "$scaled_dpi" ] || fail "Wine shows $dpi dpi after LogPixels $scaled_dpi"
  check_layout
  shot "dpi-$scaled_dpi"
  probe close "${form[@]}" || fail "could not ask the window to close"
  wait_for "plenvo.exe to end" 20 process_gone "$scaled_pid"
done
