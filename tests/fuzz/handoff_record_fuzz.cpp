// A WM_COPYDATA record from any process on the desktop: any size, odd ones included,
// with or without a NUL, at any alignment. The buffer is exactly cbData bytes long, so a
// read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/handoff_record.h"
#include "tests/fuzz/fuzz_support.h"

namespace ferrox::fuzz {
namespace {

// The code units of the record, read independently of the parser.
std::u16string WholeUnits(std::span<const std::uint8_t> bytes) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  }
  return units;
}

void CheckRecord(std::span<const std::uint8_t> record, std::size_t misalignment) {
  auto block = std::make_unique<std::uint8_t[]>(misalignment + record.size());
  std::uint8_t* data = block.get() + misalignment;
  if (!record.empty()) std::memcpy(data, record.data(), record.size());
  const std::optional<std::u16string> path = ParseHandOffRecord(data, record.size());
  Require(record.empty() || std::memcmp(data, record.data(), record.size()) == 0, "the record is left as it came");
  Require(!ParseHandOffRecord(nullptr, record.size()), "no data is no path");

  const std::u16string units = WholeUnits(record);
  const std::u16string expected = units.substr(0, units.find(u'\0'));
  if (expected.empty()) {
    Require(!path, "a record that names no file is refused");
    return;
  }
  Require(path == expected, "the path is the record's whole code units up to the first NUL");

  // What a later instance would send for that path comes back unchanged.
  const std::u16string text = HandOffRecordText(*path);
  Require(ParseHandOffRecord(text.data(), HandOffRecordSize(text)) == path, "a sent record parses back");
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ferrox::fuzz::FuzzInput input(data, size);
  const std::size_t misalignment = input.Byte() % 8;
  ferrox::fuzz::CheckRecord(input.Rest(), misalignment);
  return 0;
}
