#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the program, its man page with an EXIT STATUS
# section, and its Russian catalog found from where it was installed.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/fxen"
page="$prefix/share/man/man1/fxen.1"
test -f "$page"
rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
grep -q '^EXIT STATUS' <<<"$rendered"
grep -q '130' <<<"$rendered"
"$prefix/bin/fxen" --version | grep -q '^fxen [0-9]'
set +e
message=$(cd "$prefix" && LANG=C.UTF-8 LANGUAGE=ru "$prefix/bin/fxen" encrypt --pass-env X share 2>&1)
status=$?
set -e
test "$status" -eq 1
grep -q 'share: это папка' <<<"$message"
echo "install layout ok"
