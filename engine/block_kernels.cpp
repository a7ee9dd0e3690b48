#include "engine/block_kernels.h"

#include "engine/rc6_simd.h"

namespace ferrox {
namespace {

void ScalarEncrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  for (std::size_t i = 0; i < blockCount; ++i) Rc6EncryptBlock(roundKeys, data + i * kBlockSize);
}

void ScalarDecrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  for (std::size_t i = 0; i < blockCount; ++i) Rc6DecryptBlock(roundKeys, data + i * kBlockSize);
}

const BlockKernel kScalarKernel{"scalar", ScalarEncrypt, ScalarDecrypt, 1};

#if FERROX_X86
// Each vector form hands the rest of a run that does not fill its vectors to the next
// narrower one, down to the scalar form. A wider form is only chosen where every narrower
// one also runs.
void Sse2Encrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  const std::size_t done = simd::Rc6EncryptSse2(roundKeys.data(), data, blockCount);
  ScalarEncrypt(roundKeys, data + done * kBlockSize, blockCount - done);
}

void Sse2Decrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  const std::size_t done = simd::Rc6DecryptSse2(roundKeys.data(), data, blockCount);
  ScalarDecrypt(roundKeys, data + done * kBlockSize, blockCount - done);
}

void Avx2Encrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  const std::size_t done = simd::Rc6EncryptAvx2(roundKeys.data(), data, blockCount);
  Sse2Encrypt(roundKeys, data + done * kBlockSize, blockCount - done);
}

void Avx2Decrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  const std::size_t done = simd::Rc6DecryptAvx2(roundKeys.data(), data, blockCount);
  Sse2Decrypt(roundKeys, data + done * kBlockSize, blockCount - done);
}

void Avx512Encrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  const std::size_t done = simd::Rc6EncryptAvx512(roundKeys.data(), data, blockCount);
  Avx2Encrypt(roundKeys, data + done * kBlockSize, blockCount - done);
}

void Avx512Decrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  const std::size_t done = simd::Rc6DecryptAvx512(roundKeys.data(), data, blockCount);
  Avx2Decrypt(roundKeys, data + done * kBlockSize, blockCount - done);
}

const BlockKernel kSse2Kernel{"sse2", Sse2Encrypt, Sse2Decrypt, simd::kSse2Lanes};
const BlockKernel kAvx2Kernel{"avx2", Avx2Encrypt, Avx2Decrypt, simd::kAvx2Lanes};
const BlockKernel kAvx512Kernel{"avx512", Avx512Encrypt, Avx512Decrypt, simd::kAvx512Lanes};
#endif

}  // namespace

const BlockKernel& ScalarKernel() { return kScalarKernel; }

std::vector<const BlockKernel*> KernelsFor(const CpuFeatures& features) {
  std::vector<const BlockKernel*> kernels{&kScalarKernel};
#if FERROX_X86
  if (!features.sse2) return kernels;
  kernels.push_back(&kSse2Kernel);
  if (!features.avx2) return kernels;
  kernels.push_back(&kAvx2Kernel);
  if (!features.avx512f) return kernels;
  kernels.push_back(&kAvx512Kernel);
#else
  (void)features;
#endif
  return kernels;
}

const BlockKernel& KernelForFeatures(const CpuFeatures& features) { return *KernelsFor(features).back(); }

const BlockKernel& ActiveKernel() {
  static const BlockKernel& active = KernelForFeatures(DetectCpuFeatures());
  return active;
}

void EncryptBlocks(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  ActiveKernel().encrypt(roundKeys, data, blockCount);
}

void DecryptBlocks(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  ActiveKernel().decrypt(roundKeys, data, blockCount);
}

}  // namespace ferrox
