// The journal's bytes: what is written reads back the same, and a reader believes
// nothing whose checksum, sense or CMAC fails.
#include "engine/journal_layout.h"

#include <gtest/gtest.h>

#include "engine/unit_tags.h"
#include "tests/unit/file_transform_fixture.h"

namespace ferrox::test {
namespace {

// 5 · 2^30 = 5368709120 bytes, above what 32 bits hold, so a size or zone start read back equal
// shows it was stored in 64 bits.
constexpr std::uint64_t kFiveGiB = std::uint64_t{5} << 30;

// Each field gets a distinct non-zero value so a swapped or dropped field shows up. dataSize is 5
// GiB + 12345, so the file ends inside a zone. The name is 9 + 300 + 4 = 313 UTF-16 units, mixing
// Cyrillic with a long run.
JournalHeader SampleHeader() {
  JournalHeader header;
  header.direction = TransformDirection::kDecrypt;
  header.unitBytes = kUnitBytes;
  header.zoneUnits = 16384;
  header.dataSize = kFiveGiB + 12345;
  header.identity.volume = 0x1122334455667788;
  header.identity.fileId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  header.salt = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  header.sealedSalt = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  header.firstUnitTag = 0xAAAA;
  header.lastUnitTag = 0xBBBB;
  header.newName = u"D:\\Архив\\" + std::u16string(300, u'я') + u".txt";
  return header;
}

// Members initialize in declaration order. keys reads header.salt, and EncodeHeader writes
// headerMac while building area, so headerMac must be declared before area.
struct Sealed {
  JournalHeader header = SampleHeader();
  JournalKeys keys{KeysFor(kPassword), header.salt};
  Block16 headerMac{};
  std::vector<std::uint8_t> area = EncodeHeader(header, keys, headerMac);
  JournalGeometry geometry = GeometryOf(header);
};

// The tag count is a ceiling division, so a trailing part unit still gets a tag. The tags differ
// by index, so a reordered or lost tag fails the comparison.
JournalRecord ZoneRecord(const JournalHeader& header, std::uint64_t zoneStart, std::uint64_t sequence) {
  const std::uint64_t end = ZoneEnd(header, zoneStart);
  std::vector<std::uint64_t> tags((end - zoneStart + kUnitBytes - 1) / kUnitBytes);
  for (std::size_t i = 0; i < tags.size(); ++i) tags[i] = i * 0x9E3779B97F4A7C15u;
  return {sequence, zoneStart, end, tags};
}

TEST(JournalLayoutTest, HeaderAndRecordsReadBackAsWrittenBeyondFourGiB) {
  Sealed s;
  EXPECT_EQ(s.area.size() % kSectorBytes, 0u);
  const std::optional<DecodedHeader> header = DecodeHeader(s.area);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->header.newName, s.header.newName);
  EXPECT_EQ(header->header.dataSize, s.header.dataSize);
  EXPECT_EQ(header->header.identity, s.header.identity);
  EXPECT_EQ(header->header.lastUnitTag, s.header.lastUnitTag);
  // DecodeHeader took no keys, so it judges the bytes alone. Only HeaderAuthentic ties the header
  // to a password, and keys of another password must fail it.
  EXPECT_TRUE(HeaderAuthentic(*header, s.keys));
  EXPECT_FALSE(HeaderAuthentic(*header, JournalKeys(KeysFor(u"другой"), s.header.salt)));

  // The last zone of a 5 GiB file: a part zone.
  const JournalRecord record = ZoneRecord(s.header, kFiveGiB, 81);
  // The last zone is cut short by the file's end, not by the zone size.
  EXPECT_EQ(record.zoneEnd, s.header.BlocksEnd());
  const std::vector<std::uint8_t> slot = EncodeRecord(record, s.geometry, s.headerMac, s.keys);
  EXPECT_EQ(slot.size(), s.geometry.slotBytes);
  // Like the header, a record decodes without keys. Its authenticity is checked separately,
  // against both the keys and the header's MAC.
  const std::optional<DecodedRecord> decoded = DecodeRecord(slot.data(), slot.size(), s.header);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->record.tags, record.tags);
  EXPECT_EQ(decoded->record.zoneStart, kFiveGiB);
  EXPECT_TRUE(RecordAuthentic(*decoded, s.headerMac, s.keys));
  Block16 otherHeaderMac = s.headerMac;
  otherHeaderMac[0] ^= 1;
  EXPECT_FALSE(RecordAuthentic(*decoded, otherHeaderMac, s.keys)) << "a record must belong to its header";
}

TEST(JournalLayoutTest, AnyChangedByteOfTheHeaderOrARecordIsCaught) {
  Sealed s;
  // The header bytes the test holds to be covered: 112 + 2 bytes per name unit + 24. With the
  // 313-unit sample name that is 762 bytes, each flipped in turn.
  const std::size_t used = 112 + 2 * s.header.newName.size() + 24;
  for (std::size_t i = 0; i < used; ++i) {
    std::vector<std::uint8_t> changed = s.area;
    changed[i] ^= 0x01;
    EXPECT_FALSE(DecodeHeader(changed)) << "byte " << i;
  }
  // Truncations at 0, 37, … 740: 21 lengths, all short of the covered bytes, each of which must
  // fail to decode.
  for (std::size_t length = 0; length < used; length += 37) {
    EXPECT_FALSE(DecodeHeader(std::vector<std::uint8_t>(s.area.begin(), s.area.begin() + length))) << length;
  }
  const std::vector<std::uint8_t> slot = EncodeRecord(ZoneRecord(s.header, 0, 1), s.geometry, s.headerMac, s.keys);
  // 32 + 8 · 16384 + 24 = 131128 bytes of a full-zone record, one per 16384 tag of 8 bytes. A
  // stride of 97 samples 1352 positions, each with its high bit flipped.
  for (std::size_t i = 0; i < 32 + 8 * 16384 + 24; i += 97) {
    std::vector<std::uint8_t> changed = slot;
    changed[i] ^= 0x80;
    EXPECT_FALSE(DecodeRecord(changed.data(), changed.size(), s.header)) << "byte " << i;
  }
}

TEST(JournalLayoutTest, ARecordThatNamesNoWholeZoneOfThisFileIsRefusedThoughItsChecksumHolds) {
  Sealed s;
  const std::uint64_t zone = s.header.ZoneBytes();
  const struct {
    const char* name;
    JournalRecord record;
  } cases[] = {
      {"sequence 0", ZoneRecord(s.header, zone, 0)},
      {"a start inside a zone", [&] { JournalRecord r = ZoneRecord(s.header, zone, 2); r.zoneStart += 4096; return r; }()},
      {"a short end", [&] { JournalRecord r = ZoneRecord(s.header, zone, 2); r.zoneEnd -= 16; return r; }()},
      {"a tag short", [&] { JournalRecord r = ZoneRecord(s.header, zone, 2); r.tags.pop_back(); return r; }()},
      {"past the end of the file",
       [&] {
         JournalRecord r = ZoneRecord(s.header, 0, 2);
         // BlocksEnd is rounded down to a zone boundary and one zone is added: the first boundary
         // past the file's end, so the whole zone lies outside the file.
         r.zoneStart = s.header.BlocksEnd() / zone * zone + zone;
         r.zoneEnd = r.zoneStart + zone;
         return r;
       }()},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> slot = EncodeRecord(c.record, s.geometry, s.headerMac, s.keys);
    EXPECT_FALSE(DecodeRecord(slot.data(), slot.size(), s.header)) << c.name;
  }
}

TEST(JournalKeysTest, TheCheckValueDependsOnEveryByteTheLengthAndTheKey) {
  const Block16 salt{};
  const JournalKeys keys(KeysFor(kPassword), salt);
  const std::vector<std::uint8_t> message = Pattern(48);
  std::vector<Block16> seen;
  // Lengths around the 16-byte block size (0, 15, 16, 17, 32, 48) check that a message is not
  // confused with a padded or shorter one.
  for (const std::size_t length : {0, 1, 15, 16, 17, 32, 48}) seen.push_back(keys.Mac(message.data(), length));
  std::vector<std::uint8_t> flipped = message;
  flipped[40] ^= 4;
  seen.push_back(keys.Mac(flipped.data(), flipped.size()));
  Block16 otherSalt{};
  otherSalt[15] = 1;
  seen.push_back(JournalKeys(KeysFor(kPassword), otherSalt).Mac(message.data(), message.size()));
  seen.push_back(JournalKeys(KeysFor(u"другой"), salt).Mac(message.data(), message.size()));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    for (std::size_t j = i + 1; j < seen.size(); ++j) EXPECT_FALSE(SameCheckValue(seen[i], seen[j])) << i << ", " << j;
  }
  // seen[4] is the 17-byte MAC. Recomputing it gives the same value, so the distinctness above
  // comes from the inputs and not from chance.
  EXPECT_TRUE(SameCheckValue(keys.Mac(message.data(), 17), seen[4]));
}

}  // namespace
}  // namespace ferrox::test
