#!/usr/bin/env bash
# Fails, naming the files and the command that fixes them, when a C++ file under src/,
# tests/ or benchmarks/ is not formatted as .clang-format says (Debian's clang-format 14;
# other versions format some constructs differently).
# Usage: formatcheck.sh [source tree]   (default: this repository)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="${1:-$(dirname "$here")}"

if ! command -v clang-format >/dev/null 2>&1; then
    echo "clang-format is not installed; run: bash scripts/setup.sh" >&2
    exit 1
fi

cd "$top"
folders=()
for d in src tests benchmarks; do
    [ -d "$d" ] && folders+=("$d")
done
[ ${#folders[@]} -eq 0 ] && exit 0

# In parallel, sixteen files to a shell.
mapfile -t bad < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 \
    | xargs -0 -r -n 16 -P "$(nproc)" sh -c \
        'for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || printf "%s\n" "$f"; done' sh \
    | sort)

if [ ${#bad[@]} -eq 0 ]; then
    exit 0
fi
{
    echo "These files are not formatted as .clang-format says:"
    printf '    %s\n' "${bad[@]}"
    echo
    echo "Format them with (from $top):"
    echo
    echo "    clang-format -i ${bad[*]}"
} >&2
exit 1
