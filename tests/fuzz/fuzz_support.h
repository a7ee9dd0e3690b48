#pragma once
// What every fuzz target shares: a reader that turns the fuzzer's bytes into the values
// a target needs (running short gives zeros and empty texts, never a failure), and the
// check that stops the run with the broken property named.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace ferrox::fuzz {

[[noreturn]] inline void Fail(const char* property) {
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

inline void Require(bool holds, const char* property) {
  if (!holds) Fail(property);
}

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  std::uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const std::uint8_t b = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return b;
  }
  bool Flag() { return (Byte() & 1) != 0; }
  std::uint16_t Number16() {
    const std::uint8_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }
  std::uint32_t Number32() {
    const std::uint16_t low = Number16();
    return low | std::uint32_t{Number16()} << 16;
  }

  // A text of up to maxUnits code units, its length given by one byte first.
  std::u16string Text(std::size_t maxUnits) {
    std::u16string text(Byte() % (maxUnits + 1), u'\0');
    for (char16_t& unit : text) unit = Number16();
    return text;
  }
  // Everything left as UTF-16 code units, little-endian; an odd last byte is dropped.
  std::u16string RestAsText() {
    std::u16string text;
    while (bytes_.size() >= 2) text.push_back(Number16());
    bytes_ = {};
    return text;
  }
  std::span<const std::uint8_t> Rest() {
    const std::span<const std::uint8_t> rest = bytes_;
    bytes_ = {};
    return rest;
  }
  std::size_t Left() const { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace ferrox::fuzz
