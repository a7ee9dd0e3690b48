// Telling a unit of the hot zone old from new, and putting together a unit that a power
// cut left torn, sector by sector; a unit changed otherwise is not matched.
#include "engine/unit_tags.h"

#include <gtest/gtest.h>

#include "tests/unit/file_transform_fixture.h"

namespace ferrox::test {
namespace {

constexpr std::uint64_t kSeed = 0x5EED;
constexpr std::uint64_t kOffset = (std::uint64_t{1} << 32) + 8 * 4096;

TEST(UnitTagsTest, EachSectorIsTakenAsItStandsOrEncrypted) {
  const RoundKeyTable keys = KeysFor(kPassword);
  struct Case {
    const char* name;
    std::size_t length;
    std::uint32_t newSectors;  // bit s: sector s holds the ciphertext
    bool garbage;              // one sector holds neither
  };
  const Case cases[] = {
      {"all plain", kUnitBytes, 0x00, false},       {"all cipher", kUnitBytes, 0xFF, false},
      {"torn, first sectors new", kUnitBytes, 0x07, false}, {"torn, scattered", kUnitBytes, 0xA5, false},
      {"a part unit, torn", 1008, 0x1, false},      {"one block", 16, 0x1, false},
      {"a sector of neither", kUnitBytes, 0x0F, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> plain = Pattern(c.length, 21);
    std::vector<std::uint8_t> cipher = plain;
    for (std::size_t b = 0; b < c.length; b += kBlockSize) Rc6EncryptBlock(keys, cipher.data() + b);
    const std::uint64_t tag = UnitTag(cipher.data(), c.length, kSeed, kOffset);
    std::vector<std::uint8_t> onDisk = plain;
    for (std::size_t s = 0; s * kSectorBytes < c.length; ++s) {
      if ((c.newSectors >> s & 1u) == 0) continue;
      const std::size_t end = std::min(c.length, (s + 1) * kSectorBytes);
      std::copy(cipher.begin() + s * kSectorBytes, cipher.begin() + end, onDisk.begin() + s * kSectorBytes);
    }
    if (c.garbage) onDisk[5 * kSectorBytes + 3] ^= 0x40;
    std::vector<std::uint8_t> resolved(c.length);
    EXPECT_EQ(ResolveUnit(onDisk.data(), c.length, kOffset, tag, kSeed, keys, resolved.data()), !c.garbage);
    if (!c.garbage) {
      EXPECT_TRUE(resolved == cipher);
    }
  }
}

TEST(UnitTagsTest, ATagBelongsToItsOffsetAndJournal) {
  const std::vector<std::uint8_t> unit = Pattern(kUnitBytes, 22);
  const std::uint64_t tag = UnitTag(unit.data(), unit.size(), kSeed, kOffset);
  EXPECT_NE(tag, UnitTag(unit.data(), unit.size(), kSeed, kOffset + kUnitBytes));
  EXPECT_NE(tag, UnitTag(unit.data(), unit.size(), kSeed + 1, kOffset));
}

}  // namespace
}  // namespace ferrox::test
