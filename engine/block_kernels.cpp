/*
 * Picks the bulk block routine for this processor and runs it. Each kernel pairs an encrypt and a
 * decrypt routine with its lane count. A vector routine ciphers what it can and passes the rest
 * down a chain that ends at the scalar loop. KernelsFor lists what the detected features allow,
 * and EncryptBlocks and DecryptBlocks use the widest, fixed on first use.
 */
#include "engine/block_kernels.h"

#include "engine/rc6_simd.h"

namespace ferrox {
namespace {

// Ciphers each block in place, one after another; a blockCount of zero does nothing.
void ScalarEncrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  for (std::size_t i = 0; i < blockCount; ++i) Rc6EncryptBlock(roundKeys, data + i * kBlockSize);
}

void ScalarDecrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  for (std::size_t i = 0; i < blockCount; ++i) Rc6DecryptBlock(roundKeys, data + i * kBlockSize);
}

// With one lane, every block fills its own vector, so this form never leaves a rest for a narrower
// one.
const BlockKernel kScalarKernel{"scalar", ScalarEncrypt, ScalarDecrypt, 1};

#if FERROX_X86
// Each vector form hands the rest of a run that does not fill its vectors to the next
// narrower one, down to the scalar form. A wider form is only chosen where every narrower
// one also runs.
using RunFunction = void (*)(const RoundKeyTable&, std::uint8_t*, std::size_t);
using VectorFunction = std::size_t (*)(const std::uint32_t*, std::uint8_t*, std::size_t);

// Vector returns how many leading blocks it ciphered and Narrower gets the rest: if Vector did 16
// of 21 blocks, Narrower starts 256 bytes in and does 5.
template <VectorFunction Vector, RunFunction Narrower>
void VectorThenNarrower(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  const std::size_t done = Vector(roundKeys.data(), data, blockCount);
  Narrower(roundKeys, data + done * kBlockSize, blockCount - done);
}

constexpr RunFunction Sse2Encrypt = VectorThenNarrower<simd::Rc6EncryptSse2, ScalarEncrypt>;
constexpr RunFunction Sse2Decrypt = VectorThenNarrower<simd::Rc6DecryptSse2, ScalarDecrypt>;
// The chains run AVX-512 to AVX2 to SSE2 to scalar, so every rest ends at the scalar loop.
constexpr RunFunction Avx2Encrypt = VectorThenNarrower<simd::Rc6EncryptAvx2, Sse2Encrypt>;
constexpr RunFunction Avx2Decrypt = VectorThenNarrower<simd::Rc6DecryptAvx2, Sse2Decrypt>;
constexpr RunFunction Avx512Encrypt = VectorThenNarrower<simd::Rc6EncryptAvx512, Avx2Encrypt>;
constexpr RunFunction Avx512Decrypt = VectorThenNarrower<simd::Rc6DecryptAvx512, Avx2Decrypt>;

const BlockKernel kSse2Kernel{"sse2", Sse2Encrypt, Sse2Decrypt, simd::kSse2Lanes};
const BlockKernel kAvx2Kernel{"avx2", Avx2Encrypt, Avx2Decrypt, simd::kAvx2Lanes};
const BlockKernel kAvx512Kernel{"avx512", Avx512Encrypt, Avx512Decrypt, simd::kAvx512Lanes};
#endif

}  // namespace

const BlockKernel& ScalarKernel() { return kScalarKernel; }

std::vector<const BlockKernel*> KernelsFor(const CpuFeatures& features) {
  std::vector<const BlockKernel*> kernels{&kScalarKernel};
#if FERROX_X86
  // The early returns keep the list ordered by width and leave out a wider form whenever a
  // narrower one is missing, even if its own feature bit is set.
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

// The list is never empty, since the scalar form is pushed first, and the reference points at a
// static kernel, so it outlives the temporary vector.
const BlockKernel& KernelForFeatures(const CpuFeatures& features) { return *KernelsFor(features).back(); }

const BlockKernel& ActiveKernel() {
  // As a function-local static, it detects the features and fixes the kernel on the first call
  // only, and that initialization runs once even across threads.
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
