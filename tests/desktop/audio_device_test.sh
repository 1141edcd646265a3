#!/usr/bin/env bash
# Audio devices coming and going, on SDL's disk driver (a real SDL output that writes a file):
# - at start the device cannot open (its folder is missing): the game comes up silent and the
#   song of a run still keeps time;
# - the folder appears and SDL reports a device (the driver pushes SDL_AUDIODEVICEADDED, which
#   the disk driver cannot do itself): the output opens and the song sounds from where it was;
# - mid-song the device fails for real (the file size limit stops its writes; SDL marks the
#   device lost and reports SDL_AUDIODEVICEREMOVED): the output opens again, and through it all
#   the song runs on in step with the line: no jump, no stall, never stopped.
#   audio_device_test.sh BUILD_DIR
set -euo pipefail
build=$1
game=$build/apps/vireon/vireon
work=$build/tests/desktop/audio-device
rm -rf "$work"
mkdir -p "$work/data"
fail() {
  echo "audio device: $*" >&2
  echo "--- log" >&2
  grep -i audio "$work/err.txt" >&2 || true
  exit 1
}
mkfifo "$work/in"
# 256 KiB is 1.5 s of output (4 bytes a frame at 44.1 kHz): each device the test lets open
# fails in the middle of the song. Ignoring SIGXFSZ turns the limit into write errors. The
# answers go through a pipe, out of the limit's reach.
(
  trap '' XFSZ
  ulimit -f 256
  exec env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/dev/out.raw" \
    "$game" --data-dir "$work/data" --fps 60 --script "$work/in"
) > >(cat >"$work/out.txt") 2>"$work/err.txt" &
pid=$!
exec 3>"$work/in"
answers() { grep -c '' "$work/out.txt" || true; }
await() {  # await N: until the game has written N answers
  for _ in $(seq 1 600); do
    (($(answers) >= $1)) && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended early: $(tail -3 "$work/err.txt")"
    sleep 0.05
  done
  fail "no answer $1 from the game"
}
{
  echo 'level Minuet'
  echo 'auto on'
  echo 'start'
  echo 'wait 0.5'
  echo 'dump audio'
  echo 'dump song'
} >&3
await 2
mkdir "$work/dev"
{
  echo 'audio added'
  for _ in $(seq 1 30); do
    echo 'wait 0.1'
    echo 'dump song'
    echo 'dump session'
  done
  echo 'dump audio'
  echo 'quit'
} >&3
exec 3>&-
status=0
wait "$pid" || status=$?
((status == 0)) || fail "exit status $status: $(grep 'driver line' "$work/err.txt")"

python3 - "$work/out.txt" <<'EOF' || fail "see above"
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
first, start_song, last = rows[0], rows[1], rows[-1]
bad = []
if first["device"] or first["backend"] != "simulated":
    bad.append(f"a device opened at start: {first}")
if not start_song["playing"] or not 0.35 < start_song["time"] < 0.8:
    bad.append(f"the silent song did not keep time: {start_song}")
if not last["device"] or last["opens"] < 2 or last["losses"] < 1:
    bad.append(f"the device did not open, fail and open again: {last}")
songs, lines = rows[2:-1:2], rows[3:-1:2]
previous = start_song["time"]
for song, session in zip(songs, lines):
    line = session["line"]
    step = song["time"] - previous
    previous = song["time"]
    if not song["playing"]:
        bad.append(f"the song stopped at {song['time']:.3f} s")
    # 0.1 s of frames between samples; a loaded machine stretches them, and a resync of the
    # line may move the song back by up to 0.1 s.
    if not -0.05 < step < 0.3:
        bad.append(f"the song jumped by {step * 1000:.0f} ms at {song['time']:.3f} s")
    if line["lineStatus"] != "Move":
        bad.append(f"the line stopped ({line['lineStatus']}) at {line['timeCount']:.3f} s")
    # The line pulls the song back at 0.1 s; on a loaded machine a fresh output's first buffers
    # can take it a little beyond before the next frame does.
    if abs(line["timeCount"] - song["heard"]) > 0.2:
        bad.append(f"the song left the line: {song['heard']:.3f} s against {line['timeCount']:.3f} s")
# The line moves the song when the two drift 0.1 s apart: a song that went on from anywhere but
# where it was would be pulled back after every change of output. A fresh output's first buffers
# may come late enough once in a while (its decoder starts up) to need one move.
seeks = songs[-1]["seeks"] - start_song["seeks"]
if seeks >= last["opens"] - 1:
    bad.append(f"the line had to move the song {seeks} times")
for b in bad:
    print("audio device:", b)
print(f"audio device: {last['opens']} opens, {last['losses']} losses, {seeks} song moves, "
      f"the song at {previous:.2f} s")
sys.exit(1 if bad else 0)
EOF
grep -q 'no audio device' "$work/err.txt" || fail "no line for the silent start"
grep -q 'the output device went away' "$work/err.txt" || fail "no line for the lost device"
[[ -s $work/dev/out.raw ]] || fail "nothing was written to the device"
echo "audio device ok"
