#pragma once
// Where the journals of in-place work live, and the per-user list of the work that has
// begun and not yet ended. The engine decides what goes into a journal and when; this
// seam only keeps the bytes and the list.
//
// A journal belongs to one data file, named by the path the action was given. It lies
// beside the data file on the same volume, hidden, so that it moves with the folder; when
// that folder refuses a new file (read-only, no rights), it lies in a per-user folder
// instead. Whoever asks for the journal of a path finds it in either place.
//
// The list holds one entry per data path, for as long as data writes may have happened
// under a journal: the engine adds the entry once the journal is on the disk and before
// the first data write, and takes it away before it deletes the journal.
#include <memory>
#include <string>
#include <vector>

#include "engine/file_access.h"
#include "engine/transform_direction.h"

namespace ferrox {

// One entry of the per-user list of unfinished work.
struct PendingWork {
  std::u16string dataPath;   // the data file as the action named it
  FileIdentity identity;     // the data file's identity when its work began
  TransformDirection direction = TransformDirection::kEncrypt;

  friend bool operator==(const PendingWork&, const PendingWork&) = default;
};

// What looking for an existing journal found.
struct FoundJournal {
  enum class State {
    kNone,        // no journal for this path, in either place
    kOpened,      // `file` is the journal, opened for reading and writing
    kUnreadable,  // a journal is there but cannot be opened (held by another program, no rights)
  };
  State state = State::kNone;
  std::unique_ptr<OpenedFile> file;
};

class JournalStore {
 public:
  virtual ~JournalStore() = default;

  // Creates the empty journal of `dataPath` for reading and writing, beside the data file
  // and hidden, or in the per-user folder when the data file's folder refuses it. Never
  // replaces an existing journal. nullptr when neither place takes it.
  virtual std::unique_ptr<OpenedFile> Create(const std::u16string& dataPath) = 0;
  // Looks for the journal of `dataPath` in both places and opens it.
  virtual FoundJournal Open(const std::u16string& dataPath) = 0;
  // Deletes the journal of `dataPath`; the caller has closed its handle. True when no
  // journal of that path is left (also when there was none).
  virtual bool Remove(const std::u16string& dataPath) = 0;

  // Adds or replaces the list's entry for `work.dataPath`. True only once the entry is
  // on the disk (it survives a power cut).
  virtual bool Remember(const PendingWork& work) = 0;
  // Takes the entry of `dataPath` off the list; true when none is left.
  virtual bool Forget(const std::u16string& dataPath) = 0;
  // Every entry, in no particular order; entries that cannot be read are left out.
  virtual std::vector<PendingWork> ListPending() = 0;
};

}  // namespace ferrox
