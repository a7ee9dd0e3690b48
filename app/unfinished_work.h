#pragma once
// Work that an earlier run began and did not end (the process killed, the session ended,
// the power cut): found at start-up in the per-user list, put into the file list, and
// told to the user in one message with what to do.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "actions/action_platform.h"
#include "engine/journal_store.h"
#include "engine/transform_direction.h"
#include "ui/control_states.h"

namespace ferrox {

struct UnfinishedWork {
  std::u16string path;
  TransformDirection direction = TransformDirection::kEncrypt;
  // Bytes known to be done, of `totalBytes` (the file's whole blocks), by the journal's
  // newest record; nothing when the journal cannot tell (missing, damaged, held).
  // Shown only: the resume itself believes nothing before the password has been checked.
  std::optional<std::uint64_t> doneBytes;
  std::uint64_t totalBytes = 0;

  friend bool operator==(const UnfinishedWork&, const UnfinishedWork&) = default;
};

// Every entry of the per-user list, in path order. An entry whose journal and data file
// are both gone is stale and is taken off the list instead.
std::vector<UnfinishedWork> FindUnfinishedWork(JournalStore& journals, ActionPlatform& platform);

struct ResumePlan {
  std::vector<std::u16string> newEntries;  // to append after what the list holds
  ControlStates states;                    // the buttons the work needs, enabled
  std::u16string message;                  // empty when nothing is unfinished
};

// `listed` is what the list already holds (a path from the command line, for instance);
// such a path is not listed twice.
ResumePlan PlanResume(const std::vector<std::u16string>& listed, const std::vector<UnfinishedWork>& work,
                      const ControlStates& states);

}  // namespace ferrox
