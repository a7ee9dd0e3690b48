#pragma once
// A data file, its journal store and a window, all in memory, and the action's steps
// around the journaled transform: transform, rename, end the journal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/journaled_transform.h"
#include "tests/support/fake_file_access.h"
#include "tests/support/fake_journal_store.h"
#include "tests/support/recording_transform_host.h"
#include "tests/unit/file_transform_fixture.h"

namespace ferrox::test {

inline const std::u16string kDataPath = u"папка/отчёт.txt";
inline const std::u16string kRenamedPath = u"папка/отчёт.txt.fxen";
// Four units per zone: 16 KiB zones, so that small files span several.
inline constexpr JournalOptions kSmallZones{4};
inline constexpr std::size_t kZoneBytes = 4 * 4096;

struct JournalRig {
  explicit JournalRig(std::vector<std::uint8_t> content, std::u16string password = kPassword) : host(password) {
    files.Add(kDataPath, std::move(content));
  }

  JournaledOutcome Transform(TransformDirection direction) {
    return TransformWithJournal(kDataPath, kRenamedPath, direction, host, files, journals, kSmallZones);
  }

  // What the action does: the transform, then the rename and the end of the journal.
  // True when the work is over and the file bears its new name.
  bool Act(TransformDirection direction) {
    const JournaledOutcome outcome = Transform(direction);
    if (outcome == JournaledOutcome::kEndedEarlier) return true;
    if (outcome != JournaledOutcome::kDone || !files.TakeStep()) return false;
    files.Rename(kDataPath, kRenamedPath);
    EndJournal(kDataPath, journals);
    return true;
  }

  bool HasJournal() const { return !journals.JournalPathOf(kDataPath).empty(); }
  std::vector<std::uint8_t>& Journal() { return files.File(journals.JournalPathOf(kDataPath)).bytes; }
  std::vector<std::uint8_t>& Data() { return files.File(kDataPath).bytes; }

  std::size_t DataWrites() const {
    std::size_t count = 0;
    for (const FileCall& call : files.Calls()) count += call.kind == FileCall::Kind::kWrite && call.path == kDataPath;
    return count;
  }

  FakeFileAccess files;
  FakeJournalStore journals{files};
  RecordingTransformHost host;
};

// After the work has ended: the renamed file holds `expected`, and nothing of the
// journal is left.
inline void ExpectFinished(JournalRig& rig, const std::vector<std::uint8_t>& expected) {
  ASSERT_FALSE(rig.files.Exists(kDataPath));
  ASSERT_TRUE(rig.files.Exists(kRenamedPath));
  EXPECT_TRUE(rig.files.File(kRenamedPath).bytes == expected) << "content differs from the uninterrupted result";
  EXPECT_FALSE(rig.HasJournal());
  EXPECT_TRUE(rig.journals.pending.empty());
}

}  // namespace ferrox::test
