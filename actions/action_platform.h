#pragma once
// What the batch actions need of the platform besides the file calls of the transform.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "actions/naming.h"

namespace ferrox {

class ActionPlatform {
 public:
  virtual ~ActionPlatform() = default;
  // Renames a file; never replaces anything that bears the new name.
  virtual bool MoveWithoutReplace(const std::u16string& from, const std::u16string& to) = 0;
  // A file, not a directory, exists under the name; symbolic links are followed.
  virtual bool FileExists(const std::u16string& path) = 0;
  // Anything at all bears the name: a file, a directory, a link (dangling ones too).
  virtual bool NameTaken(const std::u16string& path) = 0;
  // The size a directory search reports for the name; nothing when the search finds none.
  virtual std::optional<std::uint64_t> ProbeSize(const std::u16string& path) = 0;
  // Hands the file to the shell's "open" verb; the outcome is not reported.
  virtual void ShellOpen(const std::u16string& path) = 0;
  // What ends the folder part of a path, where the duplicate name puts its prefix.
  virtual std::u16string_view FolderSeparators() { return kWindowsFolderSeparators; }
};

}  // namespace ferrox
