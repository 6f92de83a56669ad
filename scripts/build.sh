#!/usr/bin/env bash
# Configures and builds the project into the given folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
shift || true
bash scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake -S . -B "$BUILD" -G Ninja "${CACHE_FLAGS[@]}" "$@" >/dev/null
cmake --build "$BUILD" -j "${JOBS:-2}"
