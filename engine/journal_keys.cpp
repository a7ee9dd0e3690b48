/*
 * Derives one journal's keys from the file's RC6 round keys and a salt, and computes CMAC over RC6
 * with them. The constructor encrypts two tweaked copies of the salt under the file keys and
 * schedules the 32 bytes as the journal key. It then derives the two CMAC subkeys by doubling the
 * encryption of a zero block. Intermediates are wiped at once, and the keys are wiped on
 * destruction.
 */
#include "engine/journal_keys.h"

#include <algorithm>
#include <random>

#include "engine/secure_wipe.h"

namespace ferrox {
namespace {

// Keeps the blocks that make the journal key apart from the sealed salt.
constexpr std::uint8_t kJournalKeyTweaks[] = {0x01, 0x02};

// Doubling in GF(2^128) with the bit string read big-endian, as CMAC defines it.
Block16 Double(const Block16& value) {
  Block16 doubled{};
  std::uint8_t carry = 0;
  // Walks from the last byte to the first, so each byte receives the top bit of the byte after it.
  for (std::size_t i = value.size(); i-- > 0;) {
    doubled[i] = static_cast<std::uint8_t>((value[i] << 1) | carry);
    carry = static_cast<std::uint8_t>(value[i] >> 7);
  }
  // A bit shifted out of byte 0 is folded back in with CMAC's reduction constant.
  if (carry != 0) doubled[15] ^= 0x87;
  return doubled;
}

}  // namespace

Block16 SealSalt(const RoundKeyTable& fileKeys, const Block16& salt) {
  Block16 sealed = salt;
  Rc6EncryptBlock(fileKeys, sealed.data());
  return sealed;
}

Block16 RandomSalt() {
  std::random_device source;
  Block16 salt{};
  for (std::size_t i = 0; i < salt.size(); i += 4) {
    const std::uint32_t word = source();
    for (std::size_t j = 0; j < 4; ++j) salt[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  return salt;
}

JournalKeys::JournalKeys(const RoundKeyTable& fileKeys, const Block16& salt) {
  std::array<std::uint8_t, 2 * 16> keyBlock{};
  for (std::size_t i = 0; i < std::size(kJournalKeyTweaks); ++i) {
    std::uint8_t* part = keyBlock.data() + 16 * i;
    std::copy(salt.begin(), salt.end(), part);
    part[0] ^= kJournalKeyTweaks[i];
    Rc6EncryptBlock(fileKeys, part);
  }
  Rc6KeySchedule(keyBlock.data(), keyBlock.size(), keys_);
  SecureWipe(keyBlock.data(), keyBlock.size());
  Block16 zero{};
  Rc6EncryptBlock(keys_, zero.data());
  subkey1_ = Double(zero);
  subkey2_ = Double(subkey1_);
  SecureWipe(zero.data(), zero.size());
}

JournalKeys::~JournalKeys() {
  SecureWipe(keys_.data(), sizeof(keys_));
  SecureWipe(subkey1_.data(), subkey1_.size());
  SecureWipe(subkey2_.data(), subkey2_.size());
}

Block16 JournalKeys::Mac(const std::uint8_t* data, std::size_t length) const {
  Block16 state{};
  // The last block, full or partial, is held back for the subkey step: length 32 chains 1 block
  // and leaves 16 bytes under subkey1 unpadded, length 20 leaves 4 bytes padded with 0x80 under
  // subkey2, and length 0 chains nothing and pads a whole block.
  const std::size_t fullBlocksBeforeLast = length == 0 ? 0 : (length - 1) / 16;
  for (std::size_t block = 0; block < fullBlocksBeforeLast; ++block) {
    for (std::size_t i = 0; i < 16; ++i) state[i] ^= data[16 * block + i];
    Rc6EncryptBlock(keys_, state.data());
  }
  const std::size_t rest = length - 16 * fullBlocksBeforeLast;
  const Block16& subkey = rest == 16 ? subkey1_ : subkey2_;
  Block16 last{};
  std::copy(data + 16 * fullBlocksBeforeLast, data + length, last.begin());
  if (rest != 16) last[rest] = 0x80;
  for (std::size_t i = 0; i < 16; ++i) state[i] ^= static_cast<std::uint8_t>(last[i] ^ subkey[i]);
  Rc6EncryptBlock(keys_, state.data());
  return state;
}

bool SameCheckValue(const Block16& a, const Block16& b) {
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace ferrox
