#pragma once
// Hex text to bytes and back, for test vectors.
#include <cstdint>
#include <string>
#include <vector>

namespace ferrox::test {

std::vector<std::uint8_t> FromHex(const std::string& hex);
std::string ToHex(const std::uint8_t* data, std::size_t size);
inline std::string ToHex(const std::vector<std::uint8_t>& data) { return ToHex(data.data(), data.size()); }

}  // namespace ferrox::test
