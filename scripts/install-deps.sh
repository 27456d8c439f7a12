#!/usr/bin/env bash
# Installs what Hourvane needs to build, run and test on Debian 12 (as root, or with sudo).
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev qt6-qpa-plugins
  libqt6gui6 # its offscreen platform plugin runs the icon reader without a display
  libxcb1-dev libxcb-res0-dev
  libgtest-dev googletest libbenchmark-dev libsqlite3-dev
  curl # the download benchmark's baseline
  xdg-utils qt6-translations-l10n pkexec libqt6svg6
  xvfb xauth jwm xdotool x11-utils dbus dbus-x11
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null; then
      echo "install-deps.sh: missing packages: ${missing[*]}" >&2
      echo "install-deps.sh: there is no sudo here: run this script as root to install them" >&2
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  echo "install-deps.sh: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
