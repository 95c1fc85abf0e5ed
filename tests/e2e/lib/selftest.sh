#!/usr/bin/env bash
# Exercises every function of desktop.sh on this machine; run by hand after
# changing it:  tests/e2e/lib/selftest.sh [BUILD_FOLDER]
# With a build folder that holds app/tolvane, the tray icon functions are
# also tried on the real program.
# shellcheck disable=SC2016,SC2034 # checks are eval'ed strings that use the script's variables
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-}
# shellcheck source=tests/e2e/lib/desktop.sh
source "$here/desktop.sh"

# shellcheck source=tests/e2e/lib/checks.sh
source "$here/checks.sh"
gone() { ! kill -0 "$1" 2>/dev/null; }

work=$(mktemp -d)
desktop_at_exit 'rm -rf "$work"'

echo "== teardown at exit, also after a signal"
for ending in 'exit 3' 'kill -TERM $$; sleep 5'; do
  set +e
  bash -c "source '$here/desktop.sh'; desktop_start || exit 9
           echo \"\$DESKTOP_XVFB_PID \$DESKTOP_TRAYER_PID \$DESKTOP_TMP\" >'$work/pids'; $ending" \
    </dev/null >"$work/child.log" 2>&1
  status=$?
  set -e
  read -r xvfb trayer scratch <"$work/pids"
  case "$ending" in exit*) want=3 ;; *) want=143 ;; esac
  check "'$ending' keeps its exit status ($status)" [ "$status" -eq "$want" ]
  check "'$ending' stops Xvfb and trayer" eval 'gone "$xvfb" && gone "$trayer"'
  check "'$ending' removes the scratch folder" [ ! -e "$scratch" ]
done

echo "== trayer is started again when it dies"
mkdir "$work/shim"
cat >"$work/shim/trayer" <<EOF
#!/bin/sh
echo x >>"$work/trayer-starts"
[ \$(wc -l <"$work/trayer-starts") -ge "\$WORKS_FROM" ] && exec "$(command -v trayer)" "\$@"
exit 1
EOF
chmod +x "$work/shim/trayer"
set +e
WORKS_FROM=3 PATH="$work/shim:$PATH" bash -c "source '$here/desktop.sh'; desktop_start" </dev/null >"$work/child.log" 2>&1
status=$?
set -e
check "a third start of trayer is enough ($(wc -l <"$work/trayer-starts") starts)" [ "$status" -eq 0 ]
rm "$work/trayer-starts"
set +e
WORKS_FROM=4 PATH="$work/shim:$PATH" bash -c "source '$here/desktop.sh'; desktop_start" </dev/null >"$work/child.log" 2>&1
status=$?
set -e
check "three failed starts are an error" [ "$status" -ne 0 ]
check "... that says why" grep -q 'trayer did not show its panel' "$work/child.log"

echo "== X server and tray host"
check "desktop_start" desktop_start
check "DISPLAY is set ($DISPLAY)" [ -n "${DISPLAY:-}" ]
check "screen is 1024x768" eval '[[ "$(xdpyinfo)" == *"dimensions:    1024x768 pixels"* ]]'
check "XDG_RUNTIME_DIR is private" [ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ]
check "XDG_CONFIG_HOME is a scratch folder" eval '[ -d "$XDG_CONFIG_HOME" ] && [[ "$XDG_CONFIG_HOME" == "$DESKTOP_TMP"/* ]]'
check "trayer's panel is up" eval '[ -n "$(_desktop_panel_id)" ]'
check "no tray icon yet" eval '! tray_icon_geometry >/dev/null'
check "screenshot" screenshot "$work/shot.png"
check "screenshot is the whole screen" [ "$(identify -format %wx%h "$work/shot.png")" = 1024x768 ]

echo "== windows"
title='Tolvane (self-test) 2.00'
check "no window named '$title' before it opens" eval '! window_mapped "$title"'
start=$SECONDS
check "wait_for_window gives up on a missing window" eval '! wait_for_window "$title" 2'
check "... after about its time limit" [ $((SECONDS - start)) -le 4 ]
if command -v xmessage >/dev/null; then
  xmessage -title "$title" "self-test" >/dev/null 2>&1 &
  message=$!
  check "wait_for_window finds it" wait_for_window "$title" 10
  check "window_mapped: shown" window_mapped "$title"
  check "a name is matched whole, not as a pattern" eval '! window_mapped "Tolvane .self-test. 2.00" && ! window_mapped "self-test"'
  xdotool search --name "^Tolvane \(self-test\) 2\.00$" windowunmap --sync >/dev/null
  check "window_mapped: hidden" eval '! window_mapped "$title"'
  check "wait_for_window: a hidden window still exists" wait_for_window "$title" 2
  _desktop_end "$message"
else
  echo "skip windows: xmessage is not installed"
fi

echo "== tray icon"
if [ -n "$build" ] && [ -x "$build/app/tolvane" ]; then
  SDL_AUDIODRIVER=dummy "$build/app/tolvane" >"$work/tolvane.log" 2>&1 &
  program=$!
  if wait_for_tray_icon 20; then
    read -r x y w h < <(tray_icon_geometry)
    pass "tray icon at $x $y, $w x $h"
    check "the icon lies on the screen" eval '[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ]'
    check "the icon is found by its program's name" eval 'tray_icon_geometry tolvane >/dev/null'
  else
    fail "no tray icon from $build/app/tolvane: $(tail -n 3 "$work/tolvane.log")"
  fi
  check "no icon of a program that is not running" eval '! tray_icon_geometry no-such-program'
  _desktop_end "$program"
else
  echo "skip tray icon: give a build folder with app/tolvane"
fi

echo "== audio"
check "pulse_start" pulse_start
check "the null sink runs at 96000 Hz" eval '[[ "$(pactl list short sinks)" == *probe*96000Hz* ]]'
sox -n -r 96000 -c 2 -b 16 "$work/tone.wav" synth 1 sine 15000 vol 0.5
check "pulse_record_start" pulse_record_start "$work/rec.wav"
check "paplay of a 15 kHz tone" timeout 20 paplay "$work/tone.wav"
check "pulse_record_stop" pulse_record_stop
peak=$(sox "$work/rec.wav" -n remix 1 stat -freq 2>&1 |
  awk 'NF == 2 && $1 ~ /^[0-9.]+$/ && $2 > best { best = $2; f = $1 } END { printf "%d", f }')
check "the recording's peak is 15 kHz ($peak Hz)" eval '[ "$peak" -ge 14950 ] && [ "$peak" -le 15050 ]'
seconds=$(soxi -D "$work/rec.wav")
check "the recording holds the whole tone ($seconds s)" awk -v s="$seconds" 'BEGIN { exit !(s >= 1.0) }'
pulse=$DESKTOP_PULSE_PID
pulse_stop
check "pulse_stop ends the server" gone "$pulse"

echo "== teardown"
xvfb=$DESKTOP_XVFB_PID trayer=$DESKTOP_TRAYER_PID
desktop_stop
check "desktop_stop ends Xvfb and trayer" eval 'gone "$xvfb" && gone "$trayer"'

checks_done "all checks passed"
