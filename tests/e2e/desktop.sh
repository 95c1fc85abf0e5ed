#!/usr/bin/env bash
# Tolvane on a real X desktop with a tray host and a window manager, its sound
# through SDL's disk driver: hidden start with an animated tray icon, the
# window shown by a double click and hidden by minimising, the tray menu at
# the cursor, a run on the sound card that sounds 15000 Hz, stop, exit.
# Usage: tests/e2e/desktop.sh BUILD_DIR (screenshots go to BUILD_DIR/e2e-artifacts)
set -euo pipefail

build=${1:?usage: tests/e2e/desktop.sh BUILD_DIR}
build=$(cd "$build" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$build/app/tolvane
[ -x "$program" ] || { echo "desktop.sh: $program is not built" >&2; exit 1; }
for tool in openbox xdotool xprop import convert python3; do
  command -v "$tool" >/dev/null || { echo "desktop.sh: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

# shellcheck source=tests/e2e/lib/desktop.sh
source "$root/tests/e2e/lib/desktop.sh"

artifacts=$build/e2e-artifacts
rm -rf "$artifacts"
mkdir -p "$artifacts"
title="Tolvane 2.00 (โปรแกรมไล่สัตว์ไม่พึงประสงค์)"

fail() {
  echo "desktop.sh: FAIL: $*" >&2
  screenshot "$artifacts/failure.png" || true
  [ -f "${work:-}/tolvane.log" ] && sed 's/^/tolvane: /' "$work/tolvane.log" >&2
  exit 1
}
pass() { echo "desktop.sh: ok: $*"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-e2e.XXXXXX")
app_pid=""
wm_pid=""
stop_app() {
  [ -n "$app_pid" ] || return 0
  kill -TERM "$app_pid" 2>/dev/null || true
  timeout 10 tail --pid="$app_pid" -f /dev/null || kill -KILL "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}
stop_wm() {
  [ -n "$wm_pid" ] || return 0
  kill -TERM "$wm_pid" 2>/dev/null || true
  timeout 5 tail --pid="$wm_pid" -f /dev/null || kill -KILL "$wm_pid" 2>/dev/null || true
  wait "$wm_pid" 2>/dev/null || true
  wm_pid=""
}
desktop_at_exit stop_app
desktop_at_exit stop_wm
desktop_at_exit "rm -rf '$work'"

desktop_start
# Minimising is the window manager's job: without one a minimise request
# reaches nobody.
wm_running() { timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
_desktop_poll 10 wm_running || fail "openbox did not start: $(tail -n 3 "$work/openbox.log")"

# Settings: the sound card as output, the mosquito page at 15000 Hz.
mkdir -p "$XDG_CONFIG_HOME/tolvane"
printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Software\Tolvane2]' \
  '"SEL_ANIMAL"=dword:00000000' '"SEL_CHTIME"=dword:00000000' '"SEL_CHUNIT"=dword:00000000' \
  '"SEL_RUNAUTO"=dword:00000000' '"SEL_OUTPUT"=dword:00000002' >"$XDG_CONFIG_HOME/tolvane/settings.reg"

# SDL's disk driver writes the stream at real-time pace from the first play
# on: 96000 Hz, signed 16-bit little-endian, two channels.
audio=$work/audio.raw
bytes_per_second=$((96000 * 4))
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$audio "$program" >"$work/tolvane.log" 2>&1 &
app_pid=$!

# --- Start: hidden, with a tray icon --------------------------------------
wait_for_tray_icon 20 || fail "no tray icon within 20 s"
read -r ix iy iw ih < <(tray_icon_geometry) || fail "tray icon geometry"
window_mapped "$title" && fail "the main window is on the screen after start"
screenshot "$artifacts/01-start.png"
pass "hidden start, tray icon at ${ix},${iy} ${iw}x${ih}"

# --- The icon is animated -------------------------------------------------
icon_pixels() {
  local shot=$work/icon-shot.png
  screenshot "$shot" && convert "$shot" -crop "${iw}x${ih}+${ix}+${iy}" +repage "$1"
}
icon_pixels "$artifacts/02-icon-a.png"
icon_changed() {
  icon_pixels "$artifacts/02-icon-b.png" &&
    ! cmp -s <(convert "$artifacts/02-icon-a.png" rgba:-) <(convert "$artifacts/02-icon-b.png" rgba:-)
}
_desktop_poll 2 icon_changed || fail "the tray icon did not change within 2 s"
pass "tray icon animates"

cx=$((ix + iw / 2))
cy=$((iy + ih / 2))

# --- Double click shows the window; minimising hides it -------------------
xdotool mousemove "$cx" "$cy" click --repeat 2 --delay 80 1
mapped() { window_mapped "$title"; }
unmapped() { ! window_mapped "$title"; }
_desktop_poll 5 mapped || fail "a double click on the icon did not show the main window"
screenshot "$artifacts/03-shown.png"
pass "double click shows the main window"

wid=$(timeout 5 xdotool search --onlyvisible --name "$(_desktop_name_regex "$title")" | head -n 1)

# --- A right click on the status bar opens the about box; OK closes it ----
# xwininfo, not xdotool: under a reparenting window manager xdotool counts
# the frame's offset twice.
read -r wx wy < <(timeout 5 xwininfo -id "$wid" |
  awk '/Absolute upper-left X:/ {x = $NF} /Absolute upper-left Y:/ {y = $NF} END {print x, y}')
about_mapped() { window_mapped About; }
about_gone() { ! window_mapped About; }
xdotool mousemove $((wx + 200)) $((wy + 297)) click 3
_desktop_poll 5 about_mapped || fail "a right click on the status bar did not open the about box"
screenshot "$artifacts/03-about.png"
about_focused() { [ "$(timeout 5 xdotool getactivewindow getwindowname 2>/dev/null)" = About ]; }
_desktop_poll 5 about_focused || fail "the about box did not take the focus"
xdotool key Return
_desktop_poll 5 about_gone || fail "OK did not close the about box"
pass "right click on the status bar opens the about box; OK closes it"
in_client_list() { timeout 5 xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$wid")"; }
in_client_list || fail "the shown window is not managed by the window manager"
xdotool windowminimize "$wid"
_desktop_poll 5 unmapped || fail "the minimised window is still on the screen"
# Iconified it would keep its taskbar entry; withdrawn it leaves the list.
not_listed() { ! in_client_list; }
_desktop_poll 5 not_listed || fail "the minimised window keeps its taskbar entry"
screenshot "$artifacts/04-minimised.png"
pass "minimising hides the window and its taskbar entry"

# --- A second start shows the first one's window and ends ----------------
second=0
timeout 10 "$program" >"$work/second.log" 2>&1 || second=$?
[ "$second" -eq 0 ] || fail "a second start ended with status $second: $(tail -n 3 "$work/second.log")"
_desktop_poll 5 mapped || fail "a second start did not show the running program's window"
kill -0 "$app_pid" 2>/dev/null || fail "the first program ended"
xdotool windowminimize "$wid"
_desktop_poll 5 unmapped || fail "the window shown again does not minimise"
pass "a second start shows the running program's window and exits 0"

# --- Right click opens the menu at the cursor -----------------------------
# The menu is a popup window of the program that reaches the cursor.
menu_at_cursor() {
  local id geometry x y w h
  for id in $(timeout 5 xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    geometry=$(timeout 5 xdotool getwindowgeometry --shell "$id") || continue
    x=$(sed -n 's/^X=//p' <<<"$geometry") y=$(sed -n 's/^Y=//p' <<<"$geometry")
    w=$(sed -n 's/^WIDTH=//p' <<<"$geometry") h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
    [ "$w" -gt 40 ] && [ "$h" -gt 60 ] || continue
    if [ "$x" -le $((cx + 3)) ] && [ "$cx" -le $((x + w + 3)) ] &&
      [ "$y" -le $((cy + 3)) ] && [ "$cy" -le $((y + h + 3)) ]; then
      return 0
    fi
  done
  return 1
}
no_menu() { ! menu_at_cursor; }
open_menu() {
  _desktop_poll 5 no_menu || fail "a menu is still open"
  xdotool mousemove "$cx" "$cy" click 3
  _desktop_poll 5 menu_at_cursor || fail "a right click on the icon opened no menu at the cursor"
  sleep 0.3 # let the menu take the keyboard
}
# Down moves over the items, skipping separators: Show screen, Test !, Run
# prog, Stop prog, Exit SyS.
choose() {
  local downs=$1 keys=()
  for ((i = 0; i < downs; i++)); do keys+=(Down); done
  xdotool key --delay 60 "${keys[@]}" Return
}

open_menu
unmapped || fail "the right click brought the main window forward"
screenshot "$artifacts/05-tray-menu.png"
pass "right click opens the tray menu at the cursor"

# --- Run prog: 15000 Hz on the sound card within two seconds --------------
# Goertzel power of FREQ in blocks of 0.1 s of the left channel, from byte
# OFFSET on; prints the share of blocks with the tone and the block count.
tone_share() {
  python3 - "$audio" "$1" "$2" <<'EOF'
import math, struct, sys
path, offset, freq = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
rate, block = 96000, 9600
with open(path, 'rb') as f:
    f.seek(offset - offset % 4)
    data = f.read()
frames = len(data) // 4
left = struct.unpack('<%dh' % (frames * 2), data[:frames * 4])[0::2]
coeff = 2 * math.cos(2 * math.pi * freq / rate)
hits = blocks = 0
for start in range(0, frames - block + 1, block):
    s1 = s2 = 0.0
    for x in left[start:start + block]:
        s1, s2 = x + coeff * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - coeff * s1 * s2
    amplitude = 2 * math.sqrt(max(power, 0.0)) / block
    blocks += 1
    hits += amplitude > 1000
print(hits, blocks)
EOF
}
audio_size() { stat -c %s "$audio" 2>/dev/null || echo 0; }
tone_sounding() {
  local hits blocks
  [ "$(audio_size)" -ge $((bytes_per_second / 5)) ] || return 1
  read -r hits blocks < <(tone_share 0 15000)
  [ "$hits" -ge 1 ]
}

choose 3
_desktop_poll 2 tone_sounding || fail "Run prog: no 15000 Hz tone within 2 s"
sleep 1
read -r hits blocks < <(tone_share 0 15000)
[ "$hits" -ge $((blocks - 1)) ] || fail "Run prog: the tone is broken ($hits of $blocks blocks)"
unmapped || fail "Run prog showed the main window"
pass "Run prog sounds 15000 Hz ($hits of $blocks blocks)"

# --- Stop prog: silence ----------------------------------------------------
open_menu
choose 4
stopped_at=$(audio_size)
sleep 1.5
grown=$(($(audio_size) - stopped_at))
[ "$grown" -ge $((bytes_per_second / 2)) ] || fail "Stop prog: the audio stream stalled"
# Skip the buffer that was on its way when the stop came.
read -r hits blocks < <(tone_share $((stopped_at + bytes_per_second * 3 / 10)) 15000)
[ "$blocks" -ge 5 ] && [ "$hits" -eq 0 ] || fail "Stop prog: tone after the stop ($hits of $blocks blocks)"
pass "Stop prog silences the tone ($blocks silent blocks)"
cp "$audio" "$artifacts/audio.raw"

# --- Exit SyS: the program ends and the icon goes -------------------------
open_menu
choose 5
if ! timeout 10 tail --pid="$app_pid" -f /dev/null; then fail "Exit SyS did not end the program within 10 s"; fi
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program exited with status $status"
no_icon() { ! tray_icon_geometry >/dev/null; }
_desktop_poll 5 no_icon || fail "the tray icon is still there after Exit SyS"
screenshot "$artifacts/06-exited.png"
pass "Exit SyS ends the program (status 0) and removes the icon"

# The corner of the screen with the icon and its menu, for the documentation.
convert "$artifacts/05-tray-menu.png" -gravity SouthWest -crop 320x280+0+0 +repage "$artifacts/tray-menu.png"
echo "desktop.sh: all checks passed; screenshots in $artifacts"
