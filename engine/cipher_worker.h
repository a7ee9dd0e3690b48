#pragma once
// A second thread for the block arithmetic of a large file, so that ciphering one run
// overlaps the reading and writing of its neighbours on the thread that owns the file
// and the window. The thread touches nothing but the run it is handed and the round
// keys; every file call and every call to the window stays with the caller.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/rc6.h"

namespace ferrox {

using BlockRunOperation = void (*)(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount);

class CipherWorker {
 public:
  // The round keys must stay unchanged while the worker lives. Without `useThread`, or
  // when the system will not start a thread, Finish() does all the work itself.
  CipherWorker(BlockRunOperation operation, const RoundKeyTable& roundKeys, bool useThread);
  // Lets the piece in hand finish, then ends the thread; what is left of a run is dropped.
  ~CipherWorker();
  CipherWorker(const CipherWorker&) = delete;
  CipherWorker& operator=(const CipherWorker&) = delete;

  // Hands over a run of whole blocks. The caller leaves the buffer alone until Finish().
  void Begin(std::uint8_t* data, std::size_t blockCount);
  // Ciphers whatever part of the run the thread has not taken yet, then waits for the
  // thread's part. When it returns, the whole run has been ciphered exactly once.
  void Finish();

  bool HasThread() const { return thread_.joinable(); }

  // Blocks taken at a time, by either side: small enough that the caller, once done with
  // its reads and writes, can share the rest of a run rather than sit and wait.
  static constexpr std::size_t kPieceBlocks = 4096;

 private:
  void ThreadLoop();
  // With the lock held: the next piece of the run, or false when none is left.
  bool TakePiece(std::uint8_t*& data, std::size_t& blockCount);

  const BlockRunOperation operation_;
  const RoundKeyTable& roundKeys_;

  std::mutex mutex_;
  std::condition_variable runHandedOver_;
  std::condition_variable piecesDone_;
  std::uint8_t* next_ = nullptr;  // the first block no one has taken yet
  std::size_t blocksLeft_ = 0;    // blocks from next_ that no one has taken yet
  std::size_t piecesInHand_ = 0;  // pieces taken and not yet finished
  bool stopping_ = false;
  std::thread thread_;  // last: started once everything above is in place
};

}  // namespace ferrox
