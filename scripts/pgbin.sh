# Sourced: puts the newest installed PostgreSQL server programs on PATH.
pg_bindir=""
for d in /usr/lib/postgresql/*/bin; do
    [ -x "$d/initdb" ] && pg_bindir="$d"
done
if [ -z "$pg_bindir" ]; then
    echo "PostgreSQL server programs not found (is the postgresql package installed?)" >&2
    exit 1
fi
export PATH="$pg_bindir:$PATH"
