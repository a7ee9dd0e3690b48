#!/usr/bin/env bash
# Builds every preset and runs every test: the portable code natively, under ASan/UBSan
# and as 32-bit programs (-m32); each fuzz target briefly (FERROX_FUZZ_SECONDS each, 20 by
# default; each target counts as one test); the Windows-side tests (in-process window tests and
# end-to-end tests of ferrox.exe) of both release builds, x86_64 and i686, under Wine on
# an Xvfb display of their own, each with a fresh Wine prefix; then that two clean builds
# of the release programs give the same bytes as the tested ones, and the package.
# Where the kernel runs no 32-bit programs, the 32-bit runs are skipped with a line that
# says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
# shellcheck source=kernel-32bit.sh
. scripts/kernel-32bit.sh
presets=(native native-asan win64 win32)
runs32=
if ferrox_kernel_runs_32bit; then
  runs32=1
  presets+=(native-m32)
fi

jobs=$(nproc)
for preset in "${presets[@]}"; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  set +e
  cmake --build --preset "$preset" -j"$jobs" 2>&1 | grep -vE '^\[ *[0-9]+%\]|^-- '
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || { echo "build of $preset failed"; exit 1; }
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

# A check run by a script: one test, passed when the script succeeds.
run_check() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

if [ -n "$runs32" ]; then
  echo "== 32-bit native tests (-m32)"
  run_ctest build/native-m32 -j"$jobs"
else
  ferrox_32bit_skip_line "i686 Linux unit tests"
fi

echo "== Windows tests under wine64 (x86_64 build)"
# shellcheck source=wine-env.sh
. scripts/wine-env.sh
ferrox_wine_env "$root/build/win64/wineprefix" fresh
trap ferrox_wine_cleanup EXIT
echo "display $DISPLAY, prefix $WINEPREFIX"
run_ctest build/win64

if [ -n "$runs32" ]; then
  echo "== Windows tests under Wine's 32-bit support (i686 build)"
  wineserver -k 2>/dev/null || true
  ferrox_wine_env "$root/build/win32/wineprefix" fresh
  echo "display $DISPLAY, prefix $WINEPREFIX"
  run_ctest build/win32
else
  ferrox_32bit_skip_line "i686 Windows tests"
fi

echo "== reproducible release builds"
run_check bash scripts/reproducible-check.sh
echo "== package"
run_check bash scripts/package-check.sh

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
