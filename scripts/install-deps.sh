#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.
# Idempotent, non-interactive; run as root (or through sudo).
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  exec sudo -E bash "$0" "$@"
fi

export DEBIAN_FRONTEND=noninteractive

packages=(
  # build
  build-essential cmake ninja-build clang libclang-rt-14-dev lld
  qt6-base-dev zlib1g-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri
  libpugixml-dev libsqlite3-dev liblapacke-dev libopenblas-dev libgtest-dev libgmock-dev
  libbenchmark-dev libmetis-dev
  # tests
  xvfb xauth xdotool x11-xkb-utils locales libxml2-utils libreoffice-writer-nogui
  libreoffice-calc-nogui
  python3-ezdxf python3-matplotlib
  # tests: view pictures read back (PDF pages and pictures, BMP files)
  poppler-utils python3-pil
  # programs: metric-compatible stand-ins for the fonts the pictures name ("Arial")
  fonts-liberation
  # programs: Qt's own dialogs and buttons in German
  qt6-translations-l10n
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The suite runs once under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi
