#pragma once
// What the per-user list says is unfinished, for the window to show at start-up: each
// file, its direction and how far it got. A list entry whose work is in fact over (the
// file renamed and only its journal left, or neither file nor journal left) is cleared
// here without a word.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_access.h"
#include "engine/journal_store.h"
#include "engine/transform_direction.h"

namespace ferrox {

struct InterruptedWork {
  std::u16string path;
  TransformDirection direction = TransformDirection::kEncrypt;
  // Bytes transformed and the file's size, as the journal says; nothing when it cannot
  // be read. For showing only: the action checks everything again with the password.
  std::optional<std::uint64_t> doneBytes;
  std::uint64_t totalBytes = 0;

  friend bool operator==(const InterruptedWork&, const InterruptedWork&) = default;
};

std::vector<InterruptedWork> FindInterruptedWork(JournalStore& journals, FileAccess& files);

}  // namespace ferrox
