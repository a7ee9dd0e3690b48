// UTF-8 and UTF-16 conversion at the system's boundary (paths, arguments, passwords from
// files and the environment): any bytes, any code units, against the table of
// well-formed byte sequences; whatever converts comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/utf8.h"
#include "tests/fuzz/fuzz_support.h"

namespace ferrox::fuzz {
namespace {

// Well-formed UTF-8 by the table of byte sequences, and no NUL.
bool WellFormedWithoutNul(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead == 0xED) length = 3, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else return false;
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

// Every surrogate in a pair, high then low, and no NUL.
bool WellFormedWithoutNul(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

void CheckBytes(const std::string& bytes) {
  const std::optional<std::u16string> units = Utf8ToUtf16(bytes);
  Require(units.has_value() == WellFormedWithoutNul(std::string_view(bytes)),
          "bytes convert exactly when they are well-formed UTF-8 without NUL");
  if (units) Require(Utf16ToUtf8(*units) == bytes, "converted bytes come back unchanged");
}

void CheckUnits(const std::u16string& units) {
  const std::optional<std::string> bytes = Utf16ToUtf8(units);
  Require(bytes.has_value() == WellFormedWithoutNul(std::u16string_view(units)),
          "code units convert exactly when every surrogate is paired and none is NUL");
  if (bytes) Require(Utf8ToUtf16(*bytes) == units, "converted code units come back unchanged");
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ferrox::fuzz::CheckBytes(std::string(reinterpret_cast<const char*>(data), size));
  ferrox::fuzz::FuzzInput input(data, size);
  ferrox::fuzz::CheckUnits(input.RestAsText());
  return 0;
}
