/*
 * Decrypts an encrypted file's first block in memory and compares it with the signature its plain
 * name's type calls for, asking the user when it differs; each case it cannot judge lets
 * decryption go ahead.
 */
#include "actions/password_check.h"

#include <array>
#include <cstdint>

#include "actions/action_messages.h"
#include "actions/file_signatures.h"
#include "actions/naming.h"
#include "engine/first_block.h"
#include "engine/secure_wipe.h"

namespace ferrox {
namespace {

// The start of the user's plain text while it is looked at.
struct WipedBlock {
  // Copies are deleted so the plain bytes exist only here, and the destructor wipes them on every
  // return path.
  std::array<std::uint8_t, kBlockSize> bytes{};
  WipedBlock() = default;
  WipedBlock(const WipedBlock&) = delete;
  WipedBlock& operator=(const WipedBlock&) = delete;
  ~WipedBlock() { SecureWipe(bytes.data(), bytes.size()); }
};

}  // namespace

bool PasswordLooksRight(const std::u16string& entry, ActionWindow& window, FileAccess& files,
                        JournalStore* journals) {
  const std::u16string plain = PlainName(entry);
  const FileSignature* signature = SignatureForName(plain);
  if (signature == nullptr) return true;
  if (journals != nullptr && journals->Open(entry).state != FoundJournal::State::kNone) return true;
  WipedBlock block;
  if (!DecryptFirstBlock(entry, window, files, block.bytes)) return true;
  if (BlockCarriesSignature(*signature, block.bytes)) return true;
  // The extension keeps the case it has in the name, e.g. ".PDF" for "report.PDF".
  std::u16string question = messages::kUnlikeTypeBefore;
  question += u'.';
  question += LastExtension(plain);
  question += messages::kUnlikeTypeAfter;
  return window.AskYesNo(question + entry);
}

}  // namespace ferrox
