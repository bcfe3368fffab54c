#!/usr/bin/env bash
# Records the game in a window (under Xvfb when there is no display) while xdotool plays it like a
# person: a click on the map, Enter to start the mission, keys held to walk and shoot, the window
# resized, a screenshot, the pause panel; then replays the recording headless and checks that the
# state printed every 60 frames is the same throughout. Repeats it RUNS times (3 by default) and
# prints the figure. Uses the debug build (sanitizers), building it first if needed.
#   scripts/replay-check.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
cmake --preset debug >/dev/null
cmake --build --preset debug -j 3 --target dunmarrow >/dev/null
game="$PWD/build/debug/dunmarrow"
work="$(mktemp -d "${TMPDIR:-/tmp}/dunmarrow-replay.XXXXXX")"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display and writes its number once it takes connections.
  Xvfb -displayfd 3 -screen 0 1600x1000x24 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "replay-check: Xvfb did not start"; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
fi
# The window's screenshots go to the scratch folder, not the user's data folder.
export XDG_DATA_HOME="$work/data"
# SDL's desktop-bus helpers keep a few bytes to the end, which LeakSanitizer would call a leak.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

same=0
for run in $(seq 1 "$runs"); do
  rec="$work/run$run.rep"
  timeout 300 "$game" --save "$work/save$run.db" --cache "$work/cache" --record "$rec" --frames 1500 \
    >"$work/window$run.out" 2>"$work/window$run.err" &
  pid=$!
  wid="$(timeout 60 xdotool search --sync --name '^Dunmarrow$' | head -1)"
  sleep 6  # the loading bar of the first visit
  xdotool mousemove --window "$wid" 60 195 click 1
  sleep 0.5
  xdotool key --window "$wid" Return  # the briefing's play button
  sleep 2
  xdotool keydown --window "$wid" d j
  sleep "0.$((run * 3))"
  xdotool keyup --window "$wid" d j
  xdotool windowsize "$wid" $((900 + run * 100)) 700
  sleep 0.5
  xdotool key --window "$wid" F12 Escape
  sleep 1
  xdotool key --window "$wid" Escape
  wait "$pid" || { echo "replay-check: the window run failed:"; cat "$work/window$run.err"; exit 1; }
  "$game" --replay "$rec" --cache "$work/cache" >"$work/replay$run.out" 2>"$work/replay$run.err" || true
  # The run must have reached the mission and taken its screenshot, or the clicks missed.
  shots="$(find "$work/data" -name 'screenshot-*.png' 2>/dev/null | wc -l)"
  if ! grep -q '^dunmarrow: scene GamePlay' "$work/window$run.out" || [ "$shots" -lt "$run" ]; then
    echo "replay-check: window run $run did not reach the mission and its screenshot"
    exit 1
  fi
  if diff <(grep '^dunmarrow: frame' "$work/window$run.out") <(grep '^dunmarrow: frame' "$work/replay$run.out") \
      >/dev/null && grep -q 'the same state as its recording throughout' "$work/replay$run.out"; then
    same=$((same + 1))
    where="$(sed -n 's/^dunmarrow: scene \([^,]*\), \([^,]*\),.*/\1, \2/p' "$work/window$run.out")"
    echo "replay-check: window run $run ($where): $(grep -c '^dunmarrow: frame' "$work/window$run.out")" \
         "states, the same headless"
  else
    echo "replay-check: window run $run departs:"
    cat "$work/replay$run.err"
  fi
done
echo "replay-check: $same of $runs window recordings replayed headless to the same state"
[ "$same" -eq "$runs" ]
