/*
 * Checks the RC6 cipher against published known answers read from a data file, run in place on a
 * misaligned buffer. It also covers the count the key schedule returns, the masking of rotation
 * counts to five bits, decryption undoing encryption for random keys, and the bulk routines
 * matching block-by-block use.
 */
#include "engine/rc6.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "engine/block_kernels.h"
#include "tests/support/hex.h"

namespace ferrox {
namespace {

using test::FromHex;
using test::ToHex;

struct KnownAnswer {
  std::string key, plain, cipher;
};

// Each non-empty line not starting with '#' holds whitespace-separated hex key, plaintext and
// ciphertext. A missing file yields no vectors, which the count assertion then reports.
std::vector<KnownAnswer> LoadVectors() {
  std::ifstream in(FERROX_TEST_DATA_DIR "/rc6_vectors.txt");
  std::vector<KnownAnswer> vectors;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    KnownAnswer v;
    fields >> v.key >> v.plain >> v.cipher;
    vectors.push_back(v);
  }
  return vectors;
}

TEST(Rc6, PublishedVectorsEncryptAndDecryptInPlaceOnAMisalignedBuffer) {
  const auto vectors = LoadVectors();
  ASSERT_EQ(vectors.size(), 6u);
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.key);
    const auto key = FromHex(v.key);
    RoundKeyTable keys{};
    Rc6KeySchedule(key.data(), key.size(), keys);

    // The block sits at offset 1 of a buffer one byte longer, so the cipher is exercised on an
    // address that is not word aligned.
    std::vector<std::uint8_t> buffer(kBlockSize + 1);
    const auto plain = FromHex(v.plain);
    std::copy(plain.begin(), plain.end(), buffer.begin() + 1);
    Rc6EncryptBlock(keys, buffer.data() + 1);
    EXPECT_EQ(ToHex(buffer.data() + 1, kBlockSize), v.cipher);
    Rc6DecryptBlock(keys, buffer.data() + 1);
    EXPECT_EQ(ToHex(buffer.data() + 1, kBlockSize), v.plain);
  }
}

// The returned count is 3 × max(key words, 44). A 16-byte key is 4 words and a 64-byte key 16
// words, so both give 132, as does an empty key. A 200-byte key is 50 words and gives 150.
TEST(Rc6, KeyScheduleMakesThreeTimesMaxOfKeyWordsAnd44Passes) {
  RoundKeyTable keys{};
  std::uint8_t key[255] = {};
  EXPECT_EQ(Rc6KeySchedule(key, 16, keys), 132);
  EXPECT_EQ(Rc6KeySchedule(key, 64, keys), 132);
  EXPECT_EQ(Rc6KeySchedule(key, 0, keys), 132);
  EXPECT_EQ(Rc6KeySchedule(key, 200, keys), 150);
}

// Counts are taken modulo 32: 32 rotates by nothing, 36 acts as 4, and 0xFFFFFFE4 has low five
// bits 00100, which is also 4.
TEST(Rc6, RotationsUseOnlyTheLowFiveBitsOfTheCount) {
  EXPECT_EQ(RotateLeft(0x80000001u, 1), 0x00000003u);
  EXPECT_EQ(RotateLeft(0x12345678u, 32), 0x12345678u);
  EXPECT_EQ(RotateLeft(0x12345678u, 36), RotateLeft(0x12345678u, 4));
  EXPECT_EQ(RotateRight(0x00000003u, 1), 0x80000001u);
  EXPECT_EQ(RotateRight(0x12345678u, 0xFFFFFFE4u), RotateRight(0x12345678u, 4));
}

TEST(Rc6, DecryptInvertsEncryptForRandomKeysAndBlocks) {
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    std::uint8_t key[64], block[16], original[16];
    for (auto& b : key) b = static_cast<std::uint8_t>(random());
    for (auto& b : block) b = static_cast<std::uint8_t>(random());
    std::copy(block, block + 16, original);
    RoundKeyTable keys{};
    Rc6KeySchedule(key, sizeof key, keys);
    Rc6EncryptBlock(keys, block);
    // The block must change, so that a cipher doing nothing cannot pass the round trip.
    EXPECT_NE(ToHex(block, 16), ToHex(original, 16));
    Rc6DecryptBlock(keys, block);
    ASSERT_EQ(ToHex(block, 16), ToHex(original, 16));
  }
}

TEST(Rc6, BulkFormsEqualOneBlockAtATime) {
  std::mt19937 random(7);
  std::uint8_t key[64];
  for (auto& b : key) b = static_cast<std::uint8_t>(random());
  RoundKeyTable keys{};
  Rc6KeySchedule(key, sizeof key, keys);

  // Three leading bytes put the 37 blocks off alignment and must stay untouched. Comparing whole
  // vectors checks both the blocks and those bytes.
  std::vector<std::uint8_t> data(37 * kBlockSize + 3);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  auto expected = data;
  for (std::size_t i = 0; i < 37; ++i) Rc6EncryptBlock(keys, expected.data() + 3 + i * kBlockSize);

  auto bulk = data;
  EncryptBlocks(keys, bulk.data() + 3, 37);
  EXPECT_EQ(bulk, expected);
  DecryptBlocks(keys, bulk.data() + 3, 37);
  EXPECT_EQ(bulk, data);
}

}  // namespace
}  // namespace ferrox
