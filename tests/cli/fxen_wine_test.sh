#!/usr/bin/env bash
# fxen.exe under wine64: wide (Cyrillic) paths, passwords from the environment, a file and
# standard input, the golden files decrypted and encrypted again to the same bytes, and
# the exit statuses. Runs in the Wine environment the Windows tests run in.
set -euo pipefail
fxen=$(realpath "$1")
golden=$(realpath "$2")
export LANG=C.UTF-8  # Wine turns the environment and the paths into UTF-16 by the locale
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}
run() { (cd "$work/Папка" && wine64 "$fxen" "$@" 2>"$work/err"); }

mkdir "$work/Папка"
while IFS=$'\t' read -r encrypted password; do
  plain=${encrypted%.fxen}
  cp "$golden/$encrypted" "$work/Папка/$encrypted"
  printf '%s\n' "$password" >"$work/pw"
  status=0
  run decrypt --pass-file 'Z:'"$work/pw" "$encrypted" || status=$?
  check "$encrypted: decrypt status" 0 "$status"
  cmp -s "$work/Папка/$plain" "$golden/$plain" || check "$encrypted: decrypted bytes" same differ
  status=0
  PW=$password run encrypt --pass-env PW "$plain" || status=$?
  check "$plain: encrypt status" 0 "$status"
  cmp -s "$work/Папка/$encrypted" "$golden/$encrypted" || check "$plain: encrypted bytes" same differ
  rm -f "$work/Папка/$encrypted"
done <"$golden/passwords.tsv"

# A Cyrillic name, the password from standard input with a CR LF line end.
head -c 1000 /dev/urandom >"$work/Папка/отчёт.bin"
cp "$work/Папка/отчёт.bin" "$work/reference"
status=0
printf 'пароль 🔑\r\n' | run encrypt -v --pass-file - "отчёт.bin" || status=$?
check "stdin encrypt status" 0 "$status"
check "verbose line" "fxen: отчёт.bin -> отчёт.bin.fxen" "$(tr -d '\r' <"$work/err")"
status=0
P='пароль 🔑' run decrypt --pass-env P "Z:$work/Папка/отчёт.bin.fxen" || status=$?
check "env decrypt of a full path" 0 "$status"
cmp -s "$work/Папка/отчёт.bin" "$work/reference" || check "round trip bytes" same differ

status=0
mkdir "$work/Папка/подпапка"
P=x run encrypt --pass-env P "подпапка" || status=$?
check "a folder" 1 "$status"
grep -q 'is a folder' "$work/err" || check "folder message" "is a folder" "$(cat "$work/err")"
# Another file bears the plain name: the duplicate name goes into the file's own folder,
# also when the path is written with forward slashes.
mkdir "$work/Папка/вложенная"
head -c 100 /dev/urandom >"$work/Папка/вложенная/b.bin.fxen"
head -c 50 /dev/urandom >"$work/Папка/вложенная/b.bin"
status=0
P=x run decrypt --pass-env P "вложенная/b.bin.fxen" || status=$?
check "decrypt beside another file" 0 "$status"
test -f "$work/Папка/вложенная/DECRYPT_b.bin" || check "duplicate name in the file's folder" present missing

status=0
run encrypt --pass-env NOT_SET "отчёт.bin" || status=$?
check "unset variable" 2 "$status"
status=0
run encrypt --pass-fd 0 "отчёт.bin" || status=$?
check "no descriptors on Windows" 2 "$status"

[ "$failures" -eq 0 ] && echo "fxen.exe under Wine: ok"
exit "$failures"
