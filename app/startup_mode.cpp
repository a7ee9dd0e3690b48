#include "app/startup_mode.h"

#include "actions/naming.h"

namespace ferrox {

StartupPlan PlanStartup(const StartupArguments& arguments) {
  StartupPlan plan;
  const std::u16string& first = arguments.first;
  if (first == kSwitchRemove) {
    plan.mode = StartupMode::kRemove;
  } else if (arguments.count == 0) {
    plan.mode = StartupMode::kInstall;
  } else if (first == kSwitchCrypt) {
    // "/c" makes no suffix test; an absent path gives one empty entry.
    plan.entry = arguments.second;
    ApplyCryptSwitch(plan.states);
  } else if (first == kSwitchDecrypt) {
    if (CarriesEncryptedSuffix(arguments.second)) {
      plan.entry = arguments.second;
      ApplyDecryptSwitch(plan.states);
    } else {
      plan.mode = StartupMode::kStopSilently;
    }
  } else if (!first.empty()) {
    plan.entry = first;
    ApplyBarePath(plan.states, first);
  }
  // Otherwise (arguments that split into nothing usable) the window opens empty.
  return plan;
}

}  // namespace ferrox
