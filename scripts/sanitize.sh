#!/usr/bin/env bash
# Builds the core libraries and their tests (no Qt) with a sanitizer and runs those tests.
# address: AddressSanitizer + UndefinedBehaviorSanitizer; thread: ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
KIND=${1:-address}
bash scripts/install-deps.sh
case "$KIND" in
  address) DIR=build-asan; FLAG=-DVOVUZOZO_SANITIZE=ON ;;
  thread)  DIR=build-tsan; FLAG=-DVOVUZOZO_TSAN=ON ;;
  *) echo "usage: sanitize.sh address|thread" >&2; exit 2 ;;
esac
if [ ! -f "$DIR/build.ninja" ]; then
  cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOVUZOZO_CORE_ONLY=ON -DVOVUZOZO_BENCH=OFF $FLAG
fi
cmake --build "$DIR" -j "${JOBS:-2}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# ThreadSanitizer's fixed shadow layout can clash with wide address randomisation on some kernels;
# its tests run without randomisation where the machine allows that.
RUN=()
if [ "$KIND" = thread ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  RUN=(setarch "$(uname -m)" -R)
fi
(cd "$DIR" && "${RUN[@]}" ctest --output-on-failure -j "${JOBS:-2}" --timeout 600 -LE ui)
