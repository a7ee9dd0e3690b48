#!/usr/bin/env bash
# Builds the release programs of both presets and packs them for users:
#   bash scripts/package.sh [OUTPUT_DIR]        (default build/package)
# gives OUTPUT_DIR/ferrox-VERSION.zip holding
#   x86/ferrox.exe   32-bit Windows (preset win32), the release as it has always been
#   x64/ferrox.exe   64-bit Windows (preset win64)
#   (and beside each, every further program the build lists in shipped_programs.txt)
#   guide.txt        the user guide from README.md as plain text (UTF-8 with a byte-order
#                    mark and CRLF lines, which every Notepad reads)
#   SHA256SUMS       the SHA-256 of every file above, as `sha256sum -c` reads it
# and OUTPUT_DIR/ferrox-VERSION.zip.sha256. The zip itself is reproducible: every entry
# carries the same time (SOURCE_DATE_EPOCH, by default the time of the last commit), the
# same mode and no extra fields, in a fixed order.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$(realpath -m "${1:-build/package}")

version=$(sed -nE 's/^project\(Ferrox VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}
# A zip stores times from 1980 on only.
((epoch >= 315532800)) || epoch=315532800

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
entries=()
for pair in win32:x86 win64:x64; do
  preset=${pair%%:*} folder=${pair##*:}
  cmake --preset "$preset" >/dev/null
  mapfile -t programs < "build/$preset/shipped_programs.txt"
  targets=()
  for line in "${programs[@]}"; do targets+=("${line%% *}"); done
  set +e
  cmake --build --preset "$preset" --target "${targets[@]}" -j2 | grep -vE '^\[ *[0-9]+%\]'
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || { echo "package: the build of $preset failed"; exit 1; }
  mkdir -p "$stage/$folder"
  for line in "${programs[@]}"; do
    file=${line#* }
    cp "$file" "$stage/$folder/"
    entries+=("$folder/$(basename "$file")")
  done
done

# The user guide: the opening description and the "User guide" section of README.md,
# without Markdown marks and the picture.
{
  printf '\xEF\xBB\xBF'
  awk '
  /^## / { inGuide = ($0 == "## User guide") }
  /^## / && !seenHeading { seenHeading = 1 }
  !seenHeading && !/^!\[/ || inGuide { print }
' README.md | sed -E 's/\*\*//g; s/`//g; s/^#+ //; s/$/\r/'
} > "$stage/guide.txt"
entries+=(guide.txt)

(cd "$stage" && sha256sum "${entries[@]}" > SHA256SUMS)
entries+=(SHA256SUMS)

zipname=ferrox-$version.zip
mkdir -p "$out"
rm -f "$out/$zipname"
(
  cd "$stage"
  chmod 755 x86 x64
  chmod 644 "${entries[@]}"
  touch -h -d "@$epoch" x86 x64 "${entries[@]}"
  TZ=UTC zip -X -D -q -9 "$out/$zipname" "${entries[@]}"
)
(cd "$out" && sha256sum "$zipname" > "$zipname.sha256")
echo "package: $out/$zipname"
sed 's/^/  /' "$stage/SHA256SUMS"
echo "  $(cat "$out/$zipname.sha256")"
