// A read, write or flush that fails under a journal: the file is put back as it was,
// zone by zone under the same journal, and the journal ends; when putting it back fails
// too, the journal stays and the same action finishes the work later.
#include <gtest/gtest.h>

#include <functional>

#include "engine/decimal_text.h"
#include "engine/journal_messages.h"
#include "engine/messages.h"
#include "tests/unit/journal_rig.h"

namespace ferrox::test {
namespace {

// Three zones, then 5007 bytes: 312 whole blocks and a 15-byte tail, so kSize/16-1 is the last
// whole block.
const std::size_t kSize = 3 * kZoneBytes + 5000 + 7;

struct FailureCase {
  const char* name;
  bool read;
  // Zero-based block index. The message names the byte just past it, (block+1)*16.
  std::uint64_t block;  // the bad one
};

// Each case is run in both directions. The message pair is the read or write text for that
// direction with the offset, then the left-as-it-was text with the path. Afterwards no journal and
// no pending list entry remain.
TEST(JournalFailureTest, AFailureIsShownAtItsBlockAndLeavesTheFileAsItWasAndNoJournal) {
  const std::uint64_t zone = kZoneBytes / 16;  // blocks per zone
  const FailureCase cases[] = {
      {"a read in the first zone", true, 3},
      {"a read in the third zone", true, 2 * zone + 5},
      {"a write in the second zone", false, zone + 7},
      {"a write of the last block", false, kSize / 16 - 1},
  };
  for (const FailureCase& c : cases) {
    for (const TransformDirection direction : {TransformDirection::kEncrypt, TransformDirection::kDecrypt}) {
      SCOPED_TRACE(c.name);
      JournalRig rig(Pattern(kSize, 8));
      const std::vector<std::uint8_t> original = rig.Data();
      (c.read ? rig.files.File(kDataPath).badReadBlocks : rig.files.File(kDataPath).badWriteBlocks) = {c.block};
      EXPECT_FALSE(rig.Act(direction));
      const bool encrypting = direction == TransformDirection::kEncrypt;
      const char16_t* text = c.read ? (encrypting ? messages::kEncryptReadFailed : messages::kDecryptReadFailed)
                                    : (encrypting ? messages::kEncryptWriteFailed : messages::kDecryptWriteFailed);
      // For example, a bad block 3 is shown as 64.
      EXPECT_EQ(rig.host.Messages(), (std::vector<std::u16string>{text + DecimalText((c.block + 1) * 16),
                                                                  messages::kLeftAsItWas + kDataPath}));
      EXPECT_TRUE(rig.Data() == original);
      EXPECT_FALSE(rig.HasJournal());
      EXPECT_TRUE(rig.journals.pending.empty());
    }
  }
}

// A failed data flush stops the work and the file can't be put back, so the journal stays and the
// message says the work is left unfinished. Once flushing works again, the same action finishes
// the work with no message and gives the full encryption.
TEST(JournalFailureTest, WhenPuttingTheFileBackFailsTooTheJournalFinishesTheWorkLater) {
  JournalRig rig(Pattern(kSize, 9));
  const std::vector<std::uint8_t> expected = Expected(rig.Data(), kPassword, TransformDirection::kEncrypt);
  rig.files.File(kDataPath).failFlush = true;
  EXPECT_FALSE(rig.Act(TransformDirection::kEncrypt));
  EXPECT_EQ(rig.host.Messages(), (std::vector<std::u16string>{messages::kDataFlushFailed + std::u16string(u"16384"),
                                                              messages::kLeftUnfinished + kDataPath}));
  EXPECT_TRUE(rig.HasJournal());
  rig.files.File(kDataPath).failFlush = false;
  rig.host.events.clear();
  EXPECT_TRUE(rig.Act(TransformDirection::kEncrypt));
  EXPECT_TRUE(rig.host.Messages().empty());
  ExpectFinished(rig, expected);
}

// Run for one block, exactly one zone, and the three-zone size. After Transform gives kDone,
// UndoWithJournal puts back the bytes the file had before, and leaves neither a journal nor a list
// entry.
TEST(JournalFailureTest, UndoAfterARefusedRenamePutsEveryZoneBackAndEndsTheJournal) {
  for (const std::size_t size : {std::size_t{16}, kZoneBytes, kSize}) {
    JournalRig rig(Pattern(size, 10));
    const std::vector<std::uint8_t> original = rig.Data();
    ASSERT_EQ(rig.Transform(TransformDirection::kDecrypt), JournaledOutcome::kDone);
    EXPECT_TRUE(UndoWithJournal(kDataPath, rig.host, rig.files, rig.journals));
    EXPECT_TRUE(rig.Data() == original);
    EXPECT_FALSE(rig.HasJournal());
    EXPECT_TRUE(rig.journals.pending.empty());
  }
}

}  // namespace
}  // namespace ferrox::test
