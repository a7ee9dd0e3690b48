#!/usr/bin/env bash
# Builds every preset and runs every test: the portable code natively and under
# ASan/UBSan, each fuzz target briefly (FERROX_FUZZ_SECONDS each, 20 by default; each
# target counts as one test), and the Windows-side tests (in-process window tests and
# end-to-end tests of ferrox.exe) under wine64 on an Xvfb display of their own with a
# fresh Wine prefix.
# The 32-bit release build is compiled and warning-checked only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

jobs=$(nproc)
for preset in native native-asan win64 win32; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" 2>&1 | grep -vE '^\[ *[0-9]+%\]|^-- ' || true
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "build of $preset failed"; exit 1; }
done

passed=0
failed=0
run_ctest() {
  local dir=$1 log
  log=$(mktemp)
  set +e
  ctest --test-dir "$dir" --output-on-failure "${@:2}" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  set -e
  local total bad
  total=$(sed -nE 's/.*tests failed out of ([0-9]+).*/\1/p' "$log" | tail -1)
  bad=$(sed -nE 's/.* ([0-9]+) tests failed out of.*/\1/p' "$log" | tail -1)
  rm -f "$log"
  passed=$((passed + ${total:-0} - ${bad:-0}))
  failed=$((failed + ${bad:-0}))
  if [ "$status" -ne 0 ] && [ -z "$bad" -o "${bad:-0}" -eq 0 ]; then failed=$((failed + 1)); fi
}

echo "== native tests"
run_ctest build/native -j"$jobs"
echo "== sanitizer tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build/native-asan -j"$jobs"

echo "== fuzz targets"
if command -v clang++ >/dev/null; then
  log=$(mktemp)
  set +e
  bash scripts/fuzz.sh "${FERROX_FUZZ_SECONDS:-20}" 2>&1 | tee "$log"
  set -e
  fuzz_passed=$(sed -nE 's/^fuzz: ([0-9]+) passed, ([0-9]+) failed$/\1/p' "$log" | tail -1)
  fuzz_failed=$(sed -nE 's/^fuzz: ([0-9]+) passed, ([0-9]+) failed$/\2/p' "$log" | tail -1)
  rm -f "$log"
  passed=$((passed + ${fuzz_passed:-0}))
  failed=$((failed + ${fuzz_failed:-1}))
else
  echo "clang++ is missing: the fuzz targets were not run"
fi

echo "== Windows tests under wine64"
# shellcheck source=wine-env.sh
. scripts/wine-env.sh
ferrox_wine_env "$root/build/win64/wineprefix" fresh
trap ferrox_wine_cleanup EXIT
echo "display $DISPLAY, prefix $WINEPREFIX"
run_ctest build/win64

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
