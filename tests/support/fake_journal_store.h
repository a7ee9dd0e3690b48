#pragma once
// An in-memory JournalStore for tests. Journals are files of the FakeFileAccess it is
// given, so every fault and the sudden stop of that double reach them too; creating and
// removing a journal and changing the list are steps of that double's stop.
#include <map>
#include <set>
#include <string>

#include "engine/journal_store.h"
#include "tests/support/fake_file_access.h"

namespace ferrox::test {

class FakeJournalStore : public JournalStore {
 public:
  explicit FakeJournalStore(FakeFileAccess& files) : files_(files) {}

  // Where the journal of a data path lies in the fake: beside it, or in the per-user
  // folder when its folder is read-only.
  static std::u16string BesidePath(const std::u16string& dataPath) { return dataPath + u".journal"; }
  static std::u16string PerUserPath(const std::u16string& dataPath) { return u"per-user/" + dataPath; }
  // The journal of a path, wherever it lies; empty when there is none.
  std::u16string JournalPathOf(const std::u16string& dataPath) const;

  std::unique_ptr<OpenedFile> Create(const std::u16string& dataPath) override;
  FoundJournal Open(const std::u16string& dataPath) override;
  bool Remove(const std::u16string& dataPath) override;
  bool Remember(const PendingWork& work) override;
  bool Forget(const std::u16string& dataPath) override;
  std::vector<PendingWork> ListPending() override;

  // Folders (the part of a path before its last '/') that refuse new files.
  std::set<std::u16string> readOnlyFolders;
  bool failCreate = false;
  bool failRemove = false;
  bool failRemember = false;
  bool unreadableJournal = false;
  std::map<std::u16string, PendingWork> pending;

 private:
  FakeFileAccess& files_;
};

}  // namespace ferrox::test
