#!/usr/bin/env bash
# Sets up, builds, installs the program into its program folder and starts it on its
# embedded default: its own local PostgreSQL instance, created on the first start.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"

bash "$here/setup.sh"

build="${STELVARODNIK_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The second pass compiles what includes a form whose header the first pass rewrote.
if ! cmake --build "$build" -j"$(nproc)" --target stelvarodnik taxpost pullvane kvserverbackup \
    || ! cmake --build "$build" -j"$(nproc)" --target stelvarodnik taxpost pullvane kvserverbackup; then
    echo "The build failed; its errors are above." >&2
    exit 1
fi
program="$build/program"
cmake --install "$build" --prefix "$program" >/dev/null

# The installation's machine-wide settings: the program folder.
"$program/stelvarodnik" --telepites "$program"

exec "$program/stelvarodnik" "$@"
