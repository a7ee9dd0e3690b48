/*
 * Turns the list of interrupted work into a plan for the window: paths to add to the file list,
 * button states with the needed buttons enabled, and one message. PlanResume starts from a copy of
 * the caller's states and, for each item, appends a path not yet listed, enables the matching
 * button and adds a line that Line builds with PercentDone, between the heading and the advice.
 */
#include "app/resume_plan.h"

#include <algorithm>

#include "app/resume_texts.h"
#include "engine/decimal_text.h"

namespace ferrox {
namespace {

// Whole per cents, rounded down, so that 100 means all of it.
std::uint64_t PercentDone(std::uint64_t done, std::uint64_t total) {
  // A zero total gives 0, so the division below never runs with a zero divisor.
  if (total == 0) return 0;
  if (done >= total) return 100;
  const auto percent =
      static_cast<std::uint64_t>(static_cast<long double>(done) * 100 / static_cast<long double>(total));
  // Capped at 99, so 100 appears only through the check above. For example, 999 of 1000 gives
  // 99.9, which truncates to 99.
  return std::min<std::uint64_t>(percent, 99);
}

std::u16string Line(const InterruptedWork& work) {
  std::u16string line = u"\n" + work.path + u"\n";
  line += work.direction == TransformDirection::kEncrypt ? messages::kUnfinishedEncrypting
                                                          : messages::kUnfinishedDecrypting;
  // A done count of 0 still shows "0%"; only an empty optional gives the unknown text.
  if (work.doneBytes) {
    line += messages::kUnfinishedDone + DecimalText(PercentDone(*work.doneBytes, work.totalBytes)) +
            messages::kUnfinishedPercent;
  } else {
    line += messages::kUnfinishedUnknown;
  }
  return line + u"\n";
}

}  // namespace

ResumePlan PlanResume(const std::vector<std::u16string>& listed, const std::vector<InterruptedWork>& work,
                      const ControlStates& states) {
  ResumePlan plan;
  plan.states = states;
  // With no work, the message stays empty and the states come back unchanged.
  if (work.empty()) return plan;
  plan.message = messages::kUnfinishedHeading;
  for (const InterruptedWork& item : work) {
    // Skips a path that is already listed or already added. A duplicate item is listed once but
    // still gets its own message line.
    if (std::find(listed.begin(), listed.end(), item.path) == listed.end() &&
        std::find(plan.newEntries.begin(), plan.newEntries.end(), item.path) == plan.newEntries.end()) {
      plan.newEntries.push_back(item.path);
    }
    // The button that finishes the work must be there to press; none is taken away.
    if (item.direction == TransformDirection::kEncrypt) {
      // Buttons are only ever set to enabled here, never disabled.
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
