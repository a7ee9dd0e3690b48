/*
 * These tests cover the engine's global key state. PrepareKey turns a UTF-16 password into
 * KeyBlock and keeps it in CurrentPassword, ExpandKey builds RoundKeys from KeyBlock, EncryptBlock
 * and DecryptBlock use those round keys, and WipeEngineState clears all three. Because the state
 * is shared across tests, each test sets it itself before reading it. The derivation rules checked
 * here are: even 32-bit words take pairs of code units, odd words stay zero, short passwords
 * repeat from their start, and a second group of 64 units is mixed in by rotate and XOR.
 */
#include "engine/key_state.h"

#include <gtest/gtest.h>

#include "engine/byte_order.h"

namespace ferrox {
namespace {

// Word index reads four little-endian bytes, so Word(w) spans KeyBlock bytes 4w to 4w + 3.
std::uint32_t Word(std::size_t index) { return Load32Le(KeyBlock.data() + 4 * index); }

// KeyBlock is returned by value, so two derivations can be compared after the global has changed.
std::array<std::uint8_t, kKeyBlockSize> DeriveKeyBlock(const std::u16string& password) {
  PrepareKey(password);
  return KeyBlock;
}

// The units step by 7 from first, so every position holds a distinct unit and a misplaced one
// changes the result.
std::u16string Sequence(std::size_t length, char16_t first = 0x0430) {
  std::u16string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char16_t>(first + i * 7);
  return text;
}

// An empty password after a non-empty one leaves nothing of the earlier key or password.
TEST(KeyDerivation, EmptyPasswordLeavesTheKeyBlockZeroAndClearsTheLastOne) {
  PrepareKey(u"что-то другое");
  PrepareKey(u"");
  for (auto b : KeyBlock) ASSERT_EQ(b, 0);
  EXPECT_TRUE(CurrentPassword.empty());
}

TEST(KeyDerivation, OddWordsStayZeroForEveryLength) {
  for (std::size_t length : {1u, 2u, 10u, 31u, 64u, 65u, 128u, 200u}) {
    PrepareKey(Sequence(length));
    for (std::size_t w = 1; w < kKeyBlockWords; w += 2) EXPECT_EQ(Word(w), 0u) << "length " << length << " word " << w;
  }
}

// A one-unit password repeats into both halves: 0x0436 + 65536 · 0x0436 = 0x0436 · 65537.
TEST(KeyDerivation, OneCodeUnitFillsEveryEvenWordWithItTimes65537) {
  PrepareKey(u"ж");
  for (std::size_t w = 0; w < kKeyBlockWords; w += 2) EXPECT_EQ(Word(w), 0x0436u * 65537u);
}

// Word 2k takes units 4k and 4k + 1 of the text repeated to length, where X[i] = u[i mod 10]. Word
// 6 takes X[12] and X[13], which are u[2] and u[3].
TEST(KeyDerivation, TenCodeUnitsRepeatFromTheStartSoWordSixGetsUnitsTwoAndThree) {
  const std::u16string password = Sequence(10);
  PrepareKey(password);
  EXPECT_EQ(Word(6), password[2] + 65536u * password[3]);
  EXPECT_EQ(Word(0), password[0] + 65536u * password[1]);
  EXPECT_EQ(Word(4), password[8] + 65536u * password[9]);
  EXPECT_EQ(Word(8), password[6] + 65536u * password[7]);  // X[16], X[17] = u[6], u[7]
}

// Word 2k reads only positions 4k and 4k + 1, so positions 4k + 2 and 4k + 3, and all positions
// from 32 to 63, never reach the key. Position 5 is 4 · 1 + 1, which is used.
TEST(KeyDerivation, UnitsAtUnusedPositionsDoNotChangeTheKey) {
  std::u16string a = Sequence(32), b = a;
  for (std::size_t k = 0; k < 8; ++k) {
    b[4 * k + 2] = u'x';
    b[4 * k + 3] = u'y';
  }
  EXPECT_EQ(DeriveKeyBlock(a), DeriveKeyBlock(b));

  std::u16string c = Sequence(64), d = c;
  for (std::size_t i = 32; i < 64; ++i) d[i] = u'z';
  EXPECT_EQ(DeriveKeyBlock(c), DeriveKeyBlock(d));

  c[5] = u'q';  // a used position does change it
  EXPECT_NE(DeriveKeyBlock(c), DeriveKeyBlock(d));
}

TEST(KeyDerivation, SixtyFourUnitsAreUsedAsTheyStand) {
  const std::u16string password = Sequence(64);
  PrepareKey(password);
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(Word(2 * k), password[4 * k] + 65536u * password[4 * k + 1]);
}

// A 65-unit text is extended to 128 by its own start, so X[64] = u[64] and X[65] = u[0]. Word 2k
// is rotl(first, second mod 32) XOR second, with first from X[4k] and second from X[64 + 4k].
TEST(KeyDerivation, SixtyFiveUnitsExtendTo128WithTheTextsOwnStart) {
  const std::u16string password = Sequence(65);
  PrepareKey(password);
  const std::uint32_t first = password[0] + 65536u * password[1];
  const std::uint32_t second = password[64] + 65536u * password[0];
  EXPECT_EQ(Word(0), RotateLeft(first, second % 32) ^ second);
  // Word 2: X[68] = u[3], X[69] = u[4] in the second group.
  const std::uint32_t w2first = password[4] + 65536u * password[5];
  const std::uint32_t w2second = password[3] + 65536u * password[4];
  EXPECT_EQ(Word(2), RotateLeft(w2first, w2second % 32) ^ w2second);
}

TEST(KeyDerivation, HundredTwentyEightUnitsMixBothGroupsIntoEachEvenWord) {
  const std::u16string password = Sequence(128);
  PrepareKey(password);
  for (std::size_t k = 0; k < 8; ++k) {
    const std::uint32_t first = password[4 * k] + 65536u * password[4 * k + 1];
    const std::uint32_t second = password[64 + 4 * k] + 65536u * password[65 + 4 * k];
    EXPECT_EQ(Word(2 * k), RotateLeft(first, second % 32) ^ second);
  }
}

// U+1F600 is stored as the surrogates 0xD83D 0xDE00, so it counts as a two-unit password, and
// every even word is their pair.
TEST(KeyDerivation, CharacterOutsideTheBasicPlaneCountsAsItsTwoSurrogates) {
  PrepareKey(u"\U0001F600");
  ASSERT_EQ(CurrentPassword.size(), 2u);
  for (std::size_t w = 0; w < kKeyBlockWords; w += 2) EXPECT_EQ(Word(w), 0xD83Du + 65536u * 0xDE00u);
}

TEST(KeyDerivation, PrepareKeyKeepsThePasswordUnchanged) {
  const std::u16string password = Sequence(10);
  PrepareKey(password);
  EXPECT_EQ(CurrentPassword, password);
}

// Expanding must leave KeyBlock intact. The round keys must equal a direct schedule of it,
// EncryptBlock must match a reference encryption, and DecryptBlock must restore the plaintext.
TEST(KeyState, ExpandKeyIsTheScheduleOfTheKeyBlockAndLeavesItUnchanged) {
  PrepareKey(u"парольпоумолчанию");
  const auto before = KeyBlock;
  ExpandKey();
  EXPECT_EQ(KeyBlock, before);
  RoundKeyTable expected{};
  Rc6KeySchedule(before.data(), before.size(), expected);
  EXPECT_EQ(RoundKeys, expected);

  std::uint8_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::uint8_t reference[16];
  std::copy(block, block + 16, reference);
  Rc6EncryptBlock(expected, reference);
  EXPECT_TRUE(EncryptBlock(block));
  EXPECT_TRUE(std::equal(block, block + 16, reference));
  EXPECT_TRUE(DecryptBlock(block));
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[15], 16);
}

TEST(KeyState, WipeClearsPasswordKeyBlockAndRoundKeys) {
  PrepareKey(u"секрет");
  ExpandKey();
  WipeEngineState();
  EXPECT_TRUE(CurrentPassword.empty());
  for (auto b : KeyBlock) ASSERT_EQ(b, 0);
  for (auto w : RoundKeys) ASSERT_EQ(w, 0u);
}

}  // namespace
}  // namespace ferrox
