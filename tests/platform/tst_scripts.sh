#!/usr/bin/env bash
# The set-up, start and format-check scripts, run as a newcomer runs them, with stand-ins
# for the package database, sudo, apt-get and cmake on PATH.
# Usage: tst_scripts.sh <source tree>
set -uo pipefail
top="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A folder of stand-ins: "dpkg-query" says a package is installed unless it is named in
# $MISSING; "id -u" prints $FAKE_UID; apt-get and sudo log their calls to $work/calls.
make_bin() {
    local bin="$1"
    mkdir -p "$bin"
    cat >"$bin/dpkg-query" <<'EOS'
#!/bin/bash
p="${!#}"
for m in $MISSING; do [ "$m" = "$p" ] && { echo "unknown ok not-installed"; exit 0; }; done
echo "install ok installed"
EOS
    cat >"$bin/id" <<'EOS'
#!/bin/bash
echo "$FAKE_UID"
EOS
    cat >"$bin/apt-get" <<'EOS'
#!/bin/bash
echo "apt-get $*" >>"$CALLS"
exit "${APT_RC:-0}"
EOS
    chmod +x "$bin"/*
    for tool in grep cat env dirname nproc sort; do
        ln -sf "$(command -v "$tool")" "$bin/$tool"
    done
}

setup_run() { # <expected rc: 0 or nonzero> <name> ; runs setup.sh with PATH=$bin only
    local out rc
    : >"$work/calls"
    out="$(env -i PATH="$bin" MISSING="$MISSING" FAKE_UID="$FAKE_UID" CALLS="$work/calls" APT_RC="${APT_RC:-0}" \
        /bin/bash "$top/scripts/setup.sh" 2>&1)"
    rc=$?
    if [ "$1" = 0 ] && [ $rc -ne 0 ]; then fail "$2: exit $rc, expected 0: $out"; fi
    if [ "$1" != 0 ] && [ $rc -eq 0 ]; then fail "$2: exit 0, expected a failure: $out"; fi
    printf '%s' "$out"
}

bin="$work/bin"
make_bin "$bin"

# Not root, no sudo, nothing missing: nothing to do, success.
MISSING="" FAKE_UID=1000
out="$(setup_run 0 "nothing missing")"
[ -s "$work/calls" ] && fail "nothing missing: apt-get was called"

# Not root, no sudo, a package missing: the exact command to run as root, and a failure.
MISSING="clang-format libfreexl-dev" FAKE_UID=1000
out="$(setup_run 1 "missing without sudo")"
grep -qF "apt-get update && apt-get install -y --no-install-recommends clang-format libfreexl-dev" <<<"$out" \
    || fail "missing without sudo: no root command in: $out"
grep -q "as root" <<<"$out" || fail "missing without sudo: does not say to run it as root: $out"
[ -s "$work/calls" ] && fail "missing without sudo: apt-get was called"

# Not root, sudo there but refusing: the same advice.
cat >"$bin/sudo" <<'EOS'
#!/bin/bash
echo "sudo $*" >>"$CALLS"
exit 1
EOS
chmod +x "$bin/sudo"
out="$(setup_run 1 "sudo refuses")"
grep -qF "apt-get install -y --no-install-recommends clang-format libfreexl-dev" <<<"$out" \
    || fail "sudo refuses: no root command in: $out"
rm "$bin/sudo"

# Root: installs what is missing, and only that.
FAKE_UID=0
out="$(setup_run 0 "root")"
grep -q "^apt-get install .*clang-format libfreexl-dev$" "$work/calls" || fail "root: not installed: $(cat "$work/calls")"
APT_RC=100 out="$(setup_run 1 "root, apt-get fails")"

# run.sh shows the build's errors, and fails, when the build fails.
: >"$work/calls"
runbin="$work/runbin"
make_bin "$runbin"
cat >"$runbin/cmake" <<'EOS'
#!/bin/bash
echo "cmake $*" >>"$CALLS"
if [ "$1" = --build ]; then
    echo "ninja: build stopped: subcommand failed."
    echo "main.cpp:12:5: error: 'Valami' was not declared in this scope" >&2
    exit 1
fi
exit 0
EOS
chmod +x "$runbin/cmake"
out="$(env PATH="$runbin:$PATH" MISSING="" FAKE_UID=0 CALLS="$work/calls" STELVARODNIK_BUILD_DIR="$work/build" \
    bash "$top/scripts/run.sh" 2>&1)"
rc=$?
[ $rc -ne 0 ] || fail "run.sh: a failed build exited 0"
grep -qF "error: 'Valami' was not declared" <<<"$out" || fail "run.sh: the build's errors are hidden: $out"
[ "$(grep -c "^cmake --build" "$work/calls")" = 1 ] || fail "run.sh: built more than once: $(cat "$work/calls")"

# formatcheck.sh: a tree with one file out of format names it and the command that fixes it.
tree="$work/tree"
mkdir -p "$tree/src/a" "$tree/tests" "$tree/benchmarks"
cp "$top/.clang-format" "$tree/"
printf 'int f()\n{\n    return 1;\n}\n' >"$tree/src/a/good.cpp"
printf 'int g() { return 2; }\n' >"$tree/tests/bad.h"
printf 'int h()\n{\n    return 3;\n}\n' >"$tree/benchmarks/b.cpp"
printf 'not c++ {\n' >"$tree/src/a/notes.txt"
out="$(bash "$top/scripts/formatcheck.sh" "$tree" 2>&1)"
rc=$?
[ $rc -ne 0 ] || fail "formatcheck: an unformatted file passed"
grep -qF "    tests/bad.h" <<<"$out" || fail "formatcheck: the file is not named: $out"
grep -qF "clang-format -i tests/bad.h" <<<"$out" || fail "formatcheck: no fixing command: $out"
grep -q "good.cpp\|b.cpp\|notes.txt" <<<"$out" && fail "formatcheck: names a file that is fine: $out"
(cd "$tree" && clang-format -i tests/bad.h)
out="$(bash "$top/scripts/formatcheck.sh" "$tree" 2>&1)" || fail "formatcheck: a formatted tree failed: $out"

# test.sh: the check stops the run before the build.
printf 'int g() { return 2; }\n' >"$tree/tests/bad.h"
cp -r "$top/scripts" "$tree/scripts"
: >"$work/calls"
out="$(env PATH="$runbin:$PATH" MISSING="" FAKE_UID=0 CALLS="$work/calls" STELVARODNIK_BUILD_DIR="$work/build" \
    bash "$tree/scripts/test.sh" 2>&1)"
[ $? -ne 0 ] || fail "test.sh: an unformatted file passed"
grep -qF "clang-format -i tests/bad.h" <<<"$out" || fail "test.sh: the check's list is missing: $out"
grep -q "cmake" "$work/calls" && fail "test.sh: built despite the format check: $(cat "$work/calls")"

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
