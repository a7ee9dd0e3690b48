#pragma once
// Journals on Windows: "<file name>.fxjournal" beside the data file, hidden; when that
// folder refuses a new file, the same name under the per-user folder
// (%LOCALAPPDATA%\Ferrox\journals) in a tree that mirrors the data file's full path
// ("C:\dir\a.txt" gives "...\journals\C\dir\a.txt.fxjournal", "\\server\share\a.txt"
// gives "...\journals\UNC\server\share\a.txt.fxjournal"), so that no two files share one.
// The per-user list of unfinished work is the registry key
// HKEY_CURRENT_USER\Software\Ferrox\PendingWork: one REG_BINARY value per data file,
// named by its path, holding platform/common/pending_record.h.
#include <string>

#include "engine/journal_store.h"

namespace ferrox::win32 {

inline constexpr char16_t kJournalSuffix[] = u".fxjournal";
inline constexpr wchar_t kPendingWorkKeyPath[] = L"Software\\Ferrox\\PendingWork";

class Win32JournalStore : public JournalStore {
 public:
  // The per-user folder and list key above.
  Win32JournalStore();
  // Another per-user folder and another key under HKEY_CURRENT_USER (for tests).
  Win32JournalStore(std::u16string perUserFolder, std::u16string listKeyPath);

  std::unique_ptr<OpenedFile> Create(const std::u16string& dataPath) override;
  FoundJournal Open(const std::u16string& dataPath) override;
  bool Remove(const std::u16string& dataPath) override;
  bool Remember(const PendingWork& work) override;
  bool Forget(const std::u16string& dataPath) override;
  std::vector<PendingWork> ListPending() override;

  // Where the journal of `dataPath` lies in each place, as long-path names ("\\?\");
  // empty when the path cannot have one there.
  std::u16string BesidePath(const std::u16string& dataPath) const;
  std::u16string PerUserPath(const std::u16string& dataPath) const;

 private:
  std::u16string perUserFolder_;
  std::u16string listKeyPath_;
};

}  // namespace ferrox::win32
