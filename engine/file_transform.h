#pragma once
// Encrypts or decrypts one file in place: every whole 16-byte block at its own offset,
// the last (size mod 16) bytes left as they are, no header. All or nothing: at the first
// block that cannot be read or written, or when the file cannot be closed, the failure
// is shown, every block already transformed is transformed back, and a second message
// says whether the file is as it was or which range of it may still hold the transform.
// The file may then not be renamed.
#include <string>

#include "engine/block_run.h"
#include "engine/file_access.h"
#include "engine/transform_direction.h"
#include "engine/transform_host.h"

namespace ferrox {

enum class TransformOutcome {
  kDone,      // every whole block read, transformed and written, the file closed
  kFailed,    // a failure that has been shown to the user
  kTooShort,  // under 16 bytes: nothing read or written, nothing shown
};

// Whether the block arithmetic of a large file may take a second core.
enum class CipherThreads { kAsAvailable, kOne };

// Reads the password text once, after the open, and derives the round keys from it.
TransformOutcome TransformFileInPlace(const std::u16string& path, TransformDirection direction, TransformHost& host,
                                      FileAccess& files, CipherThreads threads = CipherThreads::kAsAvailable);

// Undoes a finished TransformFileInPlace of the given direction with the round keys it
// left in place (the password field is not read), and shows what became of the file.
// True when the file is as it was before that transform.
bool RestoreFileInPlace(const std::u16string& path, TransformDirection direction, TransformHost& host,
                        FileAccess& files);

// True exactly when the file may now be renamed.
bool EncryptFileInPlace(const std::u16string& path, TransformHost& host, FileAccess& files);
bool DecryptFileInPlace(const std::u16string& path, TransformHost& host, FileAccess& files);

}  // namespace ferrox
