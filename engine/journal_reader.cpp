#include "engine/journal_reader.h"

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
  for (std::uint64_t slot = 0; slot < 2; ++slot) {
    const std::vector<std::uint8_t> bytes =
        ReadUpTo(journal, geometry.SlotOffset(slot), static_cast<std::size_t>(geometry.slotBytes));
    reading.slots[slot] = DecodeRecord(bytes.data(), bytes.size(), reading.header->header);
    // A record found in the wrong slot was not put there by the writer.
    if (reading.slots[slot] && reading.slots[slot]->record.sequence % 2 != slot) reading.slots[slot].reset();
  }
  return reading;
}

std::optional<JournalRecord> NewestAuthenticRecord(const JournalReading& reading, const JournalKeys& keys) {
  std::optional<JournalRecord> newest;
  if (!reading.header) return newest;
  for (const std::optional<DecodedRecord>& slot : reading.slots) {
    if (!slot || !RecordAuthentic(*slot, reading.header->mac, keys)) continue;
    if (!newest || slot->record.sequence > newest->sequence) newest = slot->record;
  }
  return newest;
}

}  // namespace ferrox
