// A journal is believed only when it is this file's, this password's, undamaged and
// current. Everything else is refused with a message, and the file is not written; a
// journal that lost only what a torn write can take, or one copy of a record, is still used.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/journal_layout.h"
#include "engine/journal_messages.h"
#include "tests/unit/journal_rig.h"

namespace ferrox::test {
namespace {

const std::size_t kSize = 4 * kZoneBytes + 5000 + 7;
// Steps: make the journal, its header, record 1 (each record in two copies, each copy
// written and flushed), the list entry, then per zone the data write and flush and the
// next record. At this step records 2 and 3 are on the disk and the third zone is
// untouched; at the next, the third zone is written.
constexpr std::size_t kBeforeThirdZoneWrite = 19;
constexpr std::size_t kAfterThirdZoneWrite = 20;
// The slots of the two records on the disk: record 2 first, then record 3.
constexpr std::size_t kOlderCopies[2] = {RecordSlot(2, 0), RecordSlot(2, 1)};
constexpr std::size_t kNewerCopies[2] = {RecordSlot(3, 0), RecordSlot(3, 1)};

struct Interrupted {
  explicit Interrupted(TransformDirection workDirection = TransformDirection::kEncrypt,
                       std::size_t stopAt = kBeforeThirdZoneWrite)
      : direction(workDirection), rig(Pattern(kSize, 3)), original(rig.Data()) {
    expected = Expected(original, kPassword, direction);
    rig.files.stopAtStep = stopAt;
    rig.Act(direction);
    const auto thirdZone = static_cast<std::ptrdiff_t>(2 * kZoneBytes);
    const bool thirdZoneWritten =
        std::equal(expected.begin() + thirdZone, expected.begin() + thirdZone + 64, rig.Data().begin() + thirdZone);
    EXPECT_EQ(thirdZoneWritten, stopAt == kAfterThirdZoneWrite)
        << "the third zone's state at the stop";
    rig.files.Restart();
    rig.host.events.clear();
    dataBefore = rig.Data();
    journalBefore = rig.Journal();
    writesBefore = rig.DataWrites();
  }

  JournalGeometry Geometry() { return GeometryOf(DecodeHeader(rig.Journal())->header); }
  std::uint64_t SlotOffset(std::size_t slot) { return Geometry().SlotOffset(slot); }

  // The refusal: exactly this message, the file not written, the journal kept.
  void ExpectRefused(const std::u16string& message) {
    EXPECT_FALSE(rig.Act(direction));
    EXPECT_EQ(rig.host.Messages(), std::vector<std::u16string>{message});
    EXPECT_EQ(rig.DataWrites(), writesBefore) << "the file was written";
    EXPECT_TRUE(rig.Data() == dataBefore);
    EXPECT_TRUE(rig.HasJournal());
    rig.host.events.clear();
  }

  void ExpectFinished() {
    EXPECT_TRUE(rig.Act(direction));
    EXPECT_TRUE(rig.host.Messages().empty());
    test::ExpectFinished(rig, expected);
  }

  TransformDirection direction;
  JournalRig rig;
  std::vector<std::uint8_t> original;
  std::vector<std::uint8_t> expected;
  std::vector<std::uint8_t> dataBefore;
  std::vector<std::uint8_t> journalBefore;
  std::size_t writesBefore = 0;
};

TEST(JournalRefusalTest, AnotherPasswordIsRefusedBeforeAnyWriteAndTheRightOneThenFinishes) {
  Interrupted work;
  work.rig.host.password = u"другой пароль";
  work.ExpectRefused(messages::kJournalWrongPassword + kDataPath);
  EXPECT_TRUE(work.rig.Journal() == work.journalBefore);
  work.rig.host.password = kPassword;
  work.ExpectFinished();
}

TEST(JournalRefusalTest, TheOtherDirectionIsRefusedAndLeavesTheFileAlone) {
  for (const TransformDirection direction : {TransformDirection::kEncrypt, TransformDirection::kDecrypt}) {
    Interrupted work(direction);
    const bool encrypting = direction == TransformDirection::kEncrypt;
    work.direction = encrypting ? TransformDirection::kDecrypt : TransformDirection::kEncrypt;
    work.ExpectRefused((encrypting ? messages::kJournalOtherDirectionEncrypt : messages::kJournalOtherDirectionDecrypt) +
                       kDataPath);
    EXPECT_TRUE(work.rig.Journal() == work.journalBefore);
    work.direction = direction;
    work.ExpectFinished();
  }
}

struct DamageCase {
  const char* name;
  std::function<void(Interrupted&)> damage;
  bool finishes;  // otherwise refused as damaged
};

void Tear(Interrupted& work, std::size_t slot) {
  std::fill_n(work.rig.Journal().begin() + static_cast<std::ptrdiff_t>(work.SlotOffset(slot)), 64, 0xEE);
}

void FlipBit(Interrupted& work, std::uint64_t offset) { work.rig.Journal()[static_cast<std::size_t>(offset)] ^= 0x10; }

// Written again under keys of another password, as one who can compute the checksums
// but not the keys would forge it.
void ForgeHeader(Interrupted& work, const std::function<void(JournalHeader&)>& change) {
  JournalHeader header = DecodeHeader(work.rig.Journal())->header;
  change(header);
  const JournalKeys otherKeys(KeysFor(u"подделка"), header.salt);
  Block16 mac;
  const std::vector<std::uint8_t> area = EncodeHeader(header, otherKeys, mac);
  std::copy(area.begin(), area.end(), work.rig.Journal().begin());
}

// A record of `sequence` for the fourth zone, sealed under keys of another password.
void ForgeRecord(Interrupted& work, std::uint64_t sequence, std::size_t slot) {
  const JournalHeader header = DecodeHeader(work.rig.Journal())->header;
  const JournalGeometry geometry = GeometryOf(header);
  const std::size_t tags = static_cast<std::size_t>(header.zoneUnits);
  const JournalRecord record{sequence, 3 * kZoneBytes, 4 * kZoneBytes, std::vector<std::uint64_t>(tags, 0)};
  const JournalKeys otherKeys(KeysFor(u"подделка"), header.salt);
  const std::vector<std::uint8_t> bytes = EncodeRecord(record, geometry, Block16{}, otherKeys);
  std::copy(bytes.begin(), bytes.end(),
            work.rig.Journal().begin() + static_cast<std::ptrdiff_t>(geometry.SlotOffset(slot)));
}

// Each case at two stops: before the newest record's zone is written, and after. A
// damaged copy of the newest record must not send the work back to the record before,
// which would transform the written zone a second time.
TEST(JournalRefusalTest, ADamagedJournalIsUsedOnlyAsFarAsItsChecksHold) {
  const DamageCase cases[] = {
      {"the older record's first copy torn", [](Interrupted& w) { Tear(w, kOlderCopies[0]); }, true},
      {"the older record's second copy torn", [](Interrupted& w) { Tear(w, kOlderCopies[1]); }, true},
      {"the newer record's first copy torn", [](Interrupted& w) { Tear(w, kNewerCopies[0]); }, true},
      {"the newer record's second copy torn", [](Interrupted& w) { Tear(w, kNewerCopies[1]); }, true},
      {"a bit of the newer record's first copy flipped",
       [](Interrupted& w) { FlipBit(w, w.SlotOffset(kNewerCopies[0]) + 40); }, true},
      {"the newer record's second copy forged", [](Interrupted& w) { ForgeRecord(w, 3, kNewerCopies[1]); }, true},
      {"one copy of each record torn",
       [](Interrupted& w) {
         Tear(w, kOlderCopies[0]);
         Tear(w, kNewerCopies[1]);
       },
       true},
      {"cut after the first copies", [](Interrupted& w) { w.rig.Journal().resize(w.SlotOffset(2)); }, true},
      // Its zone may have begun or not: nothing tells, so nothing is believed.
      {"both copies of the newer record torn",
       [](Interrupted& w) {
         Tear(w, kNewerCopies[0]);
         Tear(w, kNewerCopies[1]);
       },
       false},
      {"both copies of the older record torn",
       [](Interrupted& w) {
         Tear(w, kOlderCopies[0]);
         Tear(w, kOlderCopies[1]);
       },
       false},
      {"a next record forged in both copies",
       [](Interrupted& w) {
         ForgeRecord(w, 4, RecordSlot(4, 0));
         ForgeRecord(w, 4, RecordSlot(4, 1));
       },
       false},
      {"a bit of the header's size flipped", [](Interrupted& w) { FlipBit(w, 33); }, false},
      {"a bit of the header's new name flipped", [](Interrupted& w) { FlipBit(w, 113); }, false},
      {"the header forged", [](Interrupted& w) { ForgeHeader(w, [](JournalHeader& h) { h.newName = u"x"; }); }, false},
      {"cut after the header", [](Interrupted& w) { w.rig.Journal().resize(w.SlotOffset(0)); }, false},
      {"cut inside the header", [](Interrupted& w) { w.rig.Journal().resize(100); }, false},
      {"empty", [](Interrupted& w) { w.rig.Journal().clear(); }, false},
  };
  for (const std::size_t stop : {kBeforeThirdZoneWrite, kAfterThirdZoneWrite}) {
    for (const DamageCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (stop == kAfterThirdZoneWrite ? ", zone written" : ""));
      Interrupted work(TransformDirection::kEncrypt, stop);
      c.damage(work);
      if (c.finishes) {
        work.ExpectFinished();
      } else {
        work.ExpectRefused(messages::kJournalDamaged + kDataPath);
      }
    }
  }
}

TEST(JournalRefusalTest, AJournalOfAnotherFileOrOfAnEarlierStateOfThisOneIsRefused) {
  const struct {
    const char* name;
    std::function<void(Interrupted&)> change;
  } cases[] = {
      {"the file grew", [](Interrupted& w) { w.rig.Data().resize(kSize + 16); }},
      {"the file was replaced by a copy", [](Interrupted& w) { w.rig.files.File(kDataPath).identity.volume = 99; }},
      {"the transformed first unit was edited", [](Interrupted& w) { w.rig.Data()[100] ^= 1; }},
      {"the untouched last unit was edited", [](Interrupted& w) { w.rig.Data()[kSize - 100] ^= 1; }},
      {"the journal belongs to another file of the same size",
       [](Interrupted& w) {
         Interrupted other;
         w.rig.Journal() = other.rig.Journal();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Interrupted work;
    c.change(work);
    work.dataBefore = work.rig.Data();
    work.ExpectRefused(messages::kJournalOtherFile + kDataPath);
  }
}

TEST(JournalRefusalTest, AUnitOfTheHotZoneThatIsNeitherOldNorNewIsNamedByItsRange) {
  Interrupted work;
  const std::size_t changed = 2 * kZoneBytes + 4096 + 700;
  work.rig.Data()[changed] ^= 1;
  work.dataBefore = work.rig.Data();
  work.ExpectRefused(messages::kJournalUnitChanged + std::u16string(u"36864–40959 файла ") + kDataPath);
}

TEST(JournalRefusalTest, AMissingJournalThatTheListNamesIsRefused) {
  Interrupted work;
  work.rig.files.Remove(work.rig.journals.JournalPathOf(kDataPath));
  EXPECT_FALSE(work.rig.Act(work.direction));
  EXPECT_EQ(work.rig.host.Messages(), std::vector<std::u16string>{messages::kJournalMissing + kDataPath});
  EXPECT_EQ(work.rig.DataWrites(), work.writesBefore);
}

TEST(JournalRefusalTest, AJournalThatCannotBeOpenedIsRefused) {
  Interrupted work;
  work.rig.journals.unreadableJournal = true;
  work.ExpectRefused(messages::kJournalUnreadable + kDataPath);
}

TEST(JournalRefusalTest, WithoutAListEntryADamagedJournalIsLeftFromAStartBeforeAnyDataWrite) {
  // Cut while the journal was being made: the list does not name the file yet.
  JournalRig rig(Pattern(kSize, 4));
  const std::vector<std::uint8_t> expected = Expected(rig.Data(), kPassword, TransformDirection::kEncrypt);
  rig.files.Add(FakeJournalStore::BesidePath(kDataPath), std::vector<std::uint8_t>(300, 0xAB));
  EXPECT_TRUE(rig.Act(TransformDirection::kEncrypt));
  EXPECT_TRUE(rig.host.Messages().empty());
  ExpectFinished(rig, expected);
}

TEST(JournalRefusalTest, AListEntryOfAnotherFileUnderTheSameNameIsDropped) {
  JournalRig rig(Pattern(kSize, 5));
  const std::vector<std::uint8_t> expected = Expected(rig.Data(), kPassword, TransformDirection::kEncrypt);
  FileIdentity earlier;
  earlier.volume = 12345;
  rig.journals.pending[kDataPath] = PendingWork{kDataPath, earlier, TransformDirection::kEncrypt};
  EXPECT_TRUE(rig.Act(TransformDirection::kEncrypt));
  EXPECT_TRUE(rig.host.Messages().empty());
  ExpectFinished(rig, expected);
}

TEST(JournalRefusalTest, AJournalThatNoPlaceTakesStopsTheWorkBeforeAnyWrite) {
  JournalRig rig(Pattern(kSize, 6));
  const std::vector<std::uint8_t> original = rig.Data();
  rig.journals.failCreate = true;
  EXPECT_FALSE(rig.Act(TransformDirection::kEncrypt));
  EXPECT_EQ(rig.host.Messages(), std::vector<std::u16string>{messages::kJournalCannotCreate + kDataPath});
  EXPECT_EQ(rig.DataWrites(), 0u);
  EXPECT_TRUE(rig.Data() == original);
}

}  // namespace
}  // namespace ferrox::test
