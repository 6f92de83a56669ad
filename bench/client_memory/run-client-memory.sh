#!/usr/bin/env bash
# The real client's memory against a flooding service and a hostile web host (client_memory.py);
# not part of the tests. Usage: bench/client_memory/run-client-memory.sh [--case flood|hostile|both|start]
# [--rate N] (after a build of freightd, freightctl and vovuzozo). About seven minutes.
# Needs Xvfb, openbox, the accessibility bus and python3-pyatspi (the test set-up installs them).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(cd "$HERE/../.." && pwd)
BUILD=${BUILD_DIR:-$SOURCE/build}
exec dbus-run-session -- /usr/bin/python3 "$HERE/client_memory.py" --build "$BUILD" --source "$SOURCE" "$@"
