#!/usr/bin/env bash
# The sound player through a real sound server: a private PulseAudio daemon
# with a 96000 Hz null sink, its monitor recorded while the player test loops
# the running tone and then plays a 50 ms burst once; the recording must hold
# the tone's data repeated to the frame up to the stop, and the whole burst.
# Usage: tests/e2e/audio.sh <build folder>
set -euo pipefail
build=${1:-build/default}
bin=$build/tests/player_tests
if [ ! -x "$bin" ]; then echo "audio.sh: no $bin; build the player tests first" >&2; exit 1; fi
for tool in pulseaudio parecord pactl python3 timeout; do
  if ! command -v "$tool" >/dev/null; then echo "audio.sh: skipped, $tool is not installed"; exit 0; fi
done

tmp=$(mktemp -d)
pulse_pid='' record_pid=''
cleanup() {
  [ -n "$record_pid" ] && kill -INT "$record_pid" 2>/dev/null && wait "$record_pid" 2>/dev/null
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "audio.sh: $*" >&2; [ -f "$tmp/pulse.log" ] && tail -5 "$tmp/pulse.log" >&2; exit 1; }

mkdir -m 0700 "$tmp/pulse" "$tmp/home" "$tmp/probe"
export PULSE_RUNTIME_PATH=$tmp/pulse HOME=$tmp/home
export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
# Daemon output goes to files: a pipe held open by it would hang our caller.
pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
  --load="module-null-sink sink_name=probe rate=96000 channels=2" \
  --load="module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1" \
  --log-target=file:"$tmp/pulse.log" >"$tmp/pulse.out" 2>&1 </dev/null &
pulse_pid=$!
for _ in $(seq 100); do timeout 5 pactl info >/dev/null 2>&1 && break; sleep 0.1; done
timeout 5 pactl info >/dev/null 2>&1 || fail "the sound server did not start"

parecord --latency-msec=20 --device=probe.monitor --rate=96000 --channels=2 --format=s16le \
  --file-format=wav "$tmp/rec.wav" >"$tmp/parecord.out" 2>&1 </dev/null &
record_pid=$!
# A fresh null sink runs ahead of real time at first; playing before it has
# settled stalls the first seconds.
settled=''
for _ in $(seq 100); do
  latency=$(timeout 5 pactl list sinks | awk '/Latency:/{print $2; exit}')
  if [ -n "$latency" ] && [ "$latency" -lt 50000 ]; then settled=yes; break; fi
  sleep 0.1
done
[ -n "$settled" ] || fail "the null sink did not settle"

# In a sanitizer build: libpulse keeps a small allocation to the end of the
# process, which is not ours to free.
echo 'leak:libpulse.so' >"$tmp/lsan.supp"
LSAN_OPTIONS=suppressions=$tmp/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS} \
TOLVANE_AUDIO_PROBE=$tmp/probe timeout 60 "$bin" --gtest_filter='SoundServer.*' \
  >"$tmp/test.out" 2>&1 || { cat "$tmp/test.out" >&2; fail "the player test failed"; }
grep -q '\[  PASSED  \] 1 test' "$tmp/test.out" || { cat "$tmp/test.out" >&2; fail "the player test did not run"; }
sleep 0.3
kill -INT "$record_pid"; wait "$record_pid" || true; record_pid=''

timeout 120 python3 - "$tmp/rec.wav" "$tmp/probe/burst.raw" "$tmp/probe/loop.raw" <<'PY'
import array, math, sys, wave
rec_path, burst_path, loop_path = sys.argv[1:4]
with wave.open(rec_path) as w:
    assert (w.getframerate(), w.getnchannels(), w.getsampwidth()) == (96000, 2, 2), "recording format"
    rec = array.array('h', w.readframes(w.getnframes()))
burst = array.array('h', open(burst_path, 'rb').read())
loop = array.array('h', open(loop_path, 'rb').read())
frames = len(rec) // 2

def fail(msg):
    print("audio.sh:", msg, file=sys.stderr); sys.exit(1)

# Sounding stretches, split by at least 10 ms of silence.
segments, start, quiet = [], None, 0
for i in range(frames):
    if rec[2 * i] or rec[2 * i + 1]:
        if start is None: start = i
        quiet = 0
        end = i + 1
    elif start is not None:
        quiet += 1
        if quiet >= 960: segments.append((start, end)); start = None
if start is not None: segments.append((start, end))

# The server's monitor misses a few milliseconds where a stream joins or
# leaves a running sink (paplay's sounds lose them too), so the first sound
# on the stream is matched from wherever the recording picks it up.
LEAD = 1920  # at most 20 ms of a start missed

def first_sounding(data):
    return next(i for i in range(len(data) // 2) if data[2 * i] or data[2 * i + 1])

def match(at, data, start, cyclic):
    n, size = 0, len(data) // 2
    while at + n < frames and (cyclic or start + n < size):
        k = (start + n) % size
        if rec[2 * (at + n)] != data[2 * k] or rec[2 * (at + n) + 1] != data[2 * k + 1]: break
        n += 1
    return n

def pick_up(segment, data, cyclic):
    at = segment[0]
    for start in range(min(LEAD, len(data) // 2)):
        if match(at, data, start, cyclic) >= 200: return start, match(at, data, start, cyclic)
    fail(f"the sound at frame {at} is not the data")

if len(segments) != 2: fail(f"expected the loop and the burst, found {len(segments)} sounds")
start, got = pick_up(segments[0], loop, True)
if segments[0][0] + got < segments[0][1]:
    fail(f"loop: the repetition broke after {got} frames, {segments[0][1] - segments[0][0] - got} more sounded")
if got < 96000: fail(f"loop: only {got} frames")
l0, loop_start, loop_frames = segments[0][0], start, got

start, got = pick_up(segments[1], burst, False)
size = len(burst) // 2
if start != first_sounding(burst) or start + got != size or segments[1][0] + got < segments[1][1]:
    fail(f"burst: frames {start}..{start + got} of {size} reached the server, then "
         f"{segments[1][1] - segments[1][0] - got} others")
print(f"burst: all {size} frames reached the server")

def share(x, hz):
    w = 2 * math.pi * hz / 96000; c = 2 * math.cos(w); s1 = s2 = 0.0
    for v in x: s1, s2 = v + c * s1 - s2, s1
    e = sum(v * v for v in x)
    return 2 * (s1 * s1 + s2 * s2 - c * s1 * s2) / (len(x) * e)
left = [rec[2 * i] for i in range(l0, l0 + 9600)]
best = max(range(100, 48000, 100), key=lambda hz: share(left, hz))
if best != 15000: fail(f"loop: dominant frequency {best} Hz")
print(f"loop: {loop_frames} frames from frame {loop_start} of the image on, repeated exactly, dominant {best} Hz")
PY
echo "audio.sh: passed"
