#!/usr/bin/env bash
# Lets the built-in player play whole campaigns (every mission from a fresh save, buying guns from
# what it earns) under AddressSanitizer and UndefinedBehaviorSanitizer until at least MISSIONS
# missions are played (1000 by default), JOBS campaigns at a time (one per core by default). Fails
# on any sanitizer report, a run that ends badly, or memory that keeps growing: each campaign's
# resident memory is read whenever a mission ends, and its peak over the last third of its
# missions may not pass its peak over the middle third by more than 10%. Uses the debug build,
# building it if needed.
#   scripts/autoplay-asan.sh [MISSIONS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
want="${1:-1000}"
jobs="${2:-$(nproc)}"
cmake --preset debug >/dev/null
cmake --build --preset debug -j 3 --target dunmarrow >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/dunmarrow-asan.XXXXXX")"
# The quarantine of freed memory is kept small: at its default of 256 MB it fills over a campaign
# and would read as growth.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:quarantine_size_mb=16"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# One campaign: the game in the background, its memory read each time another mission is done.
campaign() {
  local seed="$1" out="$work/c$1.out" mem="$work/c$1.mem" pid done=0 now rss
  build/debug/dunmarrow --headless --autoplay --seed "$seed" --save "$work/c$seed.db" --cache "$work/cache" \
    >"$out" 2>"$work/c$seed.err" &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    now="$(grep -c '^dunmarrow: autoplay: mission' "$out" || true)"
    if [ "$now" -gt "$done" ]; then
      rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)"
      [ -n "$rss" ] && echo "$now $rss" >>"$mem"
      done="$now"
    fi
    sleep 0.2
  done
  wait "$pid" || echo "exit $?" >>"$work/c$seed.err"
}

# Campaigns are started until the missions done and under way reach the figure asked for; a
# campaign plays eighteen or a few more (a lost mission is played again).
seed=0
while :; do
  played="$(cat "$work"/c*.out 2>/dev/null | grep -c '^dunmarrow: autoplay: mission' || true)"
  running="$(jobs -rp | wc -l)"
  if [ "$((played + running * 18))" -ge "$want" ] || [ "$running" -ge "$jobs" ]; then
    [ "$running" -eq 0 ] && break
    wait -n || true
    continue
  fi
  seed=$((seed + 1))
  campaign "$seed" &
done

missions=0 reports=0 worst=0 worstSeed=0
for out in "$work"/c*.out; do
  s="$(basename "$out" .out)"
  s="${s#c}"
  missions=$((missions + $(grep -c '^dunmarrow: autoplay: mission' "$out" || true)))
  if grep -q 'Sanitizer\|runtime error:\|^exit ' "$work/c$s.err" || ! grep -q '^dunmarrow: scene' "$out"; then
    reports=$((reports + 1))
    echo "autoplay-asan: campaign $s went wrong:"
    grep -m 20 'Sanitizer\|runtime error:\|^exit \|#[0-9] ' "$work/c$s.err" || tail -5 "$work/c$s.err"
  fi
  # Whether memory still climbs late in the campaign: the peak of its last third of missions over
  # the peak of its middle third, in per cent. The pools keep what the busiest mission so far
  # needed, so memory steps up at the first long mission and then levels out; a leak keeps climbing.
  if [ -s "$work/c$s.mem" ]; then
    g="$(awk '{r[NR] = $2} END {a = int(NR / 3); for (i = a + 1; i <= NR; i++) if (i <= 2 * a) { if (r[i] > m) m = r[i] } else if (r[i] > l) l = r[i]; print m ? int((l - m) * 100 / m) : 0}' \
      "$work/c$s.mem")"
    if [ "$g" -gt "$worst" ]; then worst="$g" worstSeed="$s"; fi
  fi
done
low="$(cat "$work"/c*.mem 2>/dev/null | awk 'NR == 1 || $2 < m {m = $2} END {print int(m / 1024)}')"
high="$(cat "$work"/c*.mem 2>/dev/null | awk '$2 > m {m = $2} END {print int(m / 1024)}')"
campaigns="$(ls "$work"/c*.out | wc -l)"
echo "autoplay-asan: $missions missions in $campaigns campaigns, $reports sanitizer reports or bad ends;" \
     "resident memory $low to $high MB; late growth (last third of a campaign's missions over its middle third)" \
     "at most $worst% (campaign $worstSeed)"
if [ "$reports" -ne 0 ] || [ "$worst" -gt 10 ]; then
  echo "autoplay-asan: FAILED; the runs are in $work"
  exit 1
fi
rm -rf "$work"
