#pragma once
// Gets the password from the source the command line chose.
#include "cli/arguments.h"
#include "cli/console.h"

namespace ferrox::cli {

struct PasswordOutcome {
  SecretText secret;      // status kRead when there is a password
  std::string error;      // what to tell the user otherwise
  int exitStatus = 0;
};

// Asking on the terminal asks twice when encrypting: a typing error would otherwise
// lock the files under a password nobody knows.
PasswordOutcome ObtainPassword(const Options& options);

}  // namespace ferrox::cli
