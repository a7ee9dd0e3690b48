#pragma once
// The check against a mistyped password before Decrypt or Open writes to a file. The
// format has no check value, but most files announce their type in their first bytes
// and the plain name says which type to expect: a decrypted first block without that
// type's signature means the password is most likely wrong.
#include <string>

#include "actions/action_window.h"
#include "engine/file_access.h"
#include "engine/journal_store.h"

namespace ferrox {

// Whether the encrypted file `entry` may be decrypted. True at once for a type without
// a listed signature, for a file whose earlier work left a journal in `journals` (may be
// null; the journal checks the password itself, and the first block may be decrypted
// already), and when the first block cannot be read (the transform then reports the
// file). Otherwise decrypts the first block in memory with the password field's key;
// when it lacks the signature, asks the user and gives the answer.
bool PasswordLooksRight(const std::u16string& entry, ActionWindow& window, FileAccess& files,
                        JournalStore* journals);

}  // namespace ferrox
