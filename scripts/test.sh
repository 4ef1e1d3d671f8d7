#!/usr/bin/env bash
# Sets up, builds and runs every test against a throwaway PostgreSQL server.
# Returns CTest's result.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"

bash "$here/setup.sh"

# A file that does not match .clang-format fails the run before anything is built.
bash "$here/formatcheck.sh"

build="${STELVARODNIK_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
jobs="${STELVARODNIK_JOBS:-$(nproc)}"
cmake --build "$build" -j"$jobs"
# A changed form's header is written by the same pass that has already decided what to
# compile, so the sources including it are only rebuilt by a second pass.
cmake --build "$build" -j"$jobs"

server="$(mktemp -d /tmp/stelvarodnik-pg.XXXXXX)"
chmod 755 "$server"
cleanup() {
    bash "$here/testserver.sh" stop "$server/KALVORINTA" || true
    rm -rf "$server"
}
trap cleanup EXIT
# The folder is named like the program's default instance, so that start-up tests can
# reach it as the local instance of a data folder ("Adatmappa") pointing at $server.
bash "$here/testserver.sh" start "$server/KALVORINTA"

export STELVARODNIK_TEST_PGHOST="$server/KALVORINTA"
export STELVARODNIK_TEST_PGUSER=kvteszt
export STELVARODNIK_TEST_PGPASSWORD=kvteszt-jelszo
export STELVARODNIK_TEST_TMP="$server"

set +e
(cd "$build" && ctest --output-on-failure -j"$jobs" "$@")
rc=$?
set -e
exit $rc
