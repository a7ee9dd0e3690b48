/*
 * Picks each direction's bulk block operation and its inverse, and wipes run buffers when they are
 * destroyed.
 */
#include "engine/block_run.h"

#include "engine/block_kernels.h"
#include "engine/secure_wipe.h"

namespace ferrox {

BlockRunOperation ForwardOperation(TransformDirection direction) {
  return direction == TransformDirection::kEncrypt ? EncryptBlocks : DecryptBlocks;
}

BlockRunOperation InverseOperation(TransformDirection direction) {
  return direction == TransformDirection::kEncrypt ? DecryptBlocks : EncryptBlocks;
}

// Wipes all size() bytes before the vector frees them.
WipedBuffer::~WipedBuffer() { SecureWipe(bytes_.data(), bytes_.size()); }

}  // namespace ferrox
