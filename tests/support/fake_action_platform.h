#pragma once
// An ActionPlatform for tests over the files of a FakeFileAccess, so that what the
// transform writes is what gets renamed. Adds what the file double lacks: renames,
// directories, and sizes a directory search reports that differ from the bytes held
// (files of several GiB without the memory). Renames and shell calls are logged in the
// window double's log, so tests see them in order with everything else.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "actions/action_platform.h"
#include "tests/support/fake_action_window.h"
#include "tests/support/fake_file_access.h"

namespace ferrox::test {

class FakeActionPlatform : public ActionPlatform {
 public:
  FakeActionPlatform(FakeFileAccess& files, ActionLog& log) : files_(files), log_(log) {}

  // A file under the name, as FakeFileAccess holds it and no rename has taken it away.
  bool HasFile(const std::u16string& path) const;
  // The bytes of the file now under the name (the test fails when there is none).
  const std::vector<std::uint8_t>& Bytes(const std::u16string& path) const;
  void AddDirectory(const std::u16string& path) { directories_.insert(path); }

  bool MoveWithoutReplace(const std::u16string& from, const std::u16string& to) override;
  bool FileExists(const std::u16string& path) override { return HasFile(path); }
  bool NameTaken(const std::u16string& path) override;
  std::optional<std::uint64_t> ProbeSize(const std::u16string& path) override;
  void ShellOpen(const std::u16string& path) override;

  // What a directory search reports under a name instead of the length of its bytes.
  std::map<std::u16string, std::uint64_t> probeSizes;
  // Renames to these names fail although the names are free (the file system refuses).
  std::set<std::u16string> refusedTargets;

 private:
  FakeFileAccess& files_;
  ActionLog& log_;
  // Names that FakeFileAccess still holds but a rename has taken away; their files
  // no longer open.
  std::set<std::u16string> movedAway_;
  std::set<std::u16string> directories_;
};

}  // namespace ferrox::test
