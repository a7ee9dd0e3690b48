#pragma once
// Gets the password from the source the command line chose.
#include "cli/arguments.h"
#include "cli/console.h"

namespace ferrox::cli {

struct PasswordOutcome {
  SecretText secret;
  std::string error;  // what to tell the user when there is no password to use
  int exitStatus = 0;

  bool Obtained() const { return error.empty(); }
};

// Asking on the terminal asks twice when encrypting: a typing error would otherwise
// lock the files under a password nobody knows.
PasswordOutcome ObtainPassword(const Options& options);

}  // namespace ferrox::cli
