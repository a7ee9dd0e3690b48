#pragma once
// The three batch actions behind the buttons "Шифровать", "Расшифровать" and "Открыть".
// Each goes once through the entries the list holds when it starts, in list order, and
// closes the window at the end; an empty list does nothing at all.
#include <cstdint>
#include <optional>
#include <string>

#include "actions/action_platform.h"
#include "actions/action_window.h"
#include "engine/file_access.h"
#include "engine/journal_store.h"

namespace ferrox {

struct ActionContext {
  ActionWindow& window;
  ActionPlatform& platform;
  FileAccess& files;
  // With a store, every file is worked on under a journal, so that work cut short is
  // finished by the same action later; without one, it is not.
  JournalStore* journals = nullptr;
};

void ButtonCryptClick(ActionContext& context);
void ButtonDecryptClick(ActionContext& context);
void ButtonOpenClick(ActionContext& context);

// What became of one entry.
enum class EntryOutcome {
  kPassedOver,  // decrypting an entry without the suffix: nothing happened at all
  kRenamed,     // transformed and given its new name
  kFailed,      // a failure has been shown and the file keeps its name
};

struct EntryResult {
  EntryOutcome outcome;
  std::u16string newName;  // the name given or meant to be given; empty when passed over
};

// The per-entry steps of Encrypt and Decrypt on their own, for a front end without a
// list: the same checks, transform, rename and undo; the batch bar is stepped as well.
EntryResult EncryptEntry(ActionContext& context, const std::u16string& entry);
EntryResult DecryptEntry(ActionContext& context, const std::u16string& entry);

// The whole 64-bit size that a directory search reports for the path; nothing when the
// search finds nothing.
std::optional<std::uint64_t> FileSizeOf(ActionPlatform& platform, const std::u16string& path);

}  // namespace ferrox
