#!/usr/bin/env bash
# The test command: installs what is missing, checks the formatting, builds, runs every test,
# makes and checks the Debian packages from that build, then the sanitizer builds (AddressSanitizer
# with UndefinedBehaviorSanitizer, then ThreadSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/format-check.sh
bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "${JOBS:-2}" --timeout 300)
bash scripts/check-packages.sh build
if [ "${VOVUZOZO_SKIP_SANITIZE:-0}" != "1" ]; then
  bash scripts/sanitize.sh address
  bash scripts/sanitize.sh thread
fi
