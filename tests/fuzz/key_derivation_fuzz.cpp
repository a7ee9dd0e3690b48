// The password text, any code units and any length, into the key block and the round
// keys, against a plain model of the mixing rule and the RC6 key schedule written here
// step by step as the rule reads.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/byte_order.h"
#include "engine/key_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace ferrox::fuzz {
namespace {

using KeyWords = std::array<std::uint32_t, 16>;

KeyWords ModelKeyWords(const std::u16string& password) {
  KeyWords w{};
  if (password.empty()) return w;
  // Extend a copy by its own code units, taken from its start, to a multiple of 64.
  std::u16string x = password;
  for (std::size_t i = 0; x.size() % 64 != 0; ++i) x.push_back(x[i]);
  for (std::size_t group = 0; group < x.size(); group += 64) {
    for (std::size_t k = 0; k < 8; ++k) {
      const std::uint32_t v = x[group + 4 * k] + 65536u * x[group + 4 * k + 1];
      w[2 * k] = std::rotl(w[2 * k], static_cast<int>(v % 32)) ^ v;
    }
  }
  return w;
}

std::array<std::uint32_t, 44> ModelRoundKeys(KeyWords l) {
  std::array<std::uint32_t, 44> s{};
  s[0] = 0xB7E15163u;
  for (std::size_t i = 1; i < s.size(); ++i) s[i] = s[i - 1] + 0x9E3779B9u;
  std::uint32_t a = 0, b = 0;
  for (std::size_t pass = 0, i = 0, j = 0; pass < 3 * 44; ++pass, i = (i + 1) % 44, j = (j + 1) % 16) {
    a = s[i] = std::rotl(s[i] + a + b, 3);
    b = l[j] = std::rotl(l[j] + a + b, static_cast<int>((a + b) % 32));
  }
  return s;
}

void CheckDerivation(const std::u16string& password, const std::array<std::uint8_t, 16>& block) {
  PrepareKey(password);
  Require(CurrentPassword == password, "the password text is kept exactly");
  const KeyWords expected = ModelKeyWords(password);
  for (std::size_t k = 0; k < expected.size(); ++k) {
    Require(Load32Le(KeyBlock.data() + 4 * k) == expected[k], "the key block follows the mixing rule");
  }
  ExpandKey();
  Require(RoundKeys == ModelRoundKeys(expected), "the round keys follow the RC6 key schedule");

  // Preparing again from the kept text gives the same key block.
  const auto keyBlock = KeyBlock;
  PrepareKey(CurrentPassword);
  Require(KeyBlock == keyBlock && CurrentPassword == password, "preparing from the kept text changes nothing");

  std::array<std::uint8_t, 16> data = block;
  Require(EncryptBlock(data.data()) && DecryptBlock(data.data()), "the block operations give true");
  Require(data == block, "decryption undoes encryption");
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ferrox::fuzz::FuzzInput input(data, size);
  std::array<std::uint8_t, 16> block{};
  for (std::uint8_t& b : block) b = input.Byte();
  ferrox::fuzz::CheckDerivation(input.RestAsText(), block);
  return 0;
}
