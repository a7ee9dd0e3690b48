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

// The whole 64-bit size that a directory search reports for the path; nothing when the
// search finds nothing.
std::optional<std::uint64_t> FileSizeOf(ActionPlatform& platform, const std::u16string& path);

}  // namespace ferrox
