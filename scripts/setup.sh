#!/usr/bin/env bash
# Installs every Debian package the project needs. Quiet and quick when all is there;
# runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libqt6sql6-sqlite qt6-charts-dev qt6-webengine-dev
  libsqlite3-dev sqlite3 libsecret-1-0 zlib1g-dev libpcre2-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb fonts-wqy-microhei
  # the tests that run the programs under Xvfb with a window manager, as on a desktop
  openbox x11-utils
  qtkeychain-qt6-dev
  libssl-dev
  poppler-utils
  libquazip1-qt6-dev qt6-multimedia-dev
  libxlsxwriter-dev
  libgumbo-dev
  # the trust rule reads ACLs; the tests set them
  libacl1-dev
  # a closed popup hands on the input X still sends to its window
  libxcb1-dev
  qt6-translations-l10n locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The program runs under zh_CN.UTF-8 (scripts/run.sh); without the locale the shell warns on every start.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  if [ -f /etc/locale.gen ] && ! grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'zh_CN.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
