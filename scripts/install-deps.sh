#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing, benchmarking and fuzzing need; with
# "play", only those the optimised game needs (what scripts/run.sh builds).
# Idempotent: packages already present are left alone and apt is not touched at all.
#   scripts/install-deps.sh [play]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev
  libfontconfig-dev fonts-dejavu-core
  nlohmann-json3-dev libsqlite3-dev libcli11-dev
)
if [ "${1:-}" != play ]; then
  packages+=(
    libsdl2-tests libgtest-dev libgmock-dev libbenchmark-dev libbox2d-dev
    clang libclang-rt-14-dev valgrind sqlite3
    xvfb xdotool
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root:  apt-get update && DEBIAN_FRONTEND=noninteractive ${cmd[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
