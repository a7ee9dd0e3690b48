#!/usr/bin/env bash
# Checks the package command: two runs, a second apart, give the same zip bytes; the zip
# holds exactly the programs each build lists, the guide and SHA256SUMS; the sums hold;
# and each program is byte for byte the one the tests ran (build/<preset>).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash scripts/package.sh "$work/first" >/dev/null
sleep 1
bash scripts/package.sh "$work/second" >/dev/null
zip=$(cd "$work/first" && ls ferrox-*.zip)
status=0
fail() { echo "package: $*"; status=1; }

cmp -s "$work/first/$zip" "$work/second/$zip" || fail "two runs gave different zip files"

expected=()
declare -A tested
for pair in win32:x86 win64:x64; do
  preset=${pair%%:*} folder=${pair##*:}
  while read -r _ file; do
    expected+=("$folder/$(basename "$file")")
    tested["$folder/$(basename "$file")"]=$file
  done < "build/$preset/shipped_programs.txt"
done
expected+=(guide.txt SHA256SUMS)
actual=$(unzip -Z1 "$work/first/$zip")
[ "$actual" = "$(printf '%s\n' "${expected[@]}")" ] || fail "entries are"$'\n'"$actual"$'\n'"instead of ${expected[*]}"

mkdir "$work/unpacked"
unzip -q "$work/first/$zip" -d "$work/unpacked"
(cd "$work/unpacked" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
(cd "$work/first" && sha256sum --quiet -c "$zip.sha256") || fail "$zip.sha256 does not match the zip"
for entry in "${!tested[@]}"; do
  cmp -s "$work/unpacked/$entry" "${tested[$entry]}" || fail "$entry is not the tested ${tested[$entry]}"
done
grep -q 'User guide' "$work/unpacked/guide.txt" || fail "guide.txt lacks the user guide"
[ "$status" -eq 0 ] && echo "package: $zip reproducible, complete, sums verified, programs identical to the tested builds"
exit "$status"
