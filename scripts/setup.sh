#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Safe to run again: packages already present are left alone. Without root it installs
# through sudo; without sudo it says what to run as root and fails, but only when
# something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools qt6-5compat-dev libqt6sql6-psql libqt6svg6 qt6-qpa-plugins
    qt6-translations-l10n
    postgresql postgresql-contrib
    libcurl4-openssl-dev libssl-dev openssl ca-certificates zlib1g-dev libpugixml-dev
    libxlsxwriter-dev libfreexl-dev libcups2-dev python3-xlwt
    fonts-urw-base35 fonts-liberation2 fonts-crosextra-carlito fonts-ebgaramond
    poppler-utils libxml2-utils
    xvfb xauth adwaita-icon-theme fonts-dejavu-core
    python3
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

install=(apt-get install -y --no-install-recommends "${missing[@]}")

tell_root_command() {
    echo "Missing packages: ${missing[*]}" >&2
    echo "$1 Run this as root, then start this command again:" >&2
    echo >&2
    echo "    apt-get update && ${install[*]}" >&2
    exit 1
}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        tell_root_command "Installing them needs root, and sudo is not available."
    fi
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
if ! "${sudo_cmd[@]}" apt-get update -qq \
    || ! "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    if [ ${#sudo_cmd[@]} -eq 0 ]; then
        exit 1 # root: apt-get has said why
    fi
    tell_root_command "Installing them through sudo did not succeed."
fi
