/*
 * Finds work an earlier run left unfinished and plans how start-up shows it. FindUnfinishedWork
 * walks the store's pending list, drops entries whose journal and data file are both gone, and
 * reads each remaining journal through ReadProgress for its direction and progress. It then sorts
 * the results by path. PlanResume turns that list into new list entries, enabled buttons and one
 * message, whose per-file lines Line builds with PercentDone.
 */
#include "app/unfinished_work.h"

#include <algorithm>

#include "app/resume_texts.h"
#include "engine/decimal_text.h"
#include "engine/journal_reader.h"

namespace ferrox {
namespace {

// How far the work had come: the newest record that is whole says that everything
// before its hot zone is done. No record yet: nothing is done.
void ReadProgress(JournalStore& journals, UnfinishedWork& work) {
  FoundJournal found = journals.Open(work.path);
  // Any other journal state leaves the pending entry's direction, a total of 0 and doneBytes
  // empty, so the line reads "unknown".
  if (found.state != FoundJournal::State::kOpened || !found.file) return;
  const JournalReading reading = ReadJournal(*found.file);
  found.file->Close();
  // Without a valid header, doneBytes stays empty as well.
  if (!reading.header) return;
  const JournalHeader& header = reading.header->header;
  // The journal header's direction replaces the one from the pending list.
  work.direction = header.direction;
  work.totalBytes = header.BlocksEnd();
  std::optional<JournalRecord> newest;
  // Empty slots, meaning records that are not whole, are skipped. The record with the highest
  // sequence wins.
  for (const std::optional<DecodedRecord>& slot : reading.slots) {
    if (slot && (!newest || slot->record.sequence > newest->sequence)) newest = slot->record;
  }
  // The zone start is clamped to the total. For example, 5000 of 4096 becomes 4096, which shows
  // 100%. A header with no whole record gives 0, shown as 0% rather than unknown.
  work.doneBytes = newest ? std::min(newest->zoneStart, work.totalBytes) : 0;
}

// Whole per cents, rounded down, so that 100 means all of it.
std::uint64_t PercentDone(std::uint64_t done, std::uint64_t total) {
  // Same rule as in the resume plan: a zero total gives 0, reaching the total gives 100, and
  // anything short of it is truncated and capped at 99.
  if (total == 0) return 0;
  if (done >= total) return 100;
  const auto percent = static_cast<std::uint64_t>(static_cast<long double>(done) * 100 / static_cast<long double>(total));
  return std::min<std::uint64_t>(percent, 99);
}

std::u16string Line(const UnfinishedWork& work) {
  std::u16string line = u"\n" + work.path + u"\n";
  line += work.direction == TransformDirection::kEncrypt ? messages::kUnfinishedEncrypting
                                                          : messages::kUnfinishedDecrypting;
  // A done count of 0 still shows a percentage; only an empty optional gives the unknown text.
  if (work.doneBytes) {
    line += messages::kUnfinishedDone + DecimalText(PercentDone(*work.doneBytes, work.totalBytes)) + messages::kUnfinishedPercent;
  } else {
    line += messages::kUnfinishedUnknown;
  }
  return line + u"\n";
}

}  // namespace

std::vector<UnfinishedWork> FindUnfinishedWork(JournalStore& journals, ActionPlatform& platform) {
  std::vector<UnfinishedWork> found;
  for (const PendingWork& pending : journals.ListPending()) {
    // Starts with no progress known and a total of 0, until ReadProgress fills them in.
    UnfinishedWork work{pending.dataPath, pending.direction, std::nullopt, 0};
    // Any journal state other than kNone counts as present, including one that cannot be opened or
    // read.
    const bool hasJournal = journals.Open(work.path).state != FoundJournal::State::kNone;
    // An entry is stale only when neither the journal nor the data file exists. Forget removes it
    // from the per-user list and it is not reported.
    if (!hasJournal && !platform.NameTaken(work.path)) {
      journals.Forget(work.path);
      continue;
    }
    ReadProgress(journals, work);
    found.push_back(std::move(work));
  }
  // Ordered by the paths' UTF-16 code units, not by locale.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return found;
}

ResumePlan PlanResume(const std::vector<std::u16string>& listed, const std::vector<UnfinishedWork>& work,
                      const ControlStates& states) {
  ResumePlan plan;
  plan.states = states;
  if (work.empty()) return plan;
  plan.message = messages::kUnfinishedHeading;
  for (const UnfinishedWork& item : work) {
    // Skips a path that is already listed or already added. A duplicate item is listed once but
    // still gets its own line.
    if (std::find(listed.begin(), listed.end(), item.path) == listed.end() &&
        std::find(plan.newEntries.begin(), plan.newEntries.end(), item.path) == plan.newEntries.end()) {
      plan.newEntries.push_back(item.path);
    }
    // The button that finishes the work must be there to press; none is taken away.
    if (item.direction == TransformDirection::kEncrypt) {
      // Buttons are only set to enabled; none that the caller enabled is turned off.
      plan.states.cryptEnabled = true;
    } else {
      plan.states.decryptEnabled = true;
    }
    plan.message += Line(item);
  }
  plan.message += messages::kUnfinishedAdvice;
  return plan;
}

}  // namespace ferrox
