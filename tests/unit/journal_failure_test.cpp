// A read, write or flush that fails under a journal: the file is put back as it was,
// zone by zone under the same journal, and the journal ends; when putting it back fails
// too, the journal stays and the same action finishes the work later.
#include <gtest/gtest.h>

#include <functional>

#include "engine/journal_messages.h"
#include "engine/messages.h"
#include "tests/unit/journal_rig.h"

namespace ferrox::test {
namespace {

const std::size_t kSize = 3 * kZoneBytes + 5000 + 7;

struct FailureCase {
  const char* name;
  std::function<void(FakeFile&)> fault;
  const char16_t* encryptText;
  const char16_t* decryptText;
};

TEST(JournalFailureTest, AFailureLeavesTheFileAsItWasAndNoJournal) {
  const std::uint64_t zone = kZoneBytes / 16;  // blocks per zone
  const FailureCase cases[] = {
      {"a read in the first zone", [](FakeFile& f) { f.badReadBlocks = {3}; }, messages::kEncryptReadFailed,
       messages::kDecryptReadFailed},
      {"a read in the third zone", [&](FakeFile& f) { f.badReadBlocks = {2 * zone + 5}; },
       messages::kEncryptReadFailed, messages::kDecryptReadFailed},
      {"a write in the second zone", [&](FakeFile& f) { f.badWriteBlocks = {zone + 7}; },
       messages::kEncryptWriteFailed, messages::kDecryptWriteFailed},
      {"a write in the last zone", [&](FakeFile& f) { f.badWriteBlocks = {3 * zone + 2}; },
       messages::kEncryptWriteFailed, messages::kDecryptWriteFailed},
  };
  for (const FailureCase& c : cases) {
    for (const TransformDirection direction : {TransformDirection::kEncrypt, TransformDirection::kDecrypt}) {
      SCOPED_TRACE(c.name);
      JournalRig rig(Pattern(kSize, 8));
      const std::vector<std::uint8_t> original = rig.Data();
      c.fault(rig.files.File(kDataPath));
      EXPECT_FALSE(rig.Act(direction));
      const std::vector<std::u16string> messages = rig.host.Messages();
      ASSERT_EQ(messages.size(), 2u);
      EXPECT_EQ(messages[0].rfind(direction == TransformDirection::kEncrypt ? c.encryptText : c.decryptText, 0), 0u);
      EXPECT_EQ(messages[1], messages::kLeftAsItWas + kDataPath);
      EXPECT_TRUE(rig.Data() == original);
      EXPECT_FALSE(rig.HasJournal());
      EXPECT_TRUE(rig.journals.pending.empty());
    }
  }
}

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
