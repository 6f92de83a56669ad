#!/usr/bin/env bash
# The demo. Builds everything, then runs what exists of the product today (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
DEMO=${DEMO_DIR:-$PWD/build/demo}
mkdir -p "$DEMO/client-data"
echo "demo: starting the client with its data folder under $DEMO/client-data"
XDG_DATA_HOME="$DEMO/client-data" ./build/src/app/vovuzozo
echo "demo: the client created $DEMO/client-data/VOVuzozo/VUVedaza.db and stopped at the login hand-over"
