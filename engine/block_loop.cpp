#include "engine/block_loop.h"

#include <algorithm>
#include <thread>

#include "engine/key_state.h"

namespace ferrox {
namespace {

// A second core only pays on files of more than one run, and only where there is one.
bool WorthASecondThread(std::uint64_t runCount) {
  return runCount > 1 && std::thread::hardware_concurrency() != 1;
}

}  // namespace

BlockLoop::BlockLoop(TransformDirection direction, TransformHost& host, OpenedFile& file, std::uint64_t blockCount,
                     bool mayUseSecondThread)
    : operation_(ForwardOperation(direction)),
      host_(host),
      file_(file),
      blockCount_(blockCount),
      runCount_((blockCount + kRunBlocks - 1) / kRunBlocks),
      progress_(blockCount),
      runs_{RunBuffer(static_cast<std::size_t>(std::min<std::uint64_t>(blockCount, kRunBlocks))),
            RunBuffer(runCount_ > 1 ? kRunBlocks : 0)},
      cipher_(operation_, RoundKeys, mayUseSecondThread && WorthASecondThread(runCount_)) {}

std::optional<BlockFailure> BlockLoop::Run() {
  for (std::uint64_t run = 0; run < runCount_; ++run) {
    host_.ProcessPendingMessages();
    const std::uint64_t first = FirstBlock(run);
    if (const std::uint32_t steps = progress_.Steps(first, first + BlockCount(run)); steps != 0) {
      host_.StepFileProgress(steps);
    }
    host_.ProcessPendingMessages();
    if (run == 0) {
      ReadRun(0);
      BeginCipher(0);
    }
    if (run + 1 < runCount_) ReadRun(run + 1);
    cipher_.Finish();
    if (run + 1 < runCount_) BeginCipher(run + 1);
    if (std::optional<BlockFailure> failure = StoreRun(run)) return failure;
  }
  return std::nullopt;
}

std::size_t BlockLoop::BlockCount(std::uint64_t run) const {
  return static_cast<std::size_t>(std::min<std::uint64_t>(blockCount_ - FirstBlock(run), kRunBlocks));
}

void BlockLoop::ReadRun(std::uint64_t run) {
  RunBuffer& buffer = Buffer(run);
  const std::size_t bytes = BlockCount(run) * kBlockSize;
  const std::optional<std::size_t> read = file_.ReadAt(FirstBlock(run) * kBlockSize, buffer.bytes.Data(), bytes);
  buffer.readWhole = read && *read == bytes;
}

void BlockLoop::BeginCipher(std::uint64_t run) {
  RunBuffer& buffer = Buffer(run);
  if (buffer.readWhole) cipher_.Begin(buffer.bytes.Data(), BlockCount(run));
}

std::optional<BlockFailure> BlockLoop::StoreRun(std::uint64_t run) {
  RunBuffer& buffer = Buffer(run);
  const std::uint64_t first = FirstBlock(run);
  const std::size_t count = BlockCount(run);
  std::uint8_t* data = buffer.bytes.Data();
  if (!buffer.readWhole) {
    // A bad spot, a shortened file, or a large read refused once: only reading block by
    // block tells which. The worker may hold the other buffer, so this run is ciphered here.
    if (const std::optional<std::uint64_t> bad = FirstUnreadableBlock(first, count, data)) {
      return BlockFailure{BlockFailure::Kind::kRead, *bad, first, std::nullopt};
    }
    operation_(RoundKeys, data, count);
  }
  if (file_.WriteAt(first * kBlockSize, data, count * kBlockSize)) return std::nullopt;
  // Part of the run may be in the file already, so it is not read again: the buffer
  // holds the whole run transformed once.
  if (const std::optional<std::uint64_t> bad = FirstUnwritableBlock(first, count, data)) {
    return BlockFailure{BlockFailure::Kind::kWrite, *bad, first, TransformedRun{first, count, data}};
  }
  return std::nullopt;
}

std::optional<std::uint64_t> BlockLoop::FirstUnreadableBlock(std::uint64_t first, std::size_t count,
                                                             std::uint8_t* data) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<std::size_t> read = file_.ReadAt((first + i) * kBlockSize, data + i * kBlockSize, kBlockSize);
    if (!read || *read != kBlockSize) return first + i;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> BlockLoop::FirstUnwritableBlock(std::uint64_t first, std::size_t count,
                                                             const std::uint8_t* data) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!file_.WriteAt((first + i) * kBlockSize, data + i * kBlockSize, kBlockSize)) return first + i;
  }
  return std::nullopt;
}

}  // namespace ferrox
