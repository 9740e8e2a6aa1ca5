#!/bin/sh
# Installs the Debian packages that building, running and testing need (as root).
set -e
PACKAGES="g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6test6 libgl-dev
libssl-dev zlib1g-dev libsqlite3-dev libxml2-dev libxml2-utils tar xz-utils fonts-liberation2 libbenchmark-dev sqlite3 alsa-utils
openssl poppler-utils qt6-translations-l10n"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y $missing
fi
