#!/usr/bin/env bash
# Runs every benchmark program of the build folder, one after the other.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
shopt -s nullglob
ran=0
for b in "$BUILD"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
  ran=1
done
[ $ran = 1 ] || echo "no benchmark programs built yet"
