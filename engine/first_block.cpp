/*
 * Reads the first block of a file and decrypts it in place with keys derived from the host's
 * password field. On any failure it zeroes the buffer, so no partly read bytes are left behind.
 */
#include "engine/first_block.h"

#include <memory>
#include <optional>

#include "engine/key_state.h"
#include "engine/password_keys.h"
#include "engine/secure_wipe.h"

namespace ferrox {

bool DecryptFirstBlock(const std::u16string& path, TransformHost& host, FileAccess& files,
                       std::span<std::uint8_t, kBlockSize> block) {
  const std::unique_ptr<OpenedFile> file = files.OpenReadWrite(path);
  if (!file) {
    SecureWipe(block.data(), block.size());
    return false;
  }
  const std::optional<std::size_t> read = file->ReadAt(0, block.data(), block.size());
  file->Close();
  if (!read || *read != block.size()) {
    SecureWipe(block.data(), block.size());
    return false;
  }
  // Keys are derived only once a whole block is in hand.
  DeriveKeysFromPasswordField(host);
  DecryptBlock(block.data());
  return true;
}

}  // namespace ferrox
