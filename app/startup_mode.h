#pragma once
// What the window's creation does with the command line: install or remove the shell
// integration and stop, stop without a word, or open with one path in the list and the
// buttons set for it.
#include <functional>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "ui/control_states.h"

namespace ferrox {

enum class StartupMode {
  kInstall,        // no arguments: install the shell integration, confirm, stop
  kRemove,         // "/u": remove the shell integration, stop, no message
  kStopSilently,   // "/d" without a path that carries the suffix
  kOpenWindow,     // the window opens with `entry` listed and `states` applied
};

struct StartupPlan {
  StartupMode mode = StartupMode::kOpenWindow;
  std::optional<std::u16string> entry;  // set exactly when the window opens with it
  ControlStates states = InitialControlStates();

  bool operator==(const StartupPlan&) const = default;
};

// The full path that a path from the command line names for this process (against its
// current folder); the text itself when none can be made.
using FullPathFunction = std::function<std::u16string(const std::u16string&)>;

// The path to list is first made full with `fullPath` (when given; an empty path stays
// empty), so that the suffix test and the list see the file that the caller named.
StartupPlan PlanStartup(const StartupArguments& arguments, const FullPathFunction& fullPath = {});

}  // namespace ferrox
