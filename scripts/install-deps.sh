#!/usr/bin/env bash
# Installs, without questions and only when missing, every Debian package that the build, the tests,
# the interop tests and the benchmarks need. Quick when everything is present.
# FUZZ=1 also installs clang and its libFuzzer runtime.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqcustomplot-dev
  libzip-dev libisal-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-dev libxml2-utils
  libxlsxwriter-dev zlib1g-dev libdeflate-dev
  libreoffice-calc-nogui gnumeric gdal-bin
  xvfb xauth
)
if [ "${FUZZ:-0}" = 1 ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
