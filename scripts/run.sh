#!/usr/bin/env bash
# Installs what is missing, builds the optimised game if needed and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
exec build/release/dunmarrow --content content "$@"
