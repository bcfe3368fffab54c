#!/bin/sh
# Kills a buyer in the middle of its purchases many times over (2000 by default) and checks after
# every kill that the save's balances and goods agree and that the file passes SQLite's integrity
# check. Uses the debug build, building it first if needed.
#   scripts/crash-purchases.sh [KILLS]
set -eu
cd "$(dirname "$0")/.."
kills="${1:-2000}"
cmake --preset debug >/dev/null
cmake --build --preset debug -j 3 --target dunmarrow_tests
DUNMARROW_CRASH_KILLS="$kills" build/debug/dunmarrow_tests --gtest_filter='PurchaseCrash.*'
