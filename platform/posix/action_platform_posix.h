#pragma once
// The batch actions' platform calls on POSIX systems, for the console tool.
#include "actions/action_platform.h"

namespace ferrox::posix {

class PosixActionPlatform : public ActionPlatform {
 public:
  // Fails when anything bears the new name, also when another program creates it at
  // the last moment; errno then says why.
  bool MoveWithoutReplace(const std::u16string& from, const std::u16string& to) override;
  bool FileExists(const std::u16string& path) override;
  bool NameTaken(const std::u16string& path) override;
  // The size of what the name leads to (links followed).
  std::optional<std::uint64_t> ProbeSize(const std::u16string& path) override;
  // The console tool has no Open action; nothing is handed to a desktop.
  void ShellOpen(const std::u16string& path) override;
  std::u16string_view FolderSeparators() override { return u"/"; }
};

}  // namespace ferrox::posix
