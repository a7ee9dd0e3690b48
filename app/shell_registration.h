#pragma once
// Writing and removing the shell integration through a registry layer.
#include <string>
#include <string_view>
#include <vector>

#include "app/registry_layer.h"

namespace ferrox {

struct InstallResult {
  bool installed = false;
  // Where the keys went when installed: the classes root, or the user's own classes
  // when the classes root refused (writing there needs administrator rights).
  RegistryRoot root = RegistryRoot::kClassesRoot;
  // Every refusal met on the way, in order; when not installed, what the user is shown.
  std::vector<RegistryError> errors;
};

// Writes the eight keys under the classes root; when a key there cannot be created or
// written, writes all eight under the user's own classes instead. Keys written before a
// refusal stay.
InstallResult InstallShellKeys(RegistryLayer& registry, std::u16string_view programPath,
                               std::u16string_view makerAddress);

// Deletes the four keys from the user's own classes, then from the classes root (whose
// view shows the user's keys first, so this order reaches the machine-wide ones too).
// Missing keys and refusals are passed over.
void RemoveShellKeys(RegistryLayer& registry);

// The text of the error box for a failed installation: one line per refusal.
std::u16string InstallErrorText(const std::vector<RegistryError>& errors);

}  // namespace ferrox
