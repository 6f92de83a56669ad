#!/usr/bin/env bash
# Runs the real client on a private X server with a window manager and the accessibility bus, logged
# out and pointed at a fresh freightd on loopback, and drives it from outside through AT-SPI with
# the Python script named first. Usage: run_client_under_atspi.sh SCRIPT BUILD_DIR SOURCE_DIR
# Everything it starts lives in its own session bus, process group and runtime folder (where the
# accessibility bus and the client's single-instance lock live), and ends with it: the test passes
# beside a desktop session of the same user, with its own accessibility bus and client.
set -euo pipefail
SCRIPT=$1 BUILD=$2 SOURCE=$3

# Without the desktop pieces (scripts/install-deps.sh installs them) the test is skipped, saying why.
SKIPPED=77
missing=()
for tool in Xvfb openbox dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
  command -v "$tool" > /dev/null 2>&1 || missing+=("$tool")
done
/usr/bin/python3 -c 'import pyatspi' 2> /dev/null || missing+=("pyatspi")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: not installed: ${missing[*]}"
  exit "$SKIPPED"
fi

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ "${VOVUZOZO_ATSPI_INNER:-0}" != 1 ]; then
  WORK=$(mktemp -d)
  mkdir -m 700 "$WORK/runtime"
  exec env VOVUZOZO_ATSPI_INNER=1 VOVUZOZO_ATSPI_WORK="$WORK" XDG_RUNTIME_DIR="$WORK/runtime" \
    dbus-run-session -- bash "$0" "$@"
fi
WORK=$VOVUZOZO_ATSPI_WORK
cleanup() {
  local pids=()
  for pid in "${CLIENT_PID:-}" "${SERVICE_PID:-}" "${ATSPI_PID:-}" "${WM_PID:-}" "${X_PID:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && pids+=("$pid")
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# A private X server with the first free display number, and a window manager on it.
exec 3<> "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
X_PID=$!
for _ in $(seq 1 100); do [ -s "$WORK/displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/displayfd")"
openbox > "$WORK/openbox.log" 2>&1 &
WM_PID=$!
/usr/libexec/at-spi-bus-launcher --launch-immediately > "$WORK/atspi.log" 2>&1 &
ATSPI_PID=$!

# The service on fresh loopback ports, without live traffic (the test publishes what it needs).
"$BUILD/server/freightd" --data "$WORK/service" --listen 127.0.0.1 --port 0 --echo-port 0 \
  --http-port 0 --seed 1 > "$WORK/freightd.log" 2>&1 &
SERVICE_PID=$!
ports=""
for _ in $(seq 1 100); do
  ports=$(grep -m1 '^listening ' "$WORK/freightd.log" || true)
  [ -n "$ports" ] && break
  sleep 0.1
done
[ -n "$ports" ] || { cat "$WORK/freightd.log"; echo "freightd did not start" >&2; exit 1; }
port_of() { echo "$ports" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
cat > "$WORK/deployment.ini" <<INI
[service]
servers=127.0.0.1
port=$(port_of tcp)
echo_port=$(port_of udp)
[web]
host=127.0.0.1
port=$(port_of http)
INI

export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
export VOVUZOZO_DEPLOYMENT="$WORK/deployment.ini" VOVUZOZO_SKIN_DIR="$SOURCE/skin"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
unset VOVUZOZO_NONINTERACTIVE
"$BUILD/src/app/vovuzozo" > "$WORK/client.log" 2>&1 &
CLIENT_PID=$!

export FREIGHTCTL="$BUILD/server/freightctl" FREIGHTD_DATA="$WORK/service" CLIENT_PID
status=0
/usr/bin/python3 "$SCRIPT" || status=$?
if [ "$status" != 0 ]; then
  echo "--- client log"; tail -n 40 "$WORK/client.log"
  echo "--- freightd log"; tail -n 20 "$WORK/freightd.log"
fi
exit "$status"
