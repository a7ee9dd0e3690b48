/*
 * Transforms blocks of a file back, run by run, then the run still held in memory, and reports
 * which blocks could not be put back. RollBack sets up the per-file bar and hands the work to a
 * one-shot Rollback; a run that cannot be read whole falls back to block-by-block work. Each
 * failure widens one covering range, which may span restored blocks in between.
 */
#include "engine/rollback.h"

#include <algorithm>
#include <cstring>

#include "engine/key_state.h"
#include "engine/progress_scale.h"
#include "engine/secure_wipe.h"

namespace ferrox {
namespace {

class Rollback {
 public:
  Rollback(OpenedFile& file, TransformDirection direction, std::uint64_t blocksToUndo, TransformHost& host)
      : file_(file), inverse_(InverseOperation(direction)), host_(host), progress_(blocksToUndo) {}
  // readBack_ may hold file contents from before the transform, so it is wiped.
  ~Rollback() { SecureWipe(readBack_, sizeof readBack_); }
  Rollback(const Rollback&) = delete;
  Rollback& operator=(const Rollback&) = delete;

  std::optional<BlockRange> Run(std::uint64_t boundary, const std::optional<TransformedRun>& inHand) {
    // The in-hand run follows the boundary, so a range given up on reaches its end.
    const std::uint64_t end = inHand ? inHand->firstBlock + inHand->blockCount : boundary;
    // One buffer, sized for the largest run, is reused for every run.
    WipedBuffer buffer(static_cast<std::size_t>(std::min<std::uint64_t>(boundary, kRunBlocks)) * kBlockSize);
    for (std::uint64_t start = 0; start < boundary; start += kRunBlocks) {
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(boundary - start, kRunBlocks));
      // Progress is counted before the run is tried, whether or not it then succeeds.
      Round(count);
      // When no block of a run was restored, the rest through end is reported without further
      // calls.
      if (RestoreRange(start, count, buffer.Data()) == count) return GiveUpFrom(start, end);
    }
    if (inHand) {
      Round(inHand->blockCount);
      // The in-hand run is still transformed in memory, so it is inverted there and written
      // without reading the file.
      inverse_(RoundKeys, inHand->bytes, inHand->blockCount);
      if (PutBack(inHand->firstBlock, inHand->blockCount, inHand->bytes) == inHand->blockCount) {
        return GiveUpFrom(inHand->firstBlock, end);
      }
    }
    return unrestored_;
  }

 private:
  void Round(std::size_t blocks) {
    host_.ProcessPendingMessages();
    if (const std::uint32_t steps = progress_.Steps(done_, done_ + blocks); steps != 0) host_.StepFileProgress(steps);
    done_ += blocks;
    host_.ProcessPendingMessages();
  }

  // Blocks [start, start + count), all transformed, are read, transformed back and
  // written. Gives the number of blocks not restored.
  std::size_t RestoreRange(std::uint64_t start, std::size_t count, std::uint8_t* data) {
    const std::size_t bytes = count * kBlockSize;
    const std::optional<std::size_t> read = file_.ReadAt(start * kBlockSize, data, bytes);
    // A short or failed read drops to the block-by-block path, so one bad block does not lose the
    // whole run.
    if (read && *read == bytes) {
      inverse_(RoundKeys, data, count);
      return PutBack(start, count, data);
    }
    std::size_t failed = 0;
    for (std::uint64_t block = start; block < start + count; ++block) {
      std::uint8_t* slot = data + (block - start) * kBlockSize;
      if (!ReadBlock(block, slot)) {
        NotRestored(block);
        ++failed;
        continue;
      }
      inverse_(RoundKeys, slot, 1);
      failed += PutBack(block, 1, slot);
    }
    return failed;
  }

  // Makes blocks [first, first + count) of the file equal to `originals`. When the
  // write fails, any part of it may have landed, so each block is read back and
  // written again unless it already holds its original. Gives the number of blocks
  // not put back.
  std::size_t PutBack(std::uint64_t first, std::size_t count, const std::uint8_t* originals) {
    if (file_.WriteAt(first * kBlockSize, originals, count * kBlockSize)) return 0;
    std::size_t failed = 0;
    for (std::uint64_t block = first; block < first + count; ++block) {
      const std::uint8_t* original = originals + (block - first) * kBlockSize;
      // A block that already holds its original needs no second write.
      if (ReadBlock(block, readBack_) && std::memcmp(readBack_, original, kBlockSize) == 0) continue;
      if (file_.WriteAt(block * kBlockSize, original, kBlockSize)) continue;
      NotRestored(block);
      ++failed;
    }
    return failed;
  }

  bool ReadBlock(std::uint64_t block, std::uint8_t* into) {
    const std::optional<std::size_t> read = file_.ReadAt(block * kBlockSize, into, kBlockSize);
    return read && *read == kBlockSize;
  }

  void NotRestored(std::uint64_t block) {
    // Example: failures at blocks 3 and 9 report [3, 10).
    if (!unrestored_) unrestored_ = BlockRange{block, block + 1};
    unrestored_->first = std::min(unrestored_->first, block);
    unrestored_->end = std::max(unrestored_->end, block + 1);
  }

  std::optional<BlockRange> GiveUpFrom(std::uint64_t block, std::uint64_t end) {
    NotRestored(block);
    // Its first stays at any earlier failure.
    unrestored_->end = end;
    return unrestored_;
  }

  OpenedFile& file_;
  const BlockRunOperation inverse_;
  TransformHost& host_;
  const ProgressScale progress_;
  std::uint64_t done_ = 0;
  std::optional<BlockRange> unrestored_;
  std::uint8_t readBack_[kBlockSize] = {};
};

}  // namespace

std::optional<BlockRange> RollBack(OpenedFile& file, TransformDirection direction, std::uint64_t boundary,
                                   const std::optional<TransformedRun>& inHand, TransformHost& host) {
  const std::uint64_t blocksToUndo = boundary + (inHand ? inHand->blockCount : 0);
  // With nothing to undo, the bar is left alone; boundary 10 and an in-hand run of 3 give 13
  // blocks.
  if (blocksToUndo == 0) return std::nullopt;
  host.SetFileProgressPosition(0);
  host.SetFileProgressMaximum(ProgressScale(blocksToUndo).Maximum());
  return Rollback(file, direction, blocksToUndo, host).Run(boundary, inHand);
}

}  // namespace ferrox
