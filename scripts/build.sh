#!/usr/bin/env bash
# Configures (once) and builds the project into the given folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
shift || true
bash scripts/install-deps.sh
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja "$@"
fi
cmake --build "$BUILD" -j "${JOBS:-2}"
