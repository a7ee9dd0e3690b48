/*
 * Keeps each journal as a file of the FakeFileAccess it was given and the pending-work list as a
 * map in the store itself. Create, Remove, Remember and Forget call TakeStep only after their own
 * checks pass, so a refused call uses no step of the stop. Reaching the stop makes them fail with
 * nothing changed.
 */
#include "tests/support/fake_journal_store.h"

namespace ferrox::test {
namespace {

// The part of the path before its last '/', or empty when there is no '/'; it is compared against
// readOnlyFolders.
std::u16string FolderOf(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

}  // namespace

std::u16string FakeJournalStore::JournalPathOf(const std::u16string& dataPath) const {
  // A journal beside the data wins when both places hold one.
  if (files_.Exists(BesidePath(dataPath))) return BesidePath(dataPath);
  if (files_.Exists(PerUserPath(dataPath))) return PerUserPath(dataPath);
  return {};
}

std::unique_ptr<OpenedFile> FakeJournalStore::Create(const std::u16string& dataPath) {
  // A journal found in either place blocks a new one, so an existing journal is never replaced or
  // doubled.
  if (failCreate || !JournalPathOf(dataPath).empty() || !files_.TakeStep()) return nullptr;
  const std::u16string path =
      readOnlyFolders.count(FolderOf(dataPath)) != 0 ? PerUserPath(dataPath) : BesidePath(dataPath);
  files_.Add(path, {});
  return files_.OpenReadWrite(path);
}

FoundJournal FakeJournalStore::Open(const std::u16string& dataPath) {
  FoundJournal found;
  const std::u16string path = JournalPathOf(dataPath);
  if (path.empty()) return found;
  // A failed open and unreadableJournal both give kUnreadable; with no journal at all, `found`
  // stays as default-constructed.
  found.file = unreadableJournal ? nullptr : files_.OpenReadWrite(path);
  found.state = found.file ? FoundJournal::State::kOpened : FoundJournal::State::kUnreadable;
  return found;
}

bool FakeJournalStore::Remove(const std::u16string& dataPath) {
  const std::u16string path = JournalPathOf(dataPath);
  // No journal counts as success and takes no step.
  if (path.empty()) return true;
  if (failRemove || !files_.TakeStep()) return false;
  files_.Remove(path);
  return true;
}

bool FakeJournalStore::Remember(const PendingWork& work) {
  if (failRemember || !files_.TakeStep()) return false;
  // A second Remember for the same data path replaces the first entry.
  pending[work.dataPath] = work;
  return true;
}

bool FakeJournalStore::Forget(const std::u16string& dataPath) {
  if (pending.count(dataPath) == 0) return true;
  if (!files_.TakeStep()) return false;
  pending.erase(dataPath);
  return true;
}

std::vector<PendingWork> FakeJournalStore::ListPending() {
  std::vector<PendingWork> list;
  // Listed in the map's order, that is by data path.
  for (const auto& [path, work] : pending) list.push_back(work);
  return list;
}

}  // namespace ferrox::test
