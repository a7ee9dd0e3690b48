#include "engine/block_kernels.h"

namespace ferrox {
namespace {

void ScalarEncrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  for (std::size_t i = 0; i < blockCount; ++i) Rc6EncryptBlock(roundKeys, data + i * kBlockSize);
}

void ScalarDecrypt(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  for (std::size_t i = 0; i < blockCount; ++i) Rc6DecryptBlock(roundKeys, data + i * kBlockSize);
}

const BlockKernel kScalarKernel{"scalar", ScalarEncrypt, ScalarDecrypt};

}  // namespace

const BlockKernel& ScalarKernel() { return kScalarKernel; }

const BlockKernel& ActiveKernel() { return kScalarKernel; }

void EncryptBlocks(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  ActiveKernel().encrypt(roundKeys, data, blockCount);
}

void DecryptBlocks(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount) {
  ActiveKernel().decrypt(roundKeys, data, blockCount);
}

}  // namespace ferrox
