#!/usr/bin/env bash
# A user's day in twenty minutes against the demo service, with the line cut at random; not part of
# the tests. Usage: tools/soak/run-soak.sh [--minutes N] [--seed N] [--rate N]  (after a build)
# Needs Xvfb, openbox, the accessibility bus and python3-pyatspi (the test set-up installs them).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(cd "$HERE/../.." && pwd)
BUILD=${BUILD_DIR:-$SOURCE/build}
exec dbus-run-session -- /usr/bin/python3 "$HERE/soak.py" --build "$BUILD" --source "$SOURCE" "$@"
