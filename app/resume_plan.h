#pragma once
// Work that an earlier run began and did not end (the process killed, the session ended,
// the power cut), as FindInterruptedWork gives it at start-up: put into the file list,
// and told to the user in one message with what to do.
#include <string>
#include <vector>

#include "engine/interrupted_work.h"
#include "ui/control_states.h"

namespace ferrox {

struct ResumePlan {
  std::vector<std::u16string> newEntries;  // to append after what the list holds
  ControlStates states;                    // the buttons the work needs, enabled
  std::u16string message;                  // empty when nothing is unfinished
};

// `listed` is what the list already holds (a path from the command line, for instance);
// such a path is not listed twice.
ResumePlan PlanResume(const std::vector<std::u16string>& listed, const std::vector<InterruptedWork>& work,
                      const ControlStates& states);

}  // namespace ferrox
