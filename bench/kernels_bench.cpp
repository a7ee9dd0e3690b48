// Each form of the bulk block operations alone, encrypting and decrypting, on a 1 MiB run
// in the cache (the run the file transform hands over at a time): the cipher's own speed,
// free of any file I/O. The forms are compared with each other by bytes_per_second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/block_kernels.h"
#include "engine/cpu_features.h"
#include "engine/rc6.h"

namespace ferrox {
namespace {

constexpr std::size_t kRunBytes = std::size_t{1} << 20;

void RunKernel(benchmark::State& state, const BlockKernel* kernel, bool encrypt) {
  std::uint8_t key[64];
  for (std::size_t i = 0; i < sizeof key; ++i) key[i] = static_cast<std::uint8_t>(i * 37 + 11);
  RoundKeyTable roundKeys{};
  Rc6KeySchedule(key, sizeof key, roundKeys);
  std::vector<std::uint8_t> data(kRunBytes);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
  const auto operation = encrypt ? kernel->encrypt : kernel->decrypt;
  for (auto _ : state) {
    operation(roundKeys, data.data(), data.size() / kBlockSize);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

// Names: KernelForm/<form>/encrypt and KernelForm/<form>/decrypt, for every form this
// processor runs, the scalar reference first.
[[maybe_unused]] const bool kRegistered = [] {
  for (const BlockKernel* kernel : KernelsFor(DetectCpuFeatures())) {
    for (const bool encrypt : {true, false}) {
      const std::string name = std::string("KernelForm/") + kernel->name + (encrypt ? "/encrypt" : "/decrypt");
      benchmark::RegisterBenchmark(name.c_str(), RunKernel, kernel, encrypt)->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace
}  // namespace ferrox
