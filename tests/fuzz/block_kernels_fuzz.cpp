// Every block kernel this processor runs, over any round keys, any run of whole blocks
// and any alignment, against the scalar one-block-at-a-time form; decryption undoes
// encryption; nothing outside the run is touched or read (the buffer ends where the run
// does, and the bytes before it are watched).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "engine/block_kernels.h"
#include "engine/cpu_features.h"
#include "tests/fuzz/fuzz_support.h"

namespace ferrox::fuzz {
namespace {

constexpr std::uint8_t kGuard = 0xA5;

// The run at `misalignment` bytes into a heap block that ends with the run.
class MisalignedRun {
 public:
  MisalignedRun(const std::vector<std::uint8_t>& bytes, std::size_t misalignment)
      : block_(std::make_unique<std::uint8_t[]>(misalignment + bytes.size())),
        misalignment_(misalignment),
        size_(bytes.size()) {
    std::memset(block_.get(), kGuard, misalignment);
    if (size_ != 0) std::memcpy(Data(), bytes.data(), size_);
  }
  std::uint8_t* Data() { return block_.get() + misalignment_; }
  std::size_t Blocks() const { return size_ / kBlockSize; }
  bool Holds(const std::vector<std::uint8_t>& bytes) const {
    return size_ == 0 || std::memcmp(block_.get() + misalignment_, bytes.data(), size_) == 0;
  }
  bool GuardIntact() const {
    for (std::size_t i = 0; i < misalignment_; ++i) {
      if (block_[i] != kGuard) return false;
    }
    return true;
  }

 private:
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t misalignment_;
  std::size_t size_;
};

void CheckKernels(const RoundKeyTable& keys, const std::vector<std::uint8_t>& plain, std::size_t misalignment) {
  const std::size_t blocks = plain.size() / kBlockSize;
  std::vector<std::uint8_t> encrypted = plain, decrypted = plain;
  ScalarKernel().encrypt(keys, encrypted.data(), blocks);
  ScalarKernel().decrypt(keys, decrypted.data(), blocks);

  for (const BlockKernel* kernel : KernelsFor(DetectCpuFeatures())) {
    MisalignedRun run(plain, misalignment);
    kernel->encrypt(keys, run.Data(), blocks);
    Require(run.Holds(encrypted), "every kernel encrypts as the scalar form");
    kernel->decrypt(keys, run.Data(), blocks);
    Require(run.Holds(plain), "every kernel's decryption undoes its encryption");
    kernel->decrypt(keys, run.Data(), blocks);
    Require(run.Holds(decrypted), "every kernel decrypts any bytes as the scalar form");
    Require(run.GuardIntact(), "no kernel writes before its run");
  }

  MisalignedRun run(plain, misalignment);
  EncryptBlocks(keys, run.Data(), blocks);
  Require(run.Holds(encrypted), "the kernel in use encrypts as the scalar form");
  DecryptBlocks(keys, run.Data(), blocks);
  Require(run.Holds(plain), "the kernel in use decrypts back");
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ferrox;
  fuzz::FuzzInput input(data, size);
  const std::size_t misalignment = input.Byte() % 64;
  RoundKeyTable keys{};
  for (std::uint32_t& key : keys) key = input.Number32();
  const std::span<const std::uint8_t> rest = input.Rest();
  const std::vector<std::uint8_t> plain(rest.begin(), rest.begin() + rest.size() / kBlockSize * kBlockSize);
  fuzz::CheckKernels(keys, plain, misalignment);
  return 0;
}
