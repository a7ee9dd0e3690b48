#pragma once
// What the batch actions need of Windows: MoveFileW, the existence tests, the size a
// directory search reports, and the shell's "open" verb.
#include "actions/action_platform.h"

namespace ferrox::win32 {

class Win32ActionPlatform : public ActionPlatform {
 public:
  bool MoveWithoutReplace(const std::u16string& from, const std::u16string& to) override;
  bool FileExists(const std::u16string& path) override;
  bool NameTaken(const std::u16string& path) override;
  std::optional<std::uint64_t> ProbeSize(const std::u16string& path) override;
  void ShellOpen(const std::u16string& path) override;
};

}  // namespace ferrox::win32
