#!/usr/bin/env bash
# Builds the release programs (ferrox.exe and whatever else build/<preset>/
# shipped_programs.txt lists) of both presets (win32: i686, win64: x86_64) twice, from
# copies of this source tree in two unrelated temporary folders, one after the other and
# without the compiler cache, and checks that both copies give the same bytes, and the
# same bytes as this tree's own (tested) build/<preset> where that exists.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
presets=(win32 win64)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
export CCACHE_DISABLE=1

# Copies the working tree (what git tracks plus new files it does not ignore) to $1 and
# builds the release programs of every preset there.
build_copy() {
  local src=$1 preset targets
  mkdir -p "$src"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} find {} -maxdepth 0 -type f -print0 | tar --null -T - -cf -) | tar -xf - -C "$src"
  for preset in "${presets[@]}"; do
    (cd "$src" && cmake --preset "$preset" -DFERROX_BUILD_TESTS=OFF >/dev/null)
    mapfile -t targets < <(cut -d' ' -f1 "$src/build/$preset/shipped_programs.txt")
    (cd "$src" && cmake --build --preset "$preset" --target "${targets[@]}" -j2 >/dev/null)
  done
}

first=$work/a/src
second=$work/another-folder/deeper/ferrox-source
build_copy "$first"
build_copy "$second"

status=0
for preset in "${presets[@]}"; do
  while read -r _ path; do
    exe=${path#"$first/"}
    sha256sum "$first/$exe" "$second/$exe" | sed "s|$work/||"
    if cmp -s "$first/$exe" "$second/$exe"; then
      echo "reproducible: both builds of $exe are byte-identical"
    else
      echo "NOT reproducible: the two builds of $exe differ"
      status=1
    fi
    if [ -f "$root/$exe" ]; then
      if cmp -s "$first/$exe" "$root/$exe"; then
        echo "reproducible: the tested $exe has the same bytes"
      else
        echo "NOT reproducible: the tested $exe differs from the clean builds"
        status=1
      fi
    fi
  done < "$first/build/$preset/shipped_programs.txt"
done
exit "$status"
