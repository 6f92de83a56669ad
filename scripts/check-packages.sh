#!/usr/bin/env bash
# Makes the Debian packages from a finished build and checks them: their file lists, lintian, and
# the programs unpacked into a temporary root (dpkg -x) starting from there: freightd answering a
# login of the demo account, the client offscreen up to its login window with the skin of the
# package.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
bash scripts/package.sh "$BUILD" >/dev/null
CLIENT_DEB=$(ls "$BUILD"/packages/vovuzozo_*.deb)
SERVER_DEB=$(ls "$BUILD"/packages/freightd_*.deb)
VERSION=$(dpkg-deb -f "$CLIENT_DEB" Version)

fail() {
  echo "check-packages: $*" >&2
  exit 1
}

# Waits up to $2 seconds for the command in $1 to succeed.
wait_for() {
  local deadline=$((SECONDS + $2))
  until eval "$1"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

# --- file lists: exactly the expected files, and the client's skin is the source tree's ---
files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sort; }
skin_files() { (cd skin && find . -type f ! -name README.md | sed 's|^\./|./usr/share/vovuzozo/skin/|' | sort); }
diff -u <(sort packaging/vovuzozo.files; skin_files) <(files_of "$CLIENT_DEB") || fail "vovuzozo's file list differs"
diff -u <(sort packaging/freightd.files) <(files_of "$SERVER_DEB") || fail "freightd's file list differs"
dpkg-deb -f "$CLIENT_DEB" Depends | grep -q 'fonts-wqy-microhei' || fail "vovuzozo does not depend on a CJK font"
dpkg-deb -f "$CLIENT_DEB" Depends | grep -q 'libqt6widgets6' || fail "vovuzozo's library dependencies are missing"
dpkg-deb -f "$SERVER_DEB" Depends | grep -q 'libsqlite3' || fail "freightd's library dependencies are missing"
dpkg-deb -f "$CLIENT_DEB" Depends | grep -q 'libqt6webenginewidgets6' ||
  fail "vovuzozo does not depend on the web engine its plugin needs"

# --- lintian: no errors ---
lintian --fail-on error --tag-display-limit 0 "$CLIENT_DEB" "$SERVER_DEB" > "$BUILD/packages/lintian.txt" 2>&1 ||
  { cat "$BUILD/packages/lintian.txt"; fail "lintian found errors"; }

# --- the unpacked programs ---
WORK=$(mktemp -d)
ROOT="$WORK/root"
SERVER_PID=""
CLIENT_PID=""
cleanup() {
  [ -n "$CLIENT_PID" ] && kill -KILL "$CLIENT_PID" 2>/dev/null
  [ -n "$SERVER_PID" ] && kill -TERM "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
dpkg -x "$CLIENT_DEB" "$ROOT"
dpkg -x "$SERVER_DEB" "$ROOT"

# The web engine is the plugin's alone: the client does not link it and maps it only with the first
# web page; the plugin's libraries are all found.
PLUGIN="$ROOT/usr/lib/vovuzozo/libvovuzozo_web_engine.so"
CLIENT_NEEDS=$(readelf -d "$ROOT/usr/bin/vovuzozo")
PLUGIN_NEEDS=$(readelf -d "$PLUGIN")
PLUGIN_FOUND=$(ldd "$PLUGIN")
! grep -q 'NEEDED.*WebEngine' <<< "$CLIENT_NEEDS" || fail "the client links the web engine"
grep -q 'NEEDED.*libQt6WebEngineWidgets' <<< "$PLUGIN_NEEDS" || fail "the plugin does not link the web engine"
! grep -q 'not found' <<< "$PLUGIN_FOUND" || { echo "$PLUGIN_FOUND"; fail "the plugin's libraries are not all found"; }

# The service's system user as systemd-sysusers makes it, in a root of its own.
mkdir -p "$WORK/sysroot/etc"
systemd-sysusers --root="$WORK/sysroot" "$ROOT/usr/lib/sysusers.d/freightd.conf" > /dev/null 2>&1 ||
  fail "systemd-sysusers refused freightd.conf"
grep -q '^freightd:x:[0-9]*:[0-9]*:[^:]*:/var/lib/freightd:/usr/sbin/nologin$' "$WORK/sysroot/etc/passwd" ||
  fail "freightd.conf does not make a system user freightd at /var/lib/freightd"
grep -q '^User=freightd$' "$ROOT/lib/systemd/system/freightd.service" || fail "freightd.service runs as another user"

# The options, in the form of common programs: answers on stdout with 0, usage errors with 2.
expect_status() {
  local want=$1
  shift
  local got=0
  "$@" > "$WORK/out.txt" 2> "$WORK/err.txt" || got=$?
  [ "$got" = "$want" ] || { cat "$WORK/out.txt" "$WORK/err.txt"; fail "$* ended with $got, not $want"; }
}
expect_status 0 "$ROOT/usr/bin/vovuzozo" --version
grep -qx "vovuzozo $VERSION" "$WORK/out.txt" || fail "vovuzozo --version printed $(cat "$WORK/out.txt")"
expect_status 0 "$ROOT/usr/bin/vovuzozo" --help
grep -q -- '--version' "$WORK/out.txt" || fail "vovuzozo --help does not list --version"
expect_status 2 "$ROOT/usr/bin/vovuzozo" --no-such-option
grep -q -- '--no-such-option' "$WORK/err.txt" || fail "vovuzozo does not name the unknown option"
expect_status 0 "$ROOT/usr/sbin/freightd" --version
grep -qx "freightd $VERSION" "$WORK/out.txt" || fail "freightd --version printed $(cat "$WORK/out.txt")"
expect_status 0 "$ROOT/usr/sbin/freightd" --help
expect_status 2 "$ROOT/usr/sbin/freightd" --no-such-option
expect_status 0 "$ROOT/usr/bin/freightctl" --help
grep -q 'login' "$WORK/out.txt" || fail "freightctl --help does not list its commands"
expect_status 2 "$ROOT/usr/bin/freightctl" no-such-command

# freightd on loopback with free ports, then a login of the demo account through freightctl.
"$ROOT/usr/sbin/freightd" --data "$WORK/service" --listen 127.0.0.1 --port 0 --echo-port 0 --http-port 0 \
  > "$WORK/freightd.log" 2>&1 &
SERVER_PID=$!
wait_for "grep -q '^listening' '$WORK/freightd.log'" 30 || { cat "$WORK/freightd.log"; fail "freightd did not start"; }
read -r TCP UDP HTTP < <(sed -n 's/^listening tcp=\([0-9]*\) udp=\([0-9]*\) http=\([0-9]*\).*/\1 \2 \3/p' "$WORK/freightd.log")
"$ROOT/usr/bin/freightctl" login --port "$TCP" --account demo --password demo > "$WORK/login.txt" ||
  { cat "$WORK/login.txt"; fail "freightd did not accept the demo account's login"; }
grep -qx 'login result 0' "$WORK/login.txt" || fail "unexpected login answer: $(cat "$WORK/login.txt")"

# The client offscreen in a fresh home, pointed at that service. A file added to the unpacked skin
# shows that the data folder's skin came from the package, not from the source tree.
echo "from the package" > "$ROOT/usr/share/vovuzozo/skin/package-check.txt"
mkdir -p "$WORK/home" "$WORK/run"
chmod 700 "$WORK/run"
source scripts/local-deployment.sh
write_local_deployment "$WORK/deployment.ini" "$TCP" "$UDP" "$HTTP"
env -u VOVUZOZO_SKIN_DIR -u VOVUZOZO_NONINTERACTIVE HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" \
  XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=offscreen \
  VOVUZOZO_DEPLOYMENT="$WORK/deployment.ini" VOVUZOZO_SCREENSHOT_DIR="$WORK/shots" \
  "$ROOT/usr/bin/vovuzozo" > "$WORK/client.log" 2>&1 &
CLIENT_PID=$!
wait_for "[ -s '$WORK/shots/LoginDialog.png' ] || ! kill -0 $CLIENT_PID 2>/dev/null" 60
[ -s "$WORK/shots/LoginDialog.png" ] || { cat "$WORK/client.log"; fail "the client did not show its login window"; }
# (The data folder's skin folder is found without regard to case.)
[ -n "$(find "$WORK/data/VOVuzozo" -ipath '*/skin/package-check.txt')" ] ||
  fail "the client did not install the package's skin"
kill -KILL "$CLIENT_PID"
wait "$CLIENT_PID" 2>/dev/null || true
CLIENT_PID=""

echo "check-packages: $(basename "$CLIENT_DEB") and $(basename "$SERVER_DEB") pass"
