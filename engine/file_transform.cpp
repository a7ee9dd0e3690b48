#include "engine/file_transform.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/block_kernels.h"
#include "engine/key_state.h"
#include "engine/messages.h"
#include "engine/progress_scale.h"
#include "engine/secure_wipe.h"

namespace ferrox {
namespace {

// Blocks per read and write. One system call per 16-byte block made a large file take
// minutes; 1 MiB runs cost next to nothing beside the cipher and still let the window
// process its messages many times a second.
constexpr std::size_t kRunBlocks = (std::size_t{1} << 20) / kBlockSize;

std::u16string Decimal(std::uint64_t value) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

// The run buffer holds the plain text of the user's file at some point, so it is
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

// The block loop of one opened file. Each run goes read, cipher, write, and the three
// steps share nothing but the buffer and the (read-only) round keys, so ciphering one
// run while the next is read can be added without touching the failure rules.
class BlockLoop {
 public:
  BlockLoop(TransformDirection direction, TransformHost& host, OpenedFile& file, std::uint64_t blockCount)
      : direction_(direction),
        host_(host),
        file_(file),
        blockCount_(blockCount),
        progress_(blockCount),
        buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(blockCount, kRunBlocks)) * kBlockSize) {}

  // Works through every block once; true when the last block was both read and written.
  bool Run() {
    for (std::uint64_t first = 0; first < blockCount_;) {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(blockCount_ - first, kRunBlocks));
      host_.ProcessPendingMessages();
      if (const std::uint32_t steps = progress_.Steps(first, first + count); steps != 0) host_.StepFileProgress(steps);
      host_.ProcessPendingMessages();
      TransformRun(first, count);
      first += count;
    }
    return lastBlockDone_;
  }

 private:
  void TransformRun(std::uint64_t first, std::size_t count) {
    std::uint8_t* data = buffer_.Data();
    const std::size_t bytes = count * kBlockSize;
    const std::uint64_t offset = first * kBlockSize;
    const std::optional<std::size_t> read = file_.ReadAt(offset, data, bytes);
    if (!read || *read != bytes) {
      // A shortened file or a bad spot: only a block-by-block pass can tell which blocks
      // are readable and give each failed one its own message.
      RedoRunBlockByBlock(first, count);
      return;
    }
    Cipher(data, count);
    if (file_.WriteAt(offset, data, bytes)) {
      lastBlockDone_ = true;
      return;
    }
    // Part of the run may already hold the new bytes; reading it again would transform
    // those twice. The buffer still holds the whole run transformed once.
    RedoWritesBlockByBlock(first, count);
  }

  void RedoRunBlockByBlock(std::uint64_t first, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t* block = buffer_.Data() + i * kBlockSize;
      const std::uint64_t index = first + i;
      const std::optional<std::size_t> read = file_.ReadAt(index * kBlockSize, block, kBlockSize);
      if (!read || *read != kBlockSize) {
        ShowBlockFailure(ReadFailedText(), index);
        continue;
      }
      Cipher(block, 1);
      WriteBlock(index, block);
    }
  }

  void RedoWritesBlockByBlock(std::uint64_t first, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) WriteBlock(first + i, buffer_.Data() + i * kBlockSize);
  }

  void WriteBlock(std::uint64_t index, const std::uint8_t* block) {
    if (file_.WriteAt(index * kBlockSize, block, kBlockSize)) {
      lastBlockDone_ = true;
    } else {
      ShowBlockFailure(WriteFailedText(), index);
    }
  }

  void Cipher(std::uint8_t* data, std::size_t count) const {
    if (direction_ == TransformDirection::kEncrypt) {
      EncryptBlocks(RoundKeys, data, count);
    } else {
      DecryptBlocks(RoundKeys, data, count);
    }
  }

  // The number shown is the block's end offset: 16 for the first block of the file.
  void ShowBlockFailure(const char16_t* text, std::uint64_t index) {
    lastBlockDone_ = false;
    host_.ShowMessage(text + Decimal((index + 1) * kBlockSize));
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
  const ProgressScale progress_;
  WipedBuffer buffer_;
  bool lastBlockDone_ = false;
};

void DeriveKeysFromPasswordField(TransformHost& host) {
  std::u16string password = host.PasswordText();
  PrepareKey(password);
  SecureWipe(password);
  ExpandKey();
}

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
    host.ShowMessage(messages::kCloseFailed + Decimal(blockCount * kBlockSize));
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
