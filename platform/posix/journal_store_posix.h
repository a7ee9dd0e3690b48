#pragma once
// Journals on POSIX systems: ".<file name>.fxjournal" beside the data file (hidden by
// its leading dot); when that folder refuses a new file, "<file name>.fxjournal" under
// the per-user folder ($XDG_STATE_HOME/ferrox, or ~/.local/state/ferrox) in the tree
// journals/ that mirrors the data file's absolute path. A journal is locked (flock) by
// the one process that works with it.
// The per-user list of unfinished work is the tree pending/ beside journals/: one file
// per data file, at its mirrored path with ".pending", holding the record of
// platform/common/pending_record.h followed by the data path as given, in UTF-16LE.
#include <string>

#include "engine/journal_store.h"

namespace ferrox::posix {

class PosixJournalStore : public JournalStore {
 public:
  // The per-user folder above.
  PosixJournalStore();
  // Another per-user folder (for tests); it is created when first needed.
  explicit PosixJournalStore(std::string perUserFolder);

  std::unique_ptr<OpenedFile> Create(const std::u16string& dataPath) override;
  FoundJournal Open(const std::u16string& dataPath) override;
  bool Remove(const std::u16string& dataPath) override;
  bool Remember(const PendingWork& work) override;
  bool Forget(const std::u16string& dataPath) override;
  std::vector<PendingWork> ListPending() override;

  // Where the journal of `dataPath` lies in each place; empty when the path cannot
  // have one there.
  std::string BesidePath(const std::u16string& dataPath) const;
  std::string PerUserPath(const std::u16string& dataPath) const;

 private:
  std::string MirrorPath(const std::string& tree, const std::u16string& dataPath, const char* suffix) const;

  std::string perUserFolder_;
};

// $XDG_STATE_HOME/ferrox when that is an absolute path, else $HOME/.local/state/ferrox;
// empty when neither is known.
std::string DefaultPerUserFolder();

}  // namespace ferrox::posix
