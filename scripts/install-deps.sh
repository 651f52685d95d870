#!/usr/bin/env bash
# The one place that knows the system packages. Installs only what is missing,
# so running it again is quick and changes nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  freeglut3-dev libgl1-mesa-dev libegl-dev libx11-dev
  libfreetype-dev libpng-dev zlib1g-dev
  libopenal-dev libmpg123-dev libmp3lame-dev libcairo2-dev
  fonts-texgyre
  xvfb xdotool x11-utils imagemagick sox lame
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# One call for everything: a second call could upgrade Mesa underneath the first.
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
