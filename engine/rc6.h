#pragma once
// RC6-32/20/b: RC6 with 32-bit words and 20 rounds, for a user key of any length b.
// Blocks are 16 bytes, read as four little-endian words A, B, C, D.
#include <array>
#include <cstddef>
#include <cstdint>

namespace ferrox {

inline constexpr int kRc6Rounds = 20;
inline constexpr std::size_t kRoundKeyCount = 2 * kRc6Rounds + 4;  // 44
inline constexpr std::size_t kBlockSize = 16;

using RoundKeyTable = std::array<std::uint32_t, kRoundKeyCount>;

// Only the low five bits of the count matter.
constexpr std::uint32_t RotateLeft(std::uint32_t x, std::uint32_t n) {
  n &= 31u;
  return n == 0 ? x : (x << n) | (x >> (32u - n));
}

constexpr std::uint32_t RotateRight(std::uint32_t x, std::uint32_t n) {
  n &= 31u;
  return n == 0 ? x : (x >> n) | (x << (32u - n));
}

// The RC6 key schedule for a key of keyLength bytes (0 to 255). Returns the number of
// mixing passes made: 3 * max(c, 44), c being the key length in words (at least 1).
int Rc6KeySchedule(const std::uint8_t* key, std::size_t keyLength, RoundKeyTable& roundKeys);

void Rc6EncryptBlock(const RoundKeyTable& roundKeys, std::uint8_t* block);
void Rc6DecryptBlock(const RoundKeyTable& roundKeys, std::uint8_t* block);

}  // namespace ferrox
