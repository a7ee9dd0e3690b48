#pragma once
// The console tool from its arguments (UTF-8, without the program name) to its exit
// status. The platform's pieces come in through the functions of cli/console.h.
#include <string>
#include <vector>

#include "actions/action_platform.h"
#include "engine/file_access.h"

namespace ferrox::cli {

int RunFxen(const std::vector<std::string>& arguments, ActionPlatform& platform, FileAccess& files);

}  // namespace ferrox::cli
