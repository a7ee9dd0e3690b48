#!/usr/bin/env bash
# Builds the benchmarks (native, Release) and runs them, in a few minutes:
#  - each block kernel form alone on a 1 MiB run in the cache (Google Benchmark), with
#    its speed against the scalar form;
#  - the side-by-side comparison on a 1 GiB file in the page cache: the whole-file
#    transform, each kernel form alone over the same bytes in memory, the former
#    one-block-per-call pattern (on a slice, scaled), a plain read and write-back of the
#    file, and `openssl enc -aes-128-ecb` writing a new file; each figure the median of
#    three rounds taken in turns, then the targets, met or missed;
#  - the transform under its journal beside the transform followed by fsync, both ending
#    with the data on the disk, with the journal's bytes and flushes per GiB;
#  - the whole-file transform of the i686 build (g++ -m32, the kernels of the 32-bit
#    release) side by side with the x86_64 one, three passes each taken in turns, with
#    the target i686 >= 0.8x x86_64 (where the kernel runs 32-bit programs).
# Arguments go to the benchmark program: --file-mib=N, --rounds=N, --slice-mib=N,
# --no-comparison, or Google Benchmark's own (--benchmark_filter=avx2, ...).
# FERROX_BENCH_DIR chooses where the files go (default build/bench/data; 2 GiB free are
# needed there while openssl runs); they are removed at the end, also after an
# interruption. FERROX_BENCH_BUILD chooses the build folder (default build/bench; the
# i686 build goes to the same name with -m32 added).
# Google Benchmark's warning "Library was built as DEBUG" is about the system's copy of
# that library, not about the code measured, which is built as Release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# shellcheck source=../scripts/kernel-32bit.sh
. scripts/kernel-32bit.sh
build=${FERROX_BENCH_BUILD:-build/bench}
build32=$build-m32
runs32=
ferrox_kernel_runs_32bit && runs32=1

# build PRESET FOLDER: the benchmark program of that preset, Release, without tests.
build_bench() {
  cmake --preset "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DFERROX_BUILD_TESTS=OFF -DFERROX_BUILD_BENCH=ON >/dev/null
  cmake --build "$2" --target ferrox_bench -j"$(nproc)" | grep -vE '^\[ *[0-9]+%\]' || true
}
build_bench native "$build"
[ -n "$runs32" ] && build_bench native-m32 "$build32"
export FERROX_BENCH_DIR=${FERROX_BENCH_DIR:-$root/build/bench/data}
trap 'rm -f "$FERROX_BENCH_DIR"/ferrox-bench-*.bin "$FERROX_BENCH_DIR"/ferrox-bench-*.ferrox-journal' EXIT
"$build"/bench/ferrox_bench "$@"

if [ -z "$runs32" ]; then
  ferrox_32bit_skip_line "i686 whole-file transform"
  exit 0
fi
size=()
for argument in "$@"; do
  [[ $argument == --file-mib=* ]] && size=("$argument")
done
echo
echo "Whole-file transform, i686 build against x86_64 (three passes each, in turns)"
x64=() i686=()
for _ in 1 2 3; do
  x64+=("$("$build"/bench/ferrox_bench --transform-only --rounds=1 "${size[@]}")")
  i686+=("$("$build32"/bench/ferrox_bench --transform-only --rounds=1 "${size[@]}")")
done
seconds() { printf '%s\n' "$@" | sed -nE 's/.*: ([0-9.]+) s per file$/\1/p'; }
median() { seconds "$@" | sort -g | sed -n 2p; }
m64=$(median "${x64[@]}")
m32=$(median "${i686[@]}")
echo "  ${x64[0]%:*}: median $m64 s (passes: $(seconds "${x64[@]}" | paste -sd' '))"
echo "  ${i686[0]%:*}: median $m32 s (passes: $(seconds "${i686[@]}" | paste -sd' '))"
awk -v a="$m64" -v b="$m32" 'BEGIN {
  r = a / b
  printf "  i686 whole-file transform >= 0.8x the x86_64 one: %.2fx  %s\n", r, (r >= 0.8 ? "met" : "MISSED")
}'
echo "  load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
