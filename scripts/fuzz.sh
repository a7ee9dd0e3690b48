#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan, UBSan) and runs every fuzz target for a
# while, starting from its seed corpus in tests/fuzz/corpus/<target>/.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]   SECONDS per target, 300 when not given;
#                                                TARGET: fuzz_naming, ... (all when none)
# Two targets run at a time (FERROX_FUZZ_JOBS to change). Inputs found along the way go to
# build/fuzz/runs/<target>/; an input that breaks a property or trips a sanitizer is saved
# in build/fuzz/artifacts/ and its report printed. Prints one line per target with its
# executions and coverage (cov: code edges, ft: features), and at the end
# "fuzz: N passed, M failed"; the exit status is that of the worst target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${1:-300}
shift || true
jobs=${FERROX_FUZZ_JOBS:-2}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" 2>&1 | grep -vE '^\[ *[0-9]+%\]|^-- ' || true
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz: build failed"; echo "fuzz: 0 passed, 1 failed"; exit 1; }

bin=build/fuzz/tests/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$bin"/fuzz_*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi
mkdir -p build/fuzz/artifacts build/fuzz/runs

# Runs one target; leaves its log in build/fuzz/runs/<target>.log.
run_target() {
  local name=$1 work=build/fuzz/runs/$1
  rm -rf "$work" "$work.log" "$work.status" && mkdir -p "$work"
  # -timeout: one input taking this long counts as a hang; the outer timeout bounds the
  # whole run, the loading of the corpus included.
  timeout --kill-after=10 $((seconds + 120)) "$bin/$name" "$work" "tests/fuzz/corpus/$name" \
    -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$name-" >"build/fuzz/runs/$name.log" 2>&1
}

running=0
for name in "${targets[@]}"; do
  [ -x "$bin/$name" ] || { echo "fuzz: no target $name"; exit 1; }
  (
    set +e
    run_target "$name"
    echo $? >"build/fuzz/runs/$name.status"
  ) &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait || true

passed=0
failed=0
for name in "${targets[@]}"; do
  log=build/fuzz/runs/$name.log
  status=$(cat "build/fuzz/runs/$name.status" 2>/dev/null || echo 1)
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -1)
  coverage=$(sed -nE 's/^#[0-9]+[[:space:]]+DONE[[:space:]]+(cov: [0-9]+ ft: [0-9]+).*/\1/p' "$log" | tail -1)
  if [ "$status" -eq 0 ] && grep -q '^Done [0-9]* runs' "$log"; then
    passed=$((passed + 1))
    echo "fuzz: $name passed: ${runs:-?} executions in ${seconds} s, ${coverage:-no coverage figures}"
  else
    failed=$((failed + 1))
    echo "fuzz: $name FAILED (status $status); the end of its log:"
    grep -vE '^#[0-9]+' "$log" | tail -40
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
