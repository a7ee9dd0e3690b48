/*
 * Converts between bytes and lowercase hex text for test vectors.
 */
#include "tests/support/hex.h"

#include <stdexcept>

namespace ferrox::test {

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  // Each byte needs exactly two characters.
  if (hex.size() % 2 != 0) throw std::invalid_argument("odd hex length");
  std::vector<std::uint8_t> bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // std::stoul throws when a pair does not start with a hex digit.
    bytes[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  }
  return bytes;
}

std::string ToHex(const std::uint8_t* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    // High nibble first, e.g. 0xA5 gives "a5".
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 15];
  }
  return text;
}

}  // namespace ferrox::test
