#!/usr/bin/env bash
# Installs the Debian packages Tarnwell builds and tests with. Idempotent: packages that are
# already installed are skipped, and nothing is printed when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev
  libjpeg62-turbo-dev libturbojpeg0-dev
  libpng-dev zlib1g-dev libdeflate-dev
  libhwy-dev
  libtiff-dev
  libgif-dev
  libopenjp2-7-dev
  libexiv2-dev
  libheif-dev libwebp-dev libavif-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev python3
  xvfb xauth openbox xdotool
  desktop-file-utils appstream parallel rsync
)

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install-deps: this script needs a Debian or Ubuntu system with apt-get." >&2
  echo "install-deps: install these packages (or their equivalents) by hand: ${packages[*]}" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: not root and sudo is missing; install as root: ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
