#!/usr/bin/env bash
# Sets up, builds, installs the program into its program folder and starts it on its
# embedded default: its own local PostgreSQL instance, created on the first start.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"

bash "$here/setup.sh"

build="${STELVARODNIK_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target stelvarodnik taxpost pullvane 2>/dev/null \
    || cmake --build "$build" -j"$(nproc)"
program="$build/program"
cmake --install "$build" --prefix "$program" >/dev/null

# The machine-wide settings live in /etc; a user who may not write there keeps them in
# a file of their own.
if [ "$(id -u)" -ne 0 ] && [ -z "${STELVARODNIK_MACHINE_INI:-}" ] && ! [ -w /etc/KALVORINTA ]; then
    export STELVARODNIK_MACHINE_INI="${XDG_CONFIG_HOME:-$HOME/.config}/KALVORINTA/Stelvarodnik-gep.ini"
fi

# The installation's machine-wide settings: the program folder.
"$program/stelvarodnik" --telepites "$program"

exec "$program/stelvarodnik" "$@"
