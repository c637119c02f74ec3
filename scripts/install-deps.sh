#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Idempotent: only missing packages are fetched.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  qt6-base-dev qt6-base-dev-tools qt6-httpserver-dev qt6-websockets-dev libgl-dev
  libsqlite3-dev libpq-dev postgresql
  # A transaction pooler the tests put in front of PostgreSQL.
  pgbouncer
  libxlsxwriter-dev libzip-dev libcurl4-openssl-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-aiosmtpd python3-openpyxl openssl libxml2-utils poppler-utils
  # Liberation Sans stands in for Arial with the same metrics: the reports are laid out for them.
  fonts-dejavu-core fonts-liberation2 xauth xvfb
  # Qt's own Spanish texts: standard buttons and dialogs.
  qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
