#include "engine/file_transform.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/block_kernels.h"
#include "engine/decimal_text.h"
#include "engine/cipher_worker.h"
#include "engine/key_state.h"
#include "engine/messages.h"
#include "engine/password_keys.h"
#include "engine/progress_scale.h"
#include "engine/secure_wipe.h"

namespace ferrox {
namespace {

// Blocks per read and write. One system call per 16-byte block made a large file take
// minutes; 1 MiB runs cost next to nothing beside the cipher and still let the window
// process its messages many times a second.
constexpr std::size_t kRunBlocks = (std::size_t{1} << 20) / kBlockSize;

// The run buffers hold the plain text of the user's file at some point, so they are
// overwritten before the memory goes back to the heap.
class WipedBuffer {
 public:
  explicit WipedBuffer(std::size_t size) : bytes_(size) {}
  ~WipedBuffer() { SecureWipe(bytes_.data(), bytes_.size()); }
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;
  std::uint8_t* Data() { return bytes_.data(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A second core only pays on files of more than one run, and only where there is one.
bool WorthASecondThread(std::uint64_t runCount) {
  return runCount > 1 && std::thread::hardware_concurrency() != 1;
}

// The block loop of one opened file. Run k is ciphered on the worker while this thread
// reads run k + 1 and writes run k - 1; two buffers take turns. What the user sees is
// that of one run after another: each run has its round of message processing and its
// progress step, then its write and any of its messages, before the next run's round
// begins. A failed read of run k + 1 is only noted when it happens; its block-by-block
// redo waits for its own turn, after run k's write and messages.
class BlockLoop {
 public:
  BlockLoop(TransformDirection direction, TransformHost& host, OpenedFile& file, std::uint64_t blockCount)
      : direction_(direction),
        host_(host),
        file_(file),
        blockCount_(blockCount),
        runCount_((blockCount + kRunBlocks - 1) / kRunBlocks),
        progress_(blockCount),
        runs_{RunBuffer(static_cast<std::size_t>(std::min<std::uint64_t>(blockCount, kRunBlocks))),
              RunBuffer(runCount_ > 1 ? kRunBlocks : 0)},
        cipher_(direction == TransformDirection::kEncrypt ? EncryptBlocks : DecryptBlocks, RoundKeys,
                WorthASecondThread(runCount_)) {}

  // Works through every block once; true when the last block was both read and written.
  bool Run() {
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
      StoreRun(run);
    }
    return lastBlockDone_;
  }

 private:
  struct RunBuffer {
    explicit RunBuffer(std::size_t blocks) : bytes(blocks * kBlockSize) {}
    WipedBuffer bytes;
    bool readWhole = false;
  };

  std::uint64_t FirstBlock(std::uint64_t run) const { return run * kRunBlocks; }
  std::size_t BlockCount(std::uint64_t run) const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(blockCount_ - FirstBlock(run), kRunBlocks));
  }
  RunBuffer& Buffer(std::uint64_t run) { return runs_[run % 2]; }

  void ReadRun(std::uint64_t run) {
    RunBuffer& buffer = Buffer(run);
    const std::size_t bytes = BlockCount(run) * kBlockSize;
    const std::optional<std::size_t> read = file_.ReadAt(FirstBlock(run) * kBlockSize, buffer.bytes.Data(), bytes);
    buffer.readWhole = read && *read == bytes;
  }

  void BeginCipher(std::uint64_t run) {
    RunBuffer& buffer = Buffer(run);
    if (buffer.readWhole) cipher_.Begin(buffer.bytes.Data(), BlockCount(run));
  }

  // Writes a ciphered run, or works through a run that could not be read whole.
  void StoreRun(std::uint64_t run) {
    RunBuffer& buffer = Buffer(run);
    const std::uint64_t first = FirstBlock(run);
    const std::size_t count = BlockCount(run);
    if (!buffer.readWhole) {
      // A shortened file or a bad spot: only a block-by-block pass can tell which blocks
      // are readable and give each failed one its own message.
      RedoRunBlockByBlock(first, count, buffer.bytes.Data());
      return;
    }
    if (file_.WriteAt(first * kBlockSize, buffer.bytes.Data(), count * kBlockSize)) {
      lastBlockDone_ = true;
      return;
    }
    // Part of the run may already hold the new bytes; reading it again would transform
    // those twice. The buffer still holds the whole run transformed once.
    RedoWritesBlockByBlock(first, count, buffer.bytes.Data());
  }

  void RedoRunBlockByBlock(std::uint64_t first, std::size_t count, std::uint8_t* data) {
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t* block = data + i * kBlockSize;
      const std::uint64_t index = first + i;
      const std::optional<std::size_t> read = file_.ReadAt(index * kBlockSize, block, kBlockSize);
      if (!read || *read != kBlockSize) {
        ShowBlockFailure(ReadFailedText(), index);
        continue;
      }
      CipherOneBlock(block);
      WriteBlock(index, block);
    }
  }

  void RedoWritesBlockByBlock(std::uint64_t first, std::size_t count, const std::uint8_t* data) {
    for (std::size_t i = 0; i < count; ++i) WriteBlock(first + i, data + i * kBlockSize);
  }

  void WriteBlock(std::uint64_t index, const std::uint8_t* block) {
    if (file_.WriteAt(index * kBlockSize, block, kBlockSize)) {
      lastBlockDone_ = true;
    } else {
      ShowBlockFailure(WriteFailedText(), index);
    }
  }

  void CipherOneBlock(std::uint8_t* block) const {
    if (direction_ == TransformDirection::kEncrypt) {
      EncryptBlocks(RoundKeys, block, 1);
    } else {
      DecryptBlocks(RoundKeys, block, 1);
    }
  }

  // The number shown is the block's end offset: 16 for the first block of the file.
  void ShowBlockFailure(const char16_t* text, std::uint64_t index) {
    lastBlockDone_ = false;
    host_.ShowMessage(text + DecimalText((index + 1) * kBlockSize));
  }

  const char16_t* ReadFailedText() const {
    return direction_ == TransformDirection::kEncrypt ? messages::kEncryptReadFailed : messages::kDecryptReadFailed;
  }
  const char16_t* WriteFailedText() const {
    return direction_ == TransformDirection::kEncrypt ? messages::kEncryptWriteFailed : messages::kDecryptWriteFailed;
  }

  const TransformDirection direction_;
  TransformHost& host_;
  OpenedFile& file_;
  const std::uint64_t blockCount_;
  const std::uint64_t runCount_;
  const ProgressScale progress_;
  RunBuffer runs_[2];
  // After the buffers, so that it is stopped (and its thread joined) before they go,
  // however the loop is left.
  CipherWorker cipher_;
  bool lastBlockDone_ = false;
};

}  // namespace

TransformOutcome TransformFileInPlace(const std::u16string& path, TransformDirection direction, KeySource keySource,
                                      TransformHost& host, FileAccess& files) {
  const std::unique_ptr<OpenedFile> file = files.OpenReadWrite(path);
  if (!file) {
    host.ShowMessage(messages::kOpenFailed + path);
    return TransformOutcome::kFailed;
  }
  if (keySource == KeySource::kPasswordField) DeriveKeysFromPasswordField(host);

  const std::optional<std::uint64_t> size = file->Size();
  if (!size) {
    // A file whose size cannot be learnt cannot be worked on; to the user that is a
    // file that could not be opened.
    file->Close();
    host.ShowMessage(messages::kOpenFailed + path);
    return TransformOutcome::kFailed;
  }

  const std::uint64_t blockCount = *size / kBlockSize;
  host.SetFileProgressMaximum(ProgressScale(blockCount).Maximum());
  const bool lastBlockDone = blockCount != 0 && BlockLoop(direction, host, *file, blockCount).Run();

  if (!file->Close()) {
    host.ShowMessage(messages::kCloseFailed + DecimalText(blockCount * kBlockSize));
    return TransformOutcome::kFailed;
  }
  if (blockCount == 0) return TransformOutcome::kTooShort;
  return lastBlockDone ? TransformOutcome::kDone : TransformOutcome::kFailed;
}

bool EncryptFileInPlace(const std::u16string& path, TransformHost& host, FileAccess& files) {
  return TransformFileInPlace(path, TransformDirection::kEncrypt, KeySource::kPasswordField, host, files) ==
         TransformOutcome::kDone;
}

bool DecryptFileInPlace(const std::u16string& path, TransformHost& host, FileAccess& files) {
  return TransformFileInPlace(path, TransformDirection::kDecrypt, KeySource::kPasswordField, host, files) ==
         TransformOutcome::kDone;
}

}  // namespace ferrox
