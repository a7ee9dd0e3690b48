#include "app/startup_mode.h"

#include <utility>

#include "actions/naming.h"

namespace ferrox {
namespace {

std::u16string FullPath(const std::u16string& path, const FullPathFunction& fullPath) {
  if (path.empty() || !fullPath) return path;
  return fullPath(path);
}

}  // namespace

StartupPlan PlanStartup(const StartupArguments& arguments, const FullPathFunction& fullPath) {
  StartupPlan plan;
  const std::u16string& first = arguments.first;
  if (first == kSwitchRemove) {
    plan.mode = StartupMode::kRemove;
  } else if (arguments.count == 0) {
    plan.mode = StartupMode::kInstall;
  } else if (first == kSwitchCrypt) {
    // "/c" makes no suffix test; an absent path gives one empty entry.
    plan.entry = FullPath(arguments.second, fullPath);
    ApplyCryptSwitch(plan.states);
  } else if (first == kSwitchDecrypt) {
    std::u16string path = FullPath(arguments.second, fullPath);
    if (CarriesEncryptedSuffix(path)) {
      plan.entry = std::move(path);
      ApplyDecryptSwitch(plan.states);
    } else {
      plan.mode = StartupMode::kStopSilently;
    }
  } else if (!first.empty()) {
    plan.entry = FullPath(first, fullPath);
    ApplyBarePath(plan.states, *plan.entry);
  }
  // Otherwise (arguments that split into nothing usable) the window opens empty.
  return plan;
}

}  // namespace ferrox
