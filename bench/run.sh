#!/usr/bin/env bash
# Builds the benchmarks (native, Release) and runs them, in about a minute or two:
#  - each block kernel form alone on a 1 MiB run in the cache (Google Benchmark), with
#    its speed against the scalar form;
#  - the side-by-side comparison on a 1 GiB file in the page cache: the whole-file
#    transform, each kernel form alone over the same bytes in memory, the former
#    one-block-per-call pattern (on a slice, scaled), a plain read and write-back of the
#    file, and `openssl enc -aes-128-ecb` writing a new file; each figure the median of
#    three rounds taken in turns, then the targets, met or missed;
#  - the transform under its journal beside the transform followed by fsync, both ending
#    with the data on the disk, with the journal's bytes and flushes per GiB.
# Arguments go to the benchmark program: --file-mib=N, --rounds=N, --slice-mib=N,
# --no-comparison, or Google Benchmark's own (--benchmark_filter=avx2, ...).
# FERROX_BENCH_DIR chooses where the files go (default build/bench/data; 2 GiB free are
# needed there while openssl runs); they are removed at the end, also after an
# interruption. FERROX_BENCH_BUILD chooses the build folder (default build/bench).
# Google Benchmark's warning "Library was built as DEBUG" is about the system's copy of
# that library, not about the code measured, which is built as Release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=${FERROX_BENCH_BUILD:-build/bench}
cmake --preset native -B "$build" -DCMAKE_BUILD_TYPE=Release -DFERROX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target ferrox_bench -j"$(nproc)" | grep -vE '^\[ *[0-9]+%\]' || true
export FERROX_BENCH_DIR=${FERROX_BENCH_DIR:-$root/build/bench/data}
trap 'rm -f "$FERROX_BENCH_DIR"/ferrox-bench-*.bin "$FERROX_BENCH_DIR"/ferrox-bench-*.ferrox-journal' EXIT
"$build"/bench/ferrox_bench "$@"
