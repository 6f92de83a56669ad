#!/usr/bin/env bash
# Makes the Debian packages from a finished build: <build>/packages/vovuzozo_*.deb and
# freightd_*.deb. Nothing is compiled here; the build must be current (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
OUT="$PWD/$BUILD/packages"
rm -rf "$OUT"
mkdir -p "$OUT"
(cd "$BUILD" && cpack -G DEB -B "$OUT" > "$OUT/cpack.log") || { cat "$OUT/cpack.log"; exit 1; }
rm -rf "$OUT/_CPack_Packages"
ls "$OUT"/*.deb
