#!/usr/bin/env bash
# Builds the benchmarks (native, Release) and runs them. The summary at the end gives
# the block kernel's MB/s and the whole-file transform against the kernel alone and
# against the former one-block-per-call pattern. Arguments go to the benchmark program
# (for example --benchmark_filter=Kernel). FERROX_BENCH_DIR chooses where the 256 MiB
# test file is written (default: build/bench/data); it is removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset native -B build/bench -DCMAKE_BUILD_TYPE=Release -DFERROX_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target ferrox_bench -j"$(nproc)" | grep -vE '^\[ *[0-9]+%\]' || true
export FERROX_BENCH_DIR=${FERROX_BENCH_DIR:-$root/build/bench/data}
build/bench/bench/ferrox_bench "$@"
