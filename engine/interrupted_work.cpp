/*
 * Builds the start-up list of unfinished work by walking each pending entry, opening its data file
 * and its journal, and then keeping, dropping or annotating the entry. An entry with no journal is
 * kept only while the data file still has its recorded identity. An entry whose journal shows the
 * file already under its new name is ended. Progress comes from the highest-sequence record that
 * decodes, without authentication, since no password is at hand.
 */
#include "engine/interrupted_work.h"

#include <memory>

#include "engine/journal_reader.h"
#include "engine/journaled_transform.h"

namespace ferrox {
namespace {

// The identity of the file under `path`, when one opens there.
std::optional<FileIdentity> IdentityOf(FileAccess& files, const std::u16string& path) {
  const std::unique_ptr<OpenedFile> file = files.OpenReadWrite(path);
  if (!file) return std::nullopt;
  std::optional<FileIdentity> identity = file->Identity();
  file->Close();
  return identity;
}

}  // namespace

std::vector<InterruptedWork> FindInterruptedWork(JournalStore& journals, FileAccess& files) {
  std::vector<InterruptedWork> found;
  for (const PendingWork& work : journals.ListPending()) {
    // doneBytes starts empty, so a journal that cannot be opened, or whose header does not decode,
    // shows no progress.
    InterruptedWork item{work.dataPath, work.direction, std::nullopt, 0};
    const std::optional<FileIdentity> identity = IdentityOf(files, work.dataPath);
    FoundJournal journal = journals.Open(work.dataPath);
    if (journal.state == FoundJournal::State::kNone) {
      // Without a journal only the file itself, still there and still the same, is news.
      if (identity == work.identity) {
        found.push_back(item);
      } else {
        journals.Forget(work.dataPath);
      }
      continue;
    }
    if (journal.state == FoundJournal::State::kOpened) {
      const JournalReading reading = ReadJournal(*journal.file);
      journal.file->Close();
      journal.file.reset();
      if (reading.header) {
        const JournalHeader& header = reading.header->header;
        // The data path is gone and the new name holds the same file, so the rename already
        // happened and only the journal is left to end.
        if (!identity && IdentityOf(files, header.newName) == header.identity) {
          EndJournal(work.dataPath, journals);
          continue;
        }
        item.totalBytes = header.dataSize;
        item.doneBytes = 0;
        std::uint64_t newest = 0;
        for (const std::optional<DecodedRecord>& slot : reading.slots) {
          if (slot && slot->record.sequence > newest) {
            newest = slot->record.sequence;
            item.doneBytes = slot->record.zoneStart;
          }
        }
      }
    }
    found.push_back(item);
  }
  return found;
}

}  // namespace ferrox
