/*
 * Renames files held by a FakeFileAccess without taking them out of it. A moved file is copied to
 * the new name, and the old name is hidden by movedAway_ and made unopenable with failOpen, so
 * HasFile and OpenReadWrite both treat it as gone. NameTaken and ProbeSize also consult the
 * directory set, and every rename attempt, failed or not, and every shell open goes into the
 * shared log.
 */
#include "tests/support/fake_action_platform.h"

#include <stdexcept>

namespace ferrox::test {

bool FakeActionPlatform::HasFile(const std::u16string& path) const {
  return files_.Exists(path) && movedAway_.count(path) == 0;
}

const std::vector<std::uint8_t>& FakeActionPlatform::Bytes(const std::u16string& path) const {
  if (!HasFile(path)) throw std::logic_error("FakeActionPlatform: no file under that name");
  return files_.File(path).bytes;
}

bool FakeActionPlatform::MoveWithoutReplace(const std::u16string& from, const std::u16string& to) {
  // A rename needs the source present and the target free of both files and directories; a name in
  // refusedTargets fails it even then.
  const bool ok = HasFile(from) && !NameTaken(to) && refusedTargets.count(to) == 0;
  if (ok) {
    FakeFile moved = files_.File(from);
    // The copy overwrites the fresh identity that Add gives, so the file keeps the identity it had
    // under `from`.
    files_.Add(to, {}) = moved;
    // A name that was once moved away counts as a file again once something is renamed onto it.
    movedAway_.erase(to);
    movedAway_.insert(from);
    files_.File(from).failOpen = true;
    // A size set for probing follows the file to its new name.
    if (const auto size = probeSizes.find(from); size != probeSizes.end()) {
      probeSizes[to] = size->second;
      probeSizes.erase(from);
    }
  }
  log_.push_back(ActionEvent::Move(from, to, ok));
  return ok;
}

bool FakeActionPlatform::NameTaken(const std::u16string& path) {
  return HasFile(path) || directories_.count(path) != 0;
}

std::optional<std::uint64_t> FakeActionPlatform::ProbeSize(const std::u16string& path) {
  // A directory probes as size 0, before any file check.
  if (directories_.count(path) != 0) return 0;
  if (!HasFile(path)) return std::nullopt;
  if (const auto size = probeSizes.find(path); size != probeSizes.end()) return size->second;
  return files_.File(path).bytes.size();
}

void FakeActionPlatform::ShellOpen(const std::u16string& path) { log_.push_back(ActionEvent::ShellOpen(path)); }

}  // namespace ferrox::test
