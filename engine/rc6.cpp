/*
 * RC6 on 32-bit words. A key schedule fills the round key table from a byte key, and a 16-byte
 * block is encrypted or decrypted in place as four little-endian words. Decryption undoes
 * encryption's rounds and whitening in reverse order with the same table.
 */
#include "engine/rc6.h"

#include <algorithm>

#include "engine/byte_order.h"
#include "engine/secure_wipe.h"

namespace ferrox {
namespace {

constexpr std::uint32_t kP32 = 0xB7E15163u;
constexpr std::uint32_t kQ32 = 0x9E3779B9u;
constexpr std::size_t kMaxKeyWords = 64;  // 255 bytes rounded up

}  // namespace

int Rc6KeySchedule(const std::uint8_t* key, std::size_t keyLength, RoundKeyTable& roundKeys) {
  std::uint32_t l[kMaxKeyWords] = {};
  // There is at least one key word, so an empty key still mixes and the `% c` below never divides
  // by zero.
  const std::size_t c = std::max<std::size_t>(1, (keyLength + 3) / 4);
  for (std::size_t i = 0; i < keyLength; ++i) {
    // Key bytes are packed little-endian: byte i goes into bits 8*(i%4) of word i/4.
    l[i / 4] |= static_cast<std::uint32_t>(key[i]) << (8 * (i % 4));
  }

  roundKeys[0] = kP32;
  for (std::size_t i = 1; i < kRoundKeyCount; ++i) roundKeys[i] = roundKeys[i - 1] + kQ32;

  std::uint32_t a = 0, b = 0;
  std::size_t i = 0, j = 0;
  // The mixing runs three times over the longer of the key words and the round key table, and that
  // count is returned.
  const int passes = static_cast<int>(3 * std::max(c, kRoundKeyCount));
  for (int s = 0; s < passes; ++s) {
    a = roundKeys[i] = RotateLeft(roundKeys[i] + a + b, 3);
    b = l[j] = RotateLeft(l[j] + a + b, a + b);
    i = (i + 1) % kRoundKeyCount;
    j = (j + 1) % c;
  }
  // The key words are overwritten before return.
  SecureWipe(l, sizeof l);
  return passes;
}

void Rc6EncryptBlock(const RoundKeyTable& s, std::uint8_t* block) {
  std::uint32_t a = Load32Le(block), b = Load32Le(block + 4);
  std::uint32_t c = Load32Le(block + 8), d = Load32Le(block + 12);
  // Whitening with the first two round keys happens here, and with the last two after the rounds.
  b += s[0];
  d += s[1];
  for (int i = 1; i <= kRc6Rounds; ++i) {
    const std::uint32_t t = RotateLeft(b * (2 * b + 1), 5);
    const std::uint32_t u = RotateLeft(d * (2 * d + 1), 5);
    a = RotateLeft(a ^ t, u) + s[2 * i];
    c = RotateLeft(c ^ u, t) + s[2 * i + 1];
    const std::uint32_t oldA = a;
    a = b;
    b = c;
    c = d;
    d = oldA;
  }
  a += s[42];
  c += s[43];
  Store32Le(block, a);
  Store32Le(block + 4, b);
  Store32Le(block + 8, c);
  Store32Le(block + 12, d);
}

void Rc6DecryptBlock(const RoundKeyTable& s, std::uint8_t* block) {
  std::uint32_t a = Load32Le(block), b = Load32Le(block + 4);
  std::uint32_t c = Load32Le(block + 8), d = Load32Le(block + 12);
  // The final whitening is undone first, then the rounds from last to first, each rotating the
  // words back before it inverts.
  c -= s[43];
  a -= s[42];
  for (int i = kRc6Rounds; i >= 1; --i) {
    const std::uint32_t oldD = d;
    d = c;
    c = b;
    b = a;
    a = oldD;
    const std::uint32_t u = RotateLeft(d * (2 * d + 1), 5);
    const std::uint32_t t = RotateLeft(b * (2 * b + 1), 5);
    c = RotateRight(c - s[2 * i + 1], t) ^ u;
    a = RotateRight(a - s[2 * i], u) ^ t;
  }
  d -= s[1];
  b -= s[0];
  Store32Le(block, a);
  Store32Le(block + 4, b);
  Store32Le(block + 8, c);
  Store32Le(block + 12, d);
}

}  // namespace ferrox
