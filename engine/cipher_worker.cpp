/*
 * Splits one run into pieces that the caller and an optional thread take from a shared cursor
 * under one mutex. Begin publishes the run and wakes the thread. Finish has the caller take pieces
 * too, then waits until every piece taken is done. The destructor stops the thread and drops any
 * untaken blocks.
 */
#include "engine/cipher_worker.h"

#include <algorithm>
#include <system_error>

namespace ferrox {

CipherWorker::CipherWorker(BlockRunOperation operation, const RoundKeyTable& roundKeys, bool useThread)
    : operation_(operation), roundKeys_(roundKeys) {
  if (!useThread) return;
  try {
    // The thread starts only after the members it reads are built, since thread_ is declared last.
    thread_ = std::thread([this] { ThreadLoop(); });
  } catch (const std::system_error&) {
    // Out of threads: the file is still done, only on one core.
  }
}

CipherWorker::~CipherWorker() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Zeroing blocksLeft_ drops untaken blocks; the thread finishes any piece it holds, then sees
    // stopping_ and returns.
    blocksLeft_ = 0;
  }
  runHandedOver_.notify_one();
  thread_.join();
}

void CipherWorker::Begin(std::uint8_t* data, std::size_t blockCount) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    next_ = data;
    blocksLeft_ = blockCount;
  }
  runHandedOver_.notify_one();
}

void CipherWorker::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  std::uint8_t* data = nullptr;
  std::size_t blockCount = 0;
  while (TakePiece(data, blockCount)) {
    lock.unlock();
    operation_(roundKeys_, data, blockCount);
    lock.lock();
    --piecesInHand_;
  }
  // The caller's own pieces are done by this point, so a count of zero means the thread has
  // finished its pieces too. Without a thread, this returns at once.
  piecesDone_.wait(lock, [this] { return piecesInHand_ == 0; });
  next_ = nullptr;
}

void CipherWorker::ThreadLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    runHandedOver_.wait(lock, [this] { return stopping_ || blocksLeft_ != 0; });
    if (stopping_) return;
    std::uint8_t* data = nullptr;
    std::size_t blockCount = 0;
    while (!stopping_ && TakePiece(data, blockCount)) {
      lock.unlock();
      operation_(roundKeys_, data, blockCount);
      lock.lock();
      // Notifies only when the last piece taken ends and none is left to take, which is the state
      // Finish waits for.
      if (--piecesInHand_ == 0 && blocksLeft_ == 0) piecesDone_.notify_one();
    }
  }
}

bool CipherWorker::TakePiece(std::uint8_t*& data, std::size_t& blockCount) {
  if (blocksLeft_ == 0) return false;
  data = next_;
  // With 10000 blocks left, the pieces are 4096, 4096, then 1808.
  blockCount = std::min(blocksLeft_, kPieceBlocks);
  next_ += blockCount * kBlockSize;
  blocksLeft_ -= blockCount;
  ++piecesInHand_;
  return true;
}

}  // namespace ferrox
