#pragma once
// The forward pass over one opened file: every whole block read, transformed and written
// back at its own offset, a run of blocks at a time, until the first block that cannot
// be read or written. Run k is ciphered on a second thread (when one is worth having)
// while this thread reads run k + 1 and writes run k - 1; what the window sees is still
// one run after another: the run's round of message processing and its progress step,
// then its write. A run is read whole before any of it is written, so a failed read
// of run k + 1, found while run k is still to be written, counts only after run k.
#include <cstdint>
#include <optional>

#include "engine/block_run.h"
#include "engine/file_access.h"
#include "engine/progress_scale.h"
#include "engine/transform_host.h"

namespace ferrox {

struct BlockFailure {
  enum class Kind { kRead, kWrite };
  Kind kind;
  // The first block that could not be read (or came back short) or written.
  std::uint64_t block;
  // Blocks [0, boundary) hold the transform in the file; none after them do, except
  // what `inHand` says.
  std::uint64_t boundary;
  // A write failure leaves its run, transformed, in memory; it starts at the boundary.
  std::optional<TransformedRun> inHand;
};

class BlockLoop {
 public:
  BlockLoop(TransformDirection direction, TransformHost& host, OpenedFile& file, std::uint64_t blockCount,
            bool mayUseSecondThread);

  // Nothing when every block was read, transformed and written. The run in hand that a
  // failure names lives as long as the loop.
  std::optional<BlockFailure> Run();

 private:
  struct RunBuffer {
    explicit RunBuffer(std::size_t blocks) : bytes(blocks * kBlockSize) {}
    WipedBuffer bytes;
    bool readWhole = false;
  };

  std::uint64_t FirstBlock(std::uint64_t run) const { return run * kRunBlocks; }
  std::size_t BlockCount(std::uint64_t run) const;
  RunBuffer& Buffer(std::uint64_t run) { return runs_[run % 2]; }

  void ReadRun(std::uint64_t run);
  void BeginCipher(std::uint64_t run);
  std::optional<BlockFailure> StoreRun(std::uint64_t run);
  std::optional<std::uint64_t> FirstUnreadableBlock(std::uint64_t first, std::size_t count, std::uint8_t* data);
  std::optional<std::uint64_t> FirstUnwritableBlock(std::uint64_t first, std::size_t count, const std::uint8_t* data);

  const BlockRunOperation operation_;
  TransformHost& host_;
  OpenedFile& file_;
  const std::uint64_t blockCount_;
  const std::uint64_t runCount_;
  const ProgressScale progress_;
  RunBuffer runs_[2];
  // After the buffers, so that it is stopped (and its thread joined) before they go,
  // however the loop is left.
  CipherWorker cipher_;
};

}  // namespace ferrox
