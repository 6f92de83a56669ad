#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (default 60). The working
# corpus of each target grows in fuzz/corpus/ (not kept); hand-written starting inputs and a
# dictionary, where a target has them, are in fuzz/seeds/ (kept).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
DIR=build-fuzz
if [ ! -f "$DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVOVUZOZO_CORE_ONLY=ON -DVOVUZOZO_FUZZ=ON -DVOVUZOZO_BENCH=OFF
fi
cmake --build "$DIR" -j "${JOBS:-2}"
shopt -s nullglob
for f in "$DIR"/fuzz/fuzz_*; do
  name=$(basename "$f")
  corpus="fuzz/corpus/${name#fuzz_}"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/${name#fuzz_}"
  options=(-max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1)
  [ -f "$seeds.dict" ] && options+=(-dict="$seeds.dict")
  folders=("$corpus")
  # New inputs go to the first folder only, so the seeds stay as written.
  [ -d "$seeds" ] && folders+=("$seeds")
  echo "== $name"
  "$f" "${options[@]}" "${folders[@]}"
done
