#!/usr/bin/env bash
# The demo: freightd with demo data and live simulated traffic on loopback, and the client logged
# in to it as the demo account. On a desktop the client opens its window; without a display it
# runs under Xvfb and saves screenshots of its windows. Stopping the client stops the service.
set -euo pipefail
cd "$(dirname "$0")/.."
B=${BUILD_DIR:-build}
bash scripts/build.sh "$B"

DEMO=${DEMO_DIR:-$PWD/build/demo}
SERVICE_DATA="$DEMO/service"
CLIENT_HOME="$DEMO/client"
SHOTS="$DEMO/screenshots"
mkdir -p "$SERVICE_DATA" "$CLIENT_HOME" "$SHOTS"

# The service: fresh ports on loopback, a fixed seed, two live notices a second, demo adverts.
rm -f "$DEMO/freightd.log"
./$B/server/freightd --data "$SERVICE_DATA" --listen 127.0.0.1 --port 0 --echo-port 0 --http-port 0 \
  --seed 1 --simulate "${DEMO_RATE:-2}" --demo-adverts > "$DEMO/freightd.log" 2>&1 &
SERVICE_PID=$!
stop_service() { kill "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true; }
trap stop_service EXIT

ports=""
for _ in $(seq 1 100); do
  ports=$(grep -m1 '^listening ' "$DEMO/freightd.log" || true)
  [ -n "$ports" ] && break
  kill -0 "$SERVICE_PID" 2>/dev/null || { cat "$DEMO/freightd.log"; echo "demo: freightd did not start" >&2; exit 1; }
  sleep 0.1
done
[ -n "$ports" ] || { echo "demo: freightd did not report its ports" >&2; exit 1; }
port_of() { echo "$ports" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
TCP=$(port_of tcp); UDP=$(port_of udp); HTTP=$(port_of http)
echo "demo: freightd runs on 127.0.0.1 (tcp $TCP, udp $UDP, http $HTTP), data in $SERVICE_DATA"

# The desk-phone assistant's installers, signed with a fresh key of this demo run and served by
# freightd; the client verifies them with its public key.
rm -f "$DEMO/release.key"
PUBLIC_KEY=$(./$B/server/freightctl release-keygen --out "$DEMO" | sed -n 's/^update_public_key=//p')
./$B/server/freightctl assistant-publish --key "$DEMO/release.key" --file "./$B/tools/desk_phone/desk_phone" \
  --serve "$SERVICE_DATA" > /dev/null

# The client reaches it through a deployment settings file.
source scripts/local-deployment.sh
write_local_deployment "$DEMO/deployment.ini" "$TCP" "$UDP" "$HTTP"
cat >> "$DEMO/deployment.ini" <<INI
[keys]
update_public_key=$PUBLIC_KEY
[links]
portal=http://127.0.0.1:$HTTP/portal.aspx?uid=KT_USERID&account=KT_USERNAME&sid=KT_SESSIONID
webadleft=http://127.0.0.1:$HTTP/webad.aspx?pos=left
webadright=http://127.0.0.1:$HTTP/webad.aspx?pos=right
webadside=http://127.0.0.1:$HTTP/webad.aspx?pos=side
INI
export VOVUZOZO_DEPLOYMENT="$DEMO/deployment.ini"

# The client's own folders live under the demo folder; the demo account logs in by itself.
export HOME="$CLIENT_HOME/home" XDG_DATA_HOME="$CLIENT_HOME/data" XDG_CONFIG_HOME="$CLIENT_HOME/config"
mkdir -p "$HOME/Desktop" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
./$B/server/freightctl client-save-login --client-data "$XDG_DATA_HOME/VOVuzozo" \
  --account demo --password demo --auto 1
export VOVUZOZO_SKIN_DIR="$PWD/skin"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: starting the client; close it to stop the demo"
  ./$B/src/app/vovuzozo
else
  SECONDS_TO_RUN=${DEMO_SECONDS:-25}
  echo "demo: no display; running the client under Xvfb for $SECONDS_TO_RUN s and saving screenshots"
  export VOVUZOZO_SCREENSHOT_DIR="$SHOTS"
  timeout --signal=TERM "$SECONDS_TO_RUN" xvfb-run -a -s "-screen 0 1400x900x24" ./$B/src/app/vovuzozo || true
  echo "demo: screenshots of the windows are in $SHOTS:"
  ls -1 "$SHOTS" 2>/dev/null | sed 's/^/  /'
fi
