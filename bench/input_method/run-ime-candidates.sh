#!/usr/bin/env bash
# Pinyin input in the publish window, twenty openings; not part of the tests.
# Usage: bench/input_method/run-ime-candidates.sh [--openings N]  (after a build; BUILD_DIR to choose it)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(cd "$HERE/../.." && pwd)
BUILD=${BUILD_DIR:-$SOURCE/build}
exec dbus-run-session -- /usr/bin/python3 "$HERE/ime_candidates.py" --build "$BUILD" --source "$SOURCE" "$@"
