#!/usr/bin/env bash
# End to end: tolvane-tone builds the requested image, prints its one line,
# refuses bad input with status 2 and leaves no file behind.
#   tests/e2e/tone_tool.sh BUILD_FOLDER
set -euo pipefail
# shellcheck source=tests/e2e/lib/checks.sh
source "$(cd "$(dirname "$0")" && pwd)/lib/checks.sh"
build=$(cd "${1:?build folder}" && pwd)
tool=$build/tools/tolvane-tone
[ -x "$tool" ] || { echo "no $tool: build the tolvane-tone target first"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

expect_eq() { # description actual expected
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: got '$2', want '$3'"; fi
}
hex_at() { # file offset length
  od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'
}

# Runs the tool; sets out, err and status.
run() {
  set +e
  "$tool" "$@" >"$work/out" 2>"$work/err"
  status=$?
  set -e
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

echo "== one image, one line"
run -o plain.wav
expect_eq "defaults: status" "$status" 0
expect_eq "defaults: the line" "$out" "frequency=440 octave=4 bytes=19276"
expect_eq "defaults: nothing on stderr" "$err" ""
expect_eq "defaults: file size" "$(stat -c %s plain.wav)" 19276
expect_eq "defaults: header" "$(hex_at plain.wav 0 44)" \
  "52494646244b000057415645666d742010000000010001000077010000ee02000200100064617461004b0000"
expect_eq "defaults: 32 slack bytes of silence" "$(hex_at plain.wav 19244 32)" "$(printf '00%.0s' {1..32})"
expect_eq "defaults: sox reads it" "$(sox --i -r plain.wav) $(sox --i -c plain.wav) $(sox --i -s plain.wav)" \
  "96000 1 9600"

run --frequency 15000 --duration 10 --stereo -o running.wav
expect_eq "running tone: the line" "$out" "frequency=15000 octave=4 bytes=3916"
expect_eq "running tone: channels, bytes per second, block align" "$(hex_at running.wav 22 2) $(hex_at running.wav 28 4) $(hex_at running.wav 32 2)" \
  "0200 00dc0500 0400"
# Period 6.4 frames at full amplitude: 0, 28377, 28377, 0, -28377, -28377, each left and right.
expect_eq "running tone: first frames" "$(hex_at running.wav 44 24)" \
  "00000000d96ed96ed96ed96e000000002791279127912791"

run --envelope --frequency 15000 --duration 10 --stereo -o shaped.wav
expect_eq "envelope: same size" "$(stat -c %s shaped.wav)" 3916
if cmp -s running.wav shaped.wav; then fail "envelope: the samples are shaped"; else pass "envelope: the samples are shaped"; fi
expect_eq "envelope: the first frame is silent" "$(hex_at shaped.wav 44 4)" "00000000"

run --bits 8 --rate 44100 --mono -o low.wav
expect_eq "8 bits at 44100: the line" "$out" "frequency=440 octave=4 bytes=4486"
expect_eq "8 bits at 44100: rate and bits" "$(sox --i -r low.wav) $(hex_at low.wav 34 2)" "44100 0800"

echo "== options apply in order, through the setters"
run --frequency 1000 --frequency 2000 -o a.wav
expect_eq "the last frequency wins" "$out" "frequency=2000 octave=4 bytes=19276"
run --frequency 25000 -o a.wav
expect_eq "25000 is held at 20000" "$out" "frequency=20000 octave=4 bytes=19276"
run --duration 0 -o a.wav
expect_eq "duration 0 is held at 10 ms" "$out" "frequency=440 octave=4 bytes=1996"
run --note O9D# -o a.wav
expect_eq "note O9D#" "$out" "frequency=19912 octave=9 bytes=19276"
run --note O2C --note E -o a.wav
expect_eq "a note's octave carries to the next" "$out" "frequency=165 octave=2 bytes=19276"
run --note '$' --frequency 300 -o a.wav
expect_eq "a note that is not one is refused" "$status" 2
run --note A --frequency 300 -o a.wav
expect_eq "a frequency after a note overrides it" "$out" "frequency=300 octave=4 bytes=19276"
run --frequency=0x3E8 --duration=\$64 -o a.wav
expect_eq "--option=value and hex values" "$out" "frequency=1000 octave=4 bytes=19276"

run --partial 1,50,2,square -o partial.wav
expect_eq "partial: status" "$status" 0
if cmp -s plain.wav partial.wav; then fail "partial: it sounds"; else pass "partial: it sounds"; fi
run --partial 1,50,2,square --partial 1,0,2,square -o a.wav
if cmp -s plain.wav a.wav; then pass "partial: the later setting wins"; else fail "partial: the later setting wins"; fi

echo "== presets"
run --frequency 15000 --duration 10 --stereo --waveform triangle --partial 3,150,2.5,noise --absolute-partials \
  --attack 0 --save-preset p.txt -o direct.wav
expect_eq "save: status" "$status" 0
grep -qx '  Frequency = 15000' p.txt && grep -qx '  Waveform = tgTriangle' p.txt && grep -qx '  AMUseMultiplier = False' p.txt \
  && grep -qx '  AMArrayData = {' p.txt && pass "save: a readable description" || fail "save: a readable description"
run --preset p.txt -o preset.wav
expect_eq "load: status" "$status" 0
if cmp -s direct.wav preset.wav; then pass "load: the same image"; else fail "load: the same image"; fi
run --preset p.txt --frequency 440 -o a.wav
expect_eq "load: later options override" "$out" "frequency=440 octave=4 bytes=3916"
run --save-preset only.txt
expect_eq "save only: status" "$status" 0
expect_eq "save only: the default description" "$(head -1 only.txt)" "object TToneGen"
printf 'object ToneGen1: TToneGen\n  Frequency = 15000\n  Colour = 3\nend\n' >bad.txt
run --preset bad.txt -o a.wav
expect_eq "bad preset: status" "$status" 2
case "$err" in *bad.txt*"line 3"*Colour*) pass "bad preset: names the file, line and property" ;;
  *) fail "bad preset: names the file, line and property: $err" ;; esac

echo "== refusals: status 2, one line on stderr, no file left behind"
mkdir refusals
(cd refusals && printf 'old' >keep.wav)
refuse() { # description args... (run inside refusals/)
  local what=$1
  shift
  pushd refusals >/dev/null
  run "$@"
  popd >/dev/null
  if [ "$status" = 2 ] && [ -n "$err" ] && [ "$(wc -l <"$work/err")" = 1 ] && [[ $err == "tolvane-tone: "* ]]; then
    pass "$what ($err)"
  else
    fail "$what: status $status, stderr '$err'"
  fi
}
refuse "a text that is not a note" --note H -o new.wav
refuse "a note above 20000 Hz" --note O9E -o new.wav
refuse "an unknown option" --colour red -o new.wav
refuse "a stray argument" new.wav
refuse "a missing value" -o
refuse "a missing value at the end" -o new.wav --frequency
refuse "a non-numeric value" --frequency 15k -o new.wav
refuse "an integer above 16 bits" --duration 32768 -o new.wav
refuse "an integer below 16 bits" --attack -32769 -o new.wav
refuse "bits other than 16 or 8" --bits 12 -o new.wav
refuse "another rate" --rate 48000 -o new.wav
refuse "an unknown waveform" --waveform pulse -o new.wav
refuse "a partial level outside 1..8" --partial 9,10,1,sine -o new.wav
refuse "a partial frequency that is not a number" --partial 1,10,fast,sine -o new.wav
refuse "a partial with a field missing" --partial 1,10,1 -o new.wav
refuse "a switch given a value" --stereo=yes -o new.wav
refuse "a preset that is missing" --preset nowhere.txt -o new.wav
refuse "nothing to write" --frequency 500
refuse "an output folder that does not exist" -o nowhere/new.wav
mkdir refusals/folder
refuse "an output that is a folder" -o folder
refuse "a failing option after a good output" -o keep.wav --frequency 500 --note X
refuse "a preset saved into a missing folder" --save-preset nowhere/p.txt -o new.wav
expect_eq "no file left behind" "$(cd refusals && ls -A | tr '\n' ' ')" "folder keep.wav "
expect_eq "an existing output stays untouched" "$(cat refusals/keep.wav)" "old"

echo "== playing through the sound card (SDL's disk driver records what reaches the device)"
contains() { # raw-stream wav-file repeats: the WAV's sample data, repeated, lies in the stream
  python3 - "$@" <<'PY'
import sys
raw = open(sys.argv[1], 'rb').read()
wav = open(sys.argv[2], 'rb').read()
sys.exit(0 if wav[44:len(wav) - 32] * int(sys.argv[3]) in raw else 1)
PY
}
run --frequency 15000 --stereo -o once.wav
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/once.raw run --frequency 15000 --stereo --play
expect_eq "play: the line" "$status $out" "0 frequency=15000 octave=4 bytes=38476"
contains once.raw once.wav 1 && pass "play: the whole tone reached the device" || fail "play: the whole tone reached the device"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/loop.raw run --frequency 15000 --duration 10 --stereo --envelope \
  --loop 1 -o loop.wav
expect_eq "loop: status" "$status" 0
contains loop.raw loop.wav 20 && pass "loop: the tone repeats without gaps" || fail "loop: the tone repeats without gaps"
mkdir silent
pushd silent >/dev/null
SDL_AUDIODRIVER=none-such run --play -o new.wav
popd >/dev/null
expect_eq "no device: status 3 and one line" "$status $err" "3 tolvane-tone: no sound device to play on"
expect_eq "no device: nothing written" "$(ls -A silent)" ""
refuse "a loop of no time" --loop 0
refuse "a loop that is not a number" --loop soon

echo "== help and version"
run --help
expect_eq "help: status" "$status" 0
missing=""
for option in --frequency --duration --waveform --bits --rate --stereo --mono --attack --hold --decay \
  --sustain --release --partial --absolute-partials --multiplier-partials --note --envelope --preset \
  --save-preset --output -o --play --loop --help --version; do
  grep -q -- "$option" "$work/out" || missing+=" $option"
done
expect_eq "help: lists every option" "$missing" ""
grep -q '20\.\.20000' "$work/out" && grep -q '10\.\.32767' "$work/out" && grep -q '0\.\.100' "$work/out" \
  && pass "help: gives the ranges" || fail "help: gives the ranges"
run --version
expect_eq "version" "$out" "tolvane-tone 2.00"

checks_done "all tolvane-tone checks passed"
