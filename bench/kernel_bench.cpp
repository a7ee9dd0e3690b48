// The block kernels alone: in-cache throughput of every form, and the active form over
// the same 256 MiB the whole-file benchmark transforms.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/block_kernels.h"
#include "engine/key_state.h"

namespace ferrox::bench {
namespace {

// PrepareKey must run before ExpandKey, because ExpandKey takes no arguments and works from the
// state PrepareKey leaves. The finished table is then read from RoundKeys, keyed by the same
// password the whole-file benchmark uses.
RoundKeyTable BenchKeys() {
  PrepareKey(IdleHost().PasswordText());
  ExpandKey();
  return RoundKeys;
}

// This encrypts a 1 MiB pattern in place again on every iteration, so the bytes keep changing and
// no reset is needed. DoNotOptimize and ClobberMemory keep the compiler from dropping writes it
// could prove unused. Bytes processed are iterations times 1 MiB.
void KernelInCache(benchmark::State& state, const BlockKernel* kernel) {
  const RoundKeyTable keys = BenchKeys();
  std::vector<std::uint8_t> data = Pattern(kMiB);
  for (auto _ : state) {
    kernel->encrypt(keys, data.data(), data.size() / kBlockSize);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// This calls EncryptBlocks instead of a chosen kernel, over kWholeFileBytes. That gives the
// cipher's share of FileTransform256MiB without any file calls.
void KernelOverWholeFileBytes(benchmark::State& state) {
  const RoundKeyTable keys = BenchKeys();
  std::vector<std::uint8_t> data = Pattern(kWholeFileBytes);
  for (auto _ : state) {
    EncryptBlocks(keys, data.data(), data.size() / kBlockSize);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// This registers during static initialisation. The active form gets its own entry only when its
// address differs from the scalar one, so the scalar form is never listed twice.
[[maybe_unused]] const bool registered = [] {
  benchmark::RegisterBenchmark("Kernel/scalar", KernelInCache, &ScalarKernel())->Unit(benchmark::kMicrosecond);
  if (&ActiveKernel() != &ScalarKernel()) {
    benchmark::RegisterBenchmark((std::string("Kernel/") + ActiveKernel().name).c_str(), KernelInCache,
                                 &ActiveKernel())
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("KernelOver256MiB", KernelOverWholeFileBytes)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(4)
      ->UseRealTime();
  return true;
}();

}  // namespace
}  // namespace ferrox::bench
