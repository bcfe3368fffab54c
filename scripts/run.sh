#!/usr/bin/env bash
# Installs what is missing, builds the optimised game if needed and starts it. Arguments go to the game.
# The build shows its progress on stderr; without a display the game says so and runs headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
if [ ! -x build/release/dunmarrow ]; then
  echo "Building Dunmarrow (the first build takes a few minutes)..." >&2
fi
cmake --preset release >/dev/null
cmake --build --preset release >&2
exec build/release/dunmarrow --content content "$@"
