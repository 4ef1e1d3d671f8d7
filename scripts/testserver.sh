#!/usr/bin/env bash
# The throwaway PostgreSQL server of the tests: "start DIR" creates a cluster in DIR and
# starts it on a Unix socket inside DIR; "stop DIR" stops it. PostgreSQL refuses to run
# as root, so as root the cluster belongs to the unprivileged postgres account.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/pgbin.sh"

cmd="$1"
dir="$(realpath -m "$2")"
# The server account may not read the caller's folder.
cd /
user_pw="kvteszt-jelszo"

as_server() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- env PATH="$PATH" "$@"
    else
        "$@"
    fi
}

case "$cmd" in
start)
    mkdir -p "$dir"
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    printf '%s\n' "$user_pw" > "$dir/pw.tmp"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pw.tmp"
    as_server initdb -D "$dir/data" -U kvteszt --pwfile="$dir/pw.tmp" \
        --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
    rm -f "$dir/pw.tmp"
    as_server pg_ctl -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-k $dir -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
        start >/dev/null
    ;;
stop)
    as_server pg_ctl -D "$dir/data" -m fast -w stop >/dev/null || true
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
