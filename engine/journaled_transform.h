#pragma once
// The in-place transform of one file under a journal, so that work stopped at any moment
// (the process killed, the power cut) is finished by the same action with the same
// password. The journal is made before the first data write and ends after the rename.
// An action that meets a file with a journal finishes that work instead of starting
// over; the other direction, another password, or a journal that is damaged, forged or
// belongs to another file or an older state of it, is refused with a message and the
// file is not written.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/file_access.h"
#include "engine/journal_store.h"
#include "engine/transform_direction.h"
#include "engine/transform_host.h"

namespace ferrox {

struct JournalOptions {
  // 4 KiB units per hot zone: 64 MiB. The journal is two records of 8 bytes per unit,
  // and the file and the journal are each flushed once per zone.
  std::uint32_t zoneUnits = 16384;
};

enum class JournaledOutcome {
  kDone,           // every block transformed and on the disk; rename, then EndJournal()
  kFailed,         // shown to the user; the file is as it was, or its journal finishes it
  kTooShort,       // under 16 bytes: nothing read or written, nothing shown
  kEndedEarlier,   // the work had ended with the rename; its leftover journal is gone
};

// Derives the keys from the password field after the open.
JournaledOutcome TransformWithJournal(const std::u16string& path, const std::u16string& newName,
                                      TransformDirection direction, TransformHost& host, FileAccess& files,
                                      JournalStore& journals, const JournalOptions& options = {});

// Transforms the file back, all of it, with the keys in hand, after TransformWithJournal
// gave kDone and the rename failed. True when the file is as it was and its journal gone.
bool UndoWithJournal(const std::u16string& path, TransformHost& host, FileAccess& files, JournalStore& journals);

// The direction of the work an earlier run left on `path`: the journal's when its header
// reads, else the per-user list's; nothing when neither knows of any. Nothing is written.
std::optional<TransformDirection> UnfinishedDirection(const std::u16string& path, JournalStore& journals);

// After the rename: takes the work off the per-user list, then deletes the journal.
void EndJournal(const std::u16string& path, JournalStore& journals);

}  // namespace ferrox
