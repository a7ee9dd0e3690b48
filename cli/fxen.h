#pragma once
// The console tool from its arguments (UTF-8, without the program name) to its exit
// status. The platform's pieces come in through the functions of cli/console.h.
#include <string>
#include <vector>

#include "actions/action_platform.h"
#include "engine/file_access.h"
#include "engine/journal_store.h"

namespace ferrox::cli {

// With a journal store every file is worked on under its journal, so that an interrupted
// run is finished by the same command.
int RunFxen(const std::vector<std::string>& arguments, ActionPlatform& platform, FileAccess& files,
            JournalStore* journals);

}  // namespace ferrox::cli
