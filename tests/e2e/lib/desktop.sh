# shellcheck shell=bash
# A real, private desktop for end-to-end scripts: an X server (Xvfb) with a
# system tray host (trayer), and a PulseAudio server whose only sink is a
# 96000 Hz null sink that can be recorded. Source this file, then:
#
#   desktop_start                 X server + tray host; exports DISPLAY etc.
#   pulse_start                   audio server; exports PULSE_SERVER
#   pulse_record_start FILE       record everything played, as a WAV file
#   pulse_record_stop             finish the recording
#   screenshot FILE               the whole screen as a picture
#   tray_icon_geometry [NAME]     "X Y W H" of a tray icon (of client NAME)
#   wait_for_tray_icon SECONDS [NAME]
#   wait_for_window NAME SECONDS  a top-level window named NAME exists
#   window_mapped NAME            a window named NAME is on the screen
#   pulse_stop, desktop_stop      stop what the matching start started
#   desktop_at_exit COMMAND       run COMMAND before the teardown at exit
#
# Everything started here is stopped at exit, however the script ends. No
# wait is without a time limit; a failed start prints why and returns 1.
# Works under `set -euo pipefail`: no pipe here ends its reader early, so no
# writer dies of SIGPIPE and fails the pipe.

DESKTOP_TMP=""          # scratch folder of this desktop, removed at exit
DESKTOP_XVFB_PID=""
DESKTOP_TRAYER_PID=""
DESKTOP_PULSE_PID=""
DESKTOP_RECORD_PID=""
DESKTOP_EXIT_HOOKS=()

_desktop_log() { echo "desktop: $*" >&2; }

# Runs "$@" every 0.1 s until it succeeds or SECONDS (whole) have passed.
_desktop_now_us() { echo "${EPOCHREALTIME/[.,]/}"; }
_desktop_poll() {
  local seconds=$1
  shift
  local deadline=$(($(_desktop_now_us) + seconds * 1000000))
  until "$@"; do
    [ "$(_desktop_now_us)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Ends one process started here: TERM, then KILL if it lingers.
_desktop_end() {
  local pid=$1 i
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

_desktop_scratch() {
  if [ -z "$DESKTOP_TMP" ]; then
    DESKTOP_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-desktop.XXXXXX")
    _desktop_install_traps
  fi
}

_desktop_at_exit_run() {
  local status=$? hook
  trap - EXIT INT TERM HUP
  for hook in "${DESKTOP_EXIT_HOOKS[@]}"; do
    eval "$hook" || true
  done
  pulse_record_stop || true
  pulse_stop || true
  desktop_stop || true
  if [ -n "$DESKTOP_TMP" ]; then
    rm -rf "$DESKTOP_TMP"
    DESKTOP_TMP=""
  fi
  exit "$status"
}

_desktop_install_traps() {
  trap _desktop_at_exit_run EXIT
  # A signal would otherwise end the script without the EXIT trap.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}

desktop_at_exit() { DESKTOP_EXIT_HOOKS+=("$1"); }

_desktop_panel_id() {
  xwininfo -root -tree 2>/dev/null | awk '/ "panel": \("panel" "trayer"\)/ && !found {print $1; found = 1}'
}
_desktop_has_panel() { [ -n "$(_desktop_panel_id)" ]; }

# Either the panel is up or trayer has already died.
_desktop_trayer_settled() {
  _desktop_has_panel || ! kill -0 "$DESKTOP_TRAYER_PID" 2>/dev/null
}

_desktop_start_trayer() {
  local attempt
  for attempt in 1 2 3; do
    trayer --edge bottom --align left --height 30 --SetDockType true \
      >"$DESKTOP_TMP/trayer.$attempt.log" 2>&1 &
    DESKTOP_TRAYER_PID=$!
    _desktop_poll 10 _desktop_trayer_settled || true
    if _desktop_has_panel && kill -0 "$DESKTOP_TRAYER_PID" 2>/dev/null; then
      return 0
    fi
    _desktop_log "trayer attempt $attempt failed: $(tail -n 3 "$DESKTOP_TMP/trayer.$attempt.log" | tr '\n' ' ')"
    _desktop_end "$DESKTOP_TRAYER_PID"
    DESKTOP_TRAYER_PID=""
  done
  return 1
}

_desktop_x_answers() { timeout 5 xwininfo -root >/dev/null 2>&1; }

desktop_start() {
  _desktop_scratch
  [ -d "$DESKTOP_TMP/runtime" ] || mkdir -m 0700 "$DESKTOP_TMP/runtime"
  mkdir -p "$DESKTOP_TMP/config" "$DESKTOP_TMP/data" "$DESKTOP_TMP/cache"
  export XDG_RUNTIME_DIR="$DESKTOP_TMP/runtime"
  export XDG_CONFIG_HOME="$DESKTOP_TMP/config"
  export XDG_DATA_HOME="$DESKTOP_TMP/data"
  export XDG_CACHE_HOME="$DESKTOP_TMP/cache"
  # Qt on X11 with an XEmbed tray: no session bus, so no StatusNotifierItem
  # host of the machine's own desktop can take the icon away from trayer.
  export QT_QPA_PLATFORM=xcb
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$DESKTOP_TMP/no-session-bus"
  unset WAYLAND_DISPLAY

  # -displayfd: the server picks a free display number itself and writes it
  # once it accepts connections, so parallel runs cannot collide.
  : >"$DESKTOP_TMP/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp \
    5>"$DESKTOP_TMP/display" >"$DESKTOP_TMP/xvfb.log" 2>&1 &
  DESKTOP_XVFB_PID=$!
  if ! _desktop_poll 20 grep -q '[0-9]' "$DESKTOP_TMP/display"; then
    _desktop_log "Xvfb did not start: $(tail -n 3 "$DESKTOP_TMP/xvfb.log" | tr '\n' ' ')"
    desktop_stop
    return 1
  fi
  DISPLAY=":$(tr -dc 0-9 <"$DESKTOP_TMP/display")"
  export DISPLAY
  if ! _desktop_poll 10 _desktop_x_answers; then
    _desktop_log "Xvfb on $DISPLAY does not answer: $(tail -n 3 "$DESKTOP_TMP/xvfb.log" | tr '\n' ' ')"
    desktop_stop
    return 1
  fi

  if ! _desktop_start_trayer; then
    _desktop_log "trayer did not show its panel in 3 attempts"
    desktop_stop
    return 1
  fi
}

desktop_stop() {
  _desktop_end "$DESKTOP_TRAYER_PID"
  DESKTOP_TRAYER_PID=""
  _desktop_end "$DESKTOP_XVFB_PID"
  DESKTOP_XVFB_PID=""
}

_pulse_ready() {
  timeout 5 pactl list short sinks 2>/dev/null | awk '$2 == "probe" {found = 1} END {exit !found}'
}

# The recipe of the platform notes: run as root, so --system is not wanted;
# the sink is created at 96000 Hz so that ultrasonic tones survive.
pulse_start() {
  _desktop_scratch
  local dir
  for dir in pulse pulse-home; do
    [ -d "$DESKTOP_TMP/$dir" ] || mkdir -m 0700 "$DESKTOP_TMP/$dir"
  done
  export PULSE_RUNTIME_PATH="$DESKTOP_TMP/pulse"
  export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
  HOME="$DESKTOP_TMP/pulse-home" pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --use-pid-file=no --disallow-exit \
    --load="module-null-sink sink_name=probe rate=96000 channels=2" \
    --load="module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1" \
    --log-target="file:$DESKTOP_TMP/pulse.log" >"$DESKTOP_TMP/pulse.out" 2>&1 &
  DESKTOP_PULSE_PID=$!
  if ! _desktop_poll 20 _pulse_ready; then
    _desktop_log "PulseAudio did not start: $(tail -n 3 "$DESKTOP_TMP/pulse.out" "$DESKTOP_TMP/pulse.log" 2>/dev/null | tr '\n' ' ')"
    pulse_stop
    return 1
  fi
  # Everything the tests play goes to the null sink.
  timeout 5 pactl set-default-sink probe >/dev/null 2>&1 || true
}

pulse_stop() {
  pulse_record_stop
  _desktop_end "$DESKTOP_PULSE_PID"
  DESKTOP_PULSE_PID=""
}

_pulse_settled() {
  local latency
  latency=$(timeout 5 pactl list sinks 2>/dev/null | awk '/Latency:/ && !found {print $2; found = 1}')
  [ -n "$latency" ] && [ "$latency" -lt 50000 ]
}

# Records the sink's monitor as 96000 Hz 16-bit stereo WAV. Returns once the
# sink has settled: a fresh null sink runs about 2 s ahead until a client
# pulls from it, and a tone played before then stalls.
pulse_record_start() {
  local file=$1
  [ -n "$DESKTOP_PULSE_PID" ] || { _desktop_log "pulse_record_start: no audio server"; return 1; }
  pulse_record_stop
  # A background job of a script ignores SIGINT, which is the one signal
  # that makes parecord write out the tail of its recording.
  env --default-signal=INT parecord --latency-msec=20 --device=probe.monitor \
    --rate=96000 --channels=2 --format=s16le --file-format=wav "$file" \
    >"$DESKTOP_TMP/parecord.log" 2>&1 &
  DESKTOP_RECORD_PID=$!
  if ! _desktop_poll 10 _pulse_settled; then
    _desktop_log "the null sink did not settle: $(tail -n 3 "$DESKTOP_TMP/parecord.log" | tr '\n' ' ')"
    pulse_record_stop
    return 1
  fi
  if ! kill -0 "$DESKTOP_RECORD_PID" 2>/dev/null; then
    _desktop_log "parecord ended early: $(tail -n 3 "$DESKTOP_TMP/parecord.log" | tr '\n' ' ')"
    DESKTOP_RECORD_PID=""
    return 1
  fi
}

pulse_record_stop() {
  local pid=$DESKTOP_RECORD_PID i
  [ -n "$pid" ] || return 0
  DESKTOP_RECORD_PID=""
  kill -INT "$pid" 2>/dev/null || true
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  _desktop_end "$pid"
}

screenshot() {
  timeout 20 import -window root "$1"
}

# Prints "X Y W H" (absolute) of the first icon that trayer's panel holds or,
# given NAME, of the icon whose embedded window is named NAME. Fails when
# there is none.
tray_icon_geometry() {
  local name=${1:-} panel id geometry
  panel=$(_desktop_panel_id)
  [ -n "$panel" ] || return 1
  # Lines of the panel's children: ID (has no name): ()  WxH+x+y  +X+Y
  while read -r id geometry; do
    if [ -n "$name" ] &&
      ! timeout 5 xwininfo -id "$id" -children 2>/dev/null |
      awk -v want="\"$name\": (" 'index($0, want) {found = 1} END {exit !found}'; then
      continue
    fi
    echo "$geometry"
    return 0
  done < <(timeout 5 xwininfo -id "$panel" -children 2>/dev/null |
    awk '$1 ~ /^0x/ {
           for (i = 2; i < NF; i++)
             if (match($i, /^[0-9]+x[0-9]+[-+]/) && match($(i + 1), /^[-+][0-9]+[-+][0-9]+$/)) {
               split($i, s, /[x+-]/); split(substr($(i + 1), 2), a, /[-+]/)
               if (s[1] > 1 && s[2] > 1) print $1, a[1], a[2], s[1], s[2]
               break
             }
         }')
  return 1
}

_desktop_has_tray_icon() { tray_icon_geometry "$@" >/dev/null; }

wait_for_tray_icon() {
  _desktop_poll "$1" _desktop_has_tray_icon "${2:-}"
}

# Window names are matched whole, as literal text.
_desktop_name_regex() {
  # shellcheck disable=SC2016 # the $ is the regex's own
  printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')"
}

_desktop_window_exists() {
  timeout 5 xdotool search --name "$(_desktop_name_regex "$1")" >/dev/null 2>&1
}

wait_for_window() {
  _desktop_poll "$2" _desktop_window_exists "$1"
}

window_mapped() {
  timeout 5 xdotool search --onlyvisible --name "$(_desktop_name_regex "$1")" >/dev/null 2>&1
}
