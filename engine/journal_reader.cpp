#include "engine/journal_reader.h"

#include <algorithm>
#include <vector>

namespace ferrox {
namespace {

// The largest header area there can be: the fixed part, the longest name, the seals.
constexpr std::size_t kLargestHeaderArea = 128 + 2 * kLongestNewName + 32;

std::vector<std::uint8_t> ReadUpTo(OpenedFile& file, std::uint64_t offset, std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  const std::optional<std::size_t> read = file.ReadAt(offset, bytes.data(), length);
  bytes.resize(read ? *read : 0);
  return bytes;
}

}  // namespace

JournalReading ReadJournal(OpenedFile& journal) {
  JournalReading reading;
  reading.header = DecodeHeader(ReadUpTo(journal, 0, kLargestHeaderArea));
  if (!reading.header) return reading;
  const JournalGeometry geometry = GeometryOf(reading.header->header);
  for (std::uint64_t slot = 0; slot < kRecordSlots; ++slot) {
    const std::vector<std::uint8_t> bytes =
        ReadUpTo(journal, geometry.SlotOffset(slot), static_cast<std::size_t>(geometry.slotBytes));
    reading.blank[slot] = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
    reading.slots[slot] = DecodeRecord(bytes.data(), bytes.size(), reading.header->header);
    // A record found in the wrong slot was not put there by the writer.
    if (reading.slots[slot] && RecordSlot(reading.slots[slot]->record.sequence, slot / 2) != slot) {
      reading.slots[slot].reset();
    }
  }
  return reading;
}

std::optional<JournalRecord> NewestAuthenticRecord(const JournalReading& reading, const JournalKeys& keys) {
  if (!reading.header) return std::nullopt;
  const auto authentic = [&](std::uint64_t slot) {
    return reading.slots[slot] && RecordAuthentic(*reading.slots[slot], reading.header->mac, keys);
  };
  std::optional<JournalRecord> newest;
  for (std::uint64_t slot = 0; slot < kRecordSlots; ++slot) {
    if (authentic(slot) && (!newest || reading.slots[slot]->record.sequence > newest->sequence)) {
      newest = reading.slots[slot]->record;
    }
  }
  if (!newest) return newest;
  // Records are written in rising order, both copies of one before any of the next, so
  // a record after the newest that was written whole left both slots of its parity
  // holding it or a later one.
  for (std::uint64_t copy = 0; copy < 2; ++copy) {
    const std::uint64_t slot = RecordSlot(newest->sequence + 1, copy);
    if (reading.blank[slot] || (authentic(slot) && reading.slots[slot]->record.sequence < newest->sequence)) {
      return newest;
    }
  }
  return std::nullopt;
}

}  // namespace ferrox
