#!/usr/bin/env bash
# Builds with a sanitizer and runs the tests.
# address: AddressSanitizer + UndefinedBehaviorSanitizer over everything, the toolkit, the windows
#          and their tests included (Qt itself stays uninstrumented), run offscreen;
# thread:  ThreadSanitizer over the core libraries and their tests (no Qt).
set -euo pipefail
cd "$(dirname "$0")/.."
KIND=${1:-address}
bash scripts/install-deps.sh
case "$KIND" in
  address) DIR=build-asan; FLAGS=(-DVOVUZOZO_SANITIZE=ON -DVOVUZOZO_CORE_ONLY=OFF); LABELS=() ;;
  thread)  DIR=build-tsan; FLAGS=(-DVOVUZOZO_TSAN=ON -DVOVUZOZO_CORE_ONLY=ON); LABELS=(-LE ui) ;;
  *) echo "usage: sanitize.sh address|thread" >&2; exit 2 ;;
esac
source scripts/compiler-cache.sh
cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOVUZOZO_BENCH=OFF "${FLAGS[@]}" "${CACHE_FLAGS[@]}" >/dev/null
cmake --build "$DIR" -j "${JOBS:-2}"
# Leaks inside Qt and fontconfig (caches they keep for the process's life) are suppressed; each
# entry of the file says why.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# ThreadSanitizer's fixed shadow layout can clash with wide address randomisation on some kernels;
# its tests run without randomisation where the machine allows that.
RUN=()
if [ "$KIND" = thread ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  RUN=(setarch "$(uname -m)" -R)
fi
(cd "$DIR" && "${RUN[@]}" ctest --output-on-failure -j "${JOBS:-2}" --timeout 600 "${LABELS[@]}")
