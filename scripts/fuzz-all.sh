#!/usr/bin/env bash
# Runs every fuzz target in fuzz/ for SECONDS each (600 by default), JOBS at a time (3 by default),
# from its seeds in fuzz/corpus/<name>/ with the options its header gives (dictionary, hushed
# output), and prints each target's runs and findings. A finding (a crash, a leak, a hang of more
# than 10 s, memory beyond 2 GB) fails the run and is kept, with the input that caused it, in the
# folder printed at the end. Builds the fuzz preset (clang) first if needed.
#   scripts/fuzz-all.sh [SECONDS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-600}"
jobs="${2:-3}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 3 >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/dunmarrow-fuzz.XXXXXX")"

run() {
  local name="$1" seeds="fuzz/corpus/${1%_fuzz}" opts
  # The options of the target's own command line, in its header.
  opts="$(sed -n '1,12p' "fuzz/$name.cpp" | grep -o -- '-dict=[^ ]*\|-close_fd_mask=[0-9]*' | tr '\n' ' ' || true)"
  mkdir -p "$work/$name.corpus"
  # shellcheck disable=SC2086
  "build/fuzz/$name" $opts -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$name." "$work/$name.corpus" $( [ -d "$seeds" ] && echo "$seeds" ) \
    >"$work/$name.log" 2>&1 || echo "exit $?" >>"$work/$name.log"
}

targets=()
for src in fuzz/*_fuzz.cpp; do
  name="$(basename "$src" .cpp)"
  targets+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$name" &
done
wait

findings=0
runs_total=0
for name in "${targets[@]}"; do
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$' || echo 0)"
  found="$(find "$work" -maxdepth 1 -name "$name.*" ! -name "$name.log" ! -name "$name.corpus" | wc -l)"
  if grep -q '^exit ' "$work/$name.log" && [ "$found" -eq 0 ]; then found=1; fi
  runs_total=$((runs_total + runs))
  findings=$((findings + found))
  echo "fuzz: $name: $secs s, $runs runs, $found findings"
done
echo "fuzz: ${#targets[@]} targets, $secs s each, $runs_total runs, $findings findings"
if [ "$findings" -ne 0 ]; then
  echo "fuzz: the findings and each target's log are in $work"
  exit 1
fi
rm -rf "$work"
