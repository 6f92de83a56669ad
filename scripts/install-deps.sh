#!/usr/bin/env bash
# Installs every system package the project builds, tests and runs with (Debian, apt only).
# Idempotent: packages already present are skipped; apt-get update runs once per call when needed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-webengine-dev qt6-multimedia-dev
  libsqlite3-dev sqlite3 nettle-dev libjsoncpp-dev libcurl4-openssl-dev
  libcpp-httplib-dev libasio-dev libpq-dev postgresql libsodium-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nats-server libnats-dev
  clang libclang-rt-14-dev clang-format
  fonts-wqy-microhei xvfb xauth
  lintian systemd
  at-spi2-core python3-pyatspi dbus-daemon openbox x11-utils
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
