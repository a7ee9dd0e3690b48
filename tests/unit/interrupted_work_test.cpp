// The start-up view of the per-user list: what is unfinished, and the entries of work
// that is in fact over, cleared without a word.
#include "engine/interrupted_work.h"

#include <gtest/gtest.h>

#include "tests/unit/journal_rig.h"

namespace ferrox::test {
namespace {

const std::size_t kSize = 3 * kZoneBytes + 100;

std::unique_ptr<JournalRig> StoppedAt(std::size_t step) {
  auto rig = std::make_unique<JournalRig>(Pattern(kSize, 12));
  rig->files.stopAtStep = step;
  rig->Act(TransformDirection::kDecrypt);
  rig->files.Restart();
  return rig;
}

TEST(InterruptedWorkTest, TellsEachUnfinishedFileItsDirectionAndHowFarItGot) {
  // Step 13 writes the second zone: record 2 names it, the first zone is done.
  const std::unique_ptr<JournalRig> stopped = StoppedAt(13);
  JournalRig& rig = *stopped;
  EXPECT_EQ(FindInterruptedWork(rig.journals, rig.files),
            (std::vector<InterruptedWork>{{kDataPath, TransformDirection::kDecrypt, kZoneBytes, kSize}}));
  EXPECT_TRUE(rig.HasJournal());
}

TEST(InterruptedWorkTest, AFileWhoseJournalIsGoneIsStillNamed) {
  const std::unique_ptr<JournalRig> stopped = StoppedAt(13);
  JournalRig& rig = *stopped;
  rig.files.Remove(rig.journals.JournalPathOf(kDataPath));
  EXPECT_EQ(FindInterruptedWork(rig.journals, rig.files),
            (std::vector<InterruptedWork>{{kDataPath, TransformDirection::kDecrypt, std::nullopt, 0}}));
}

TEST(InterruptedWorkTest, WorkThatIsOverIsClearedSilently) {
  {
    SCOPED_TRACE("renamed, the list entry and the journal left");
    const std::unique_ptr<JournalRig> stopped = StoppedAt(28);
    JournalRig& rig = *stopped;
    ASSERT_TRUE(rig.files.Exists(kRenamedPath));
    EXPECT_TRUE(FindInterruptedWork(rig.journals, rig.files).empty());
    EXPECT_FALSE(rig.HasJournal());
    EXPECT_TRUE(rig.journals.pending.empty());
  }
  {
    SCOPED_TRACE("neither the file nor its journal left");
    const std::unique_ptr<JournalRig> stopped = StoppedAt(13);
    JournalRig& rig = *stopped;
    rig.files.Remove(rig.journals.JournalPathOf(kDataPath));
    rig.files.Remove(kDataPath);
    EXPECT_TRUE(FindInterruptedWork(rig.journals, rig.files).empty());
    EXPECT_TRUE(rig.journals.pending.empty());
  }
}

}  // namespace
}  // namespace ferrox::test
