#include "engine/file_transform.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/block_loop.h"
#include "engine/decimal_text.h"
#include "engine/key_state.h"
#include "engine/messages.h"
#include "engine/password_keys.h"
#include "engine/progress_scale.h"
#include "engine/rollback.h"
#include "engine/secure_wipe.h"

namespace ferrox {
namespace {

bool Encrypting(TransformDirection direction) { return direction == TransformDirection::kEncrypt; }

// The number shown is the block's end offset: 16 for the first block of the file.
void ShowBlockFailure(TransformHost& host, TransformDirection direction, const BlockFailure& failure) {
  const char16_t* text = failure.kind == BlockFailure::Kind::kRead
                             ? (Encrypting(direction) ? messages::kEncryptReadFailed : messages::kDecryptReadFailed)
                             : (Encrypting(direction) ? messages::kEncryptWriteFailed : messages::kDecryptWriteFailed);
  host.ShowMessage(text + DecimalText((failure.block + 1) * kBlockSize));
}

// What became of a file whose transform was undone.
struct Undone {
  // False when the file could not be opened again: all of it still holds the transform.
  bool reached = true;
  std::optional<BlockRange> unrestored;
  bool AsItWas() const { return reached && !unrestored; }
};

void ShowWhatBecameOfTheFile(TransformHost& host, TransformDirection direction, const std::u16string& path,
                             const Undone& undone) {
  if (undone.AsItWas()) {
    host.ShowMessage(messages::kLeftAsItWas + path);
    return;
  }
  std::u16string text = messages::kNotRestored + path;
  if (undone.unrestored) {
    text += Encrypting(direction) ? messages::kEncryptedFrom : messages::kDecryptedFrom;
    text += DecimalText(undone.unrestored->first * kBlockSize) + messages::kRangeTo +
            DecimalText(undone.unrestored->end * kBlockSize) + messages::kRestAsItWas;
  } else {
    text += Encrypting(direction) ? messages::kEncryptedWhole : messages::kDecryptedWhole;
  }
  host.ShowMessage(text + messages::kKeepFileAndPassword);
}

// Opens the file again and transforms back its first `blockCount` blocks (all of its
// whole blocks when not given). The writes were each reported done, so a failure of the
// close after them is not taken to undo them.
Undone ReopenAndRollBack(const std::u16string& path, TransformDirection direction,
                         std::optional<std::uint64_t> blockCount, TransformHost& host, FileAccess& files) {
  const std::unique_ptr<OpenedFile> file = files.OpenReadWrite(path);
  if (!file) return {false, std::nullopt};
  if (!blockCount) {
    const std::optional<std::uint64_t> size = file->Size();
    if (!size) {
      file->Close();
      return {false, std::nullopt};
    }
    blockCount = *size / kBlockSize;
  }
  Undone undone{true, RollBack(*file, direction, *blockCount, std::nullopt, host)};
  file->Close();
  return undone;
}

}  // namespace

TransformOutcome TransformFileInPlace(const std::u16string& path, TransformDirection direction, TransformHost& host,
                                      FileAccess& files, CipherThreads threads) {
  const std::unique_ptr<OpenedFile> file = files.OpenReadWrite(path);
  if (!file) {
    host.ShowMessage(messages::kOpenFailed + path);
    return TransformOutcome::kFailed;
  }
  DeriveKeysFromPasswordField(host);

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
  std::optional<BlockFailure> failure;
  Undone undone;
  if (blockCount != 0) {
    BlockLoop loop(direction, host, *file, blockCount, threads == CipherThreads::kAsAvailable);
    failure = loop.Run();
    if (failure) {
      ShowBlockFailure(host, direction, *failure);
      undone.unrestored = RollBack(*file, direction, failure->boundary, failure->inHand, host);
    }
  }
  const bool closed = file->Close();

  // After an undo its writes were each reported done, so a failing close does not
  // change what the second message says.
  if (failure) {
    ShowWhatBecameOfTheFile(host, direction, path, undone);
    return TransformOutcome::kFailed;
  }
  if (!closed) {
    host.ShowMessage(messages::kCloseFailed + DecimalText(blockCount * kBlockSize));
    // Nothing was written to a file without a whole block.
    if (blockCount != 0) {
      ShowWhatBecameOfTheFile(host, direction, path, ReopenAndRollBack(path, direction, blockCount, host, files));
    }
    return TransformOutcome::kFailed;
  }
  return blockCount == 0 ? TransformOutcome::kTooShort : TransformOutcome::kDone;
}

bool RestoreFileInPlace(const std::u16string& path, TransformDirection direction, TransformHost& host,
                        FileAccess& files) {
  const Undone undone = ReopenAndRollBack(path, direction, std::nullopt, host, files);
  ShowWhatBecameOfTheFile(host, direction, path, undone);
  return undone.AsItWas();
}

bool EncryptFileInPlace(const std::u16string& path, TransformHost& host, FileAccess& files) {
  return TransformFileInPlace(path, TransformDirection::kEncrypt, host, files) == TransformOutcome::kDone;
}

bool DecryptFileInPlace(const std::u16string& path, TransformHost& host, FileAccess& files) {
  return TransformFileInPlace(path, TransformDirection::kDecrypt, host, files) == TransformOutcome::kDone;
}

}  // namespace ferrox
