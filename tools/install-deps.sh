#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing both programs need.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang clang-format pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libxkbcommon-dev
  libsqlite3-dev sqlite3 libusb-1.0-0-dev libftdi1-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick xdg-utils unzip
  time acl e2fsprogs mount
)
run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# A Debian installed with a root password has no sudo: say how to go on instead of failing on it.
if [ "$(id -u)" -ne 0 ] && ! command -v sudo > /dev/null; then
  echo "$0: installing the missing packages needs root, and sudo is not installed;" \
    "run it as root: su -c $0" >&2
  exit 1
fi
run apt-get update -qq
run apt-get install -y -qq --no-install-recommends "${missing[@]}"
