#!/usr/bin/env bash
# Installs the Debian packages the project needs, when they are missing.
# Idempotent and quiet when everything is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libqscintilla2-qt6-dev libpq-dev libzip-dev qtkeychain-qt6-dev libsecret-1-0 libxlsxwriter-dev
  postgresql-15 postgresql-client-15
  fonts-ipafont-gothic
  breeze-icon-theme libqt6svg6
  python3 python3-openpyxl python3-xlsxwriter poppler-utils pgformatter
  xvfb xauth x11vnc openbox
  qt6-translations-l10n
  dbus-daemon gnome-keyring
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
