#!/bin/sh
# Kills the game with SIGKILL in the middle of its purchases, and in the middle of paying mission
# results, many times over (KILLS of each, 2000 by default), and checks after every kill that the
# save's balances, goods, kills and finished missions agree and that the file passes SQLite's
# integrity check. Uses the debug build (AddressSanitizer and UndefinedBehaviorSanitizer), building
# it first if needed. Prints the figure and fails on the first violation.
#   scripts/crash-saves.sh [KILLS]
set -eu
cd "$(dirname "$0")/.."
kills="${1:-2000}"
cmake --preset debug >/dev/null
cmake --build --preset debug -j 3 --target dunmarrow_tests
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! DUNMARROW_CRASH_KILLS="$kills" build/debug/dunmarrow_tests \
    --gtest_filter='PurchaseCrash.*:MissionResultCrash.*' >"$log" 2>&1; then
  cat "$log"
  echo "crash-saves: FAILED: an invariant broke or a save failed its integrity check (see above)"
  exit 1
fi
grep '^\[ crash' "$log"
echo "crash-saves: $((2 * kills)) SIGKILLs ($kills during purchases, $kills during mission results):" \
     "0 invariant violations, PRAGMA integrity_check ok after each"
