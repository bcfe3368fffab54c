#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test, then short versions of
# the campaigns (each script runs its full version by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
build/debug/dunmarrow --check-content content
ctest --preset debug
# The installed game finds its content where the install put it.
prefix="$(mktemp -d)"
cmake --install build/debug --prefix "$prefix" >/dev/null
log="$("$prefix/bin/dunmarrow" --headless --frames 2 --save "$prefix/save.db" --cache "$prefix/cache" -v 2>&1)"
grep -q "content from $prefix/share/dunmarrow/content" <<<"$log"
test -s "$prefix/share/icons/hicolor/256x256/apps/dunmarrow.png"
test -s "$prefix/share/applications/dunmarrow.desktop"
rm -rf "$prefix"
echo "install: the installed game starts from its installed content"
# Short campaigns: window recordings replayed headless, one autoplayed campaign under the
# sanitizers, killed writers of the save, and every fuzz target.
scripts/replay-check.sh 2
scripts/autoplay-asan.sh 1 1
scripts/crash-saves.sh 500
scripts/fuzz-all.sh 30 2
