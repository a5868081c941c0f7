#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those still missing.
# Runs as root or through sudo; does nothing when everything is present.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git
  # Qt 6
  qt6-base-dev qt6-base-private-dev qt6-declarative-dev qt6-charts-dev qt6-serialport-dev
  qt6-quick3d-dev qt6-quick3d-dev-tools qt6-quick3d-assetimporters-plugin qt6-shadertools-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel qml6-module-qtquick-shapes qml6-module-quick3d
  qml6-module-quick3d-helpers qml6-module-qtcharts qml6-module-qttest
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  libqt6svg6
  libgl1-mesa-dev libgl1-mesa-dri libxkbcommon-dev
  # plots, spreadsheets, benchmarks, tests
  libqcustomplot-dev libqcustomplot2.1-qt6 libxlsxwriter-dev libzip-dev
  # password keys of the account table
  libssl-dev
  libspdlog-dev libbenchmark-dev libgtest-dev python3-openpyxl
  # fuzzing: libFuzzer comes with clang's runtime
  clang libclang-rt-14-dev
  # headless display, fonts (Chinese texts, the preset and bin emoji), serial test helpers
  xvfb xauth fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core socat
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
