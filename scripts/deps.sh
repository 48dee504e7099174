#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing, and says which.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  nlohmann-json3-dev libglm-dev libbullet-dev librecast-dev
  libsqlite3-dev libcurl4-openssl-dev libspdlog-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "deps: need root or sudo to install packages" >&2; exit 1; }
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
