#pragma once
// Encrypts or decrypts one file in place: every whole 16-byte block at its own offset,
// the last (size mod 16) bytes left as they are, no header. Failures are shown through
// the host with their fixed texts and never stop the work on the file.
#include <string>

#include "engine/file_access.h"
#include "engine/transform_direction.h"
#include "engine/transform_host.h"

namespace ferrox {

enum class TransformOutcome {
  kDone,      // at least one block, the last block read and written, the file closed
  kFailed,    // a failure that has been shown to the user
  kTooShort,  // under 16 bytes: nothing read or written, nothing shown
};

enum class KeySource {
  kPasswordField,  // read the password text after the open and derive the keys afresh
  kCurrentKeys,    // use the round keys in place (undoing the transform just made)
};

TransformOutcome TransformFileInPlace(const std::u16string& path, TransformDirection direction, KeySource keySource,
                                      TransformHost& host, FileAccess& files);

// True exactly when the file may now be renamed.
bool EncryptFileInPlace(const std::u16string& path, TransformHost& host, FileAccess& files);
bool DecryptFileInPlace(const std::u16string& path, TransformHost& host, FileAccess& files);

}  // namespace ferrox
