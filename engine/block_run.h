#pragma once
// What the block loop and the rollback share: the direction of a transform, the size of
// a run of blocks moved in one read or write, a run's buffer, and a run whose
// transformed bytes are still in memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/cipher_worker.h"
#include "engine/rc6.h"
#include "engine/transform_direction.h"

namespace ferrox {

// Blocks per read and write. One system call per 16-byte block made a large file take
// minutes; 1 MiB runs cost next to nothing beside the cipher and still let the window
// process its messages many times a second.
inline constexpr std::size_t kRunBlocks = (std::size_t{1} << 20) / kBlockSize;

// The bulk block operation of a direction, and the one that undoes it.
BlockRunOperation ForwardOperation(TransformDirection direction);
BlockRunOperation InverseOperation(TransformDirection direction);

// Run buffers hold the plain text of the user's file at some point, so they are
// overwritten before the memory goes back to the heap.
class WipedBuffer {
 public:
  explicit WipedBuffer(std::size_t size) : bytes_(size) {}
  ~WipedBuffer();
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;
  std::uint8_t* Data() { return bytes_.data(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A run whose transformed bytes are in memory and which may be in the file in part:
// its write failed somewhere, and how much of it reached the file is unknown.
struct TransformedRun {
  std::uint64_t firstBlock;
  std::size_t blockCount;
  std::uint8_t* bytes;
};

}  // namespace ferrox
