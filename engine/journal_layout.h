#pragma once
// The bytes of a journal file. All numbers little-endian.
//
//   header area (a whole number of 512-byte sectors, written once when the journal is made)
//     0   magic "FERROXJ1"                8
//     8   layout version (2)              u32
//     12  header area bytes               u32
//     16  direction (1 encrypt, 2 decrypt) u32
//     20  unit bytes (4096)               u32
//     24  units per hot zone              u32
//     28  new name length (UTF-16 units)  u32
//     32  data file size                  u64
//     40  data file volume                u64
//     48  data file ID                    16
//     64  salt                            16
//     80  sealed salt                     16
//     96  tag of the first unit, tag of the last unit (canaries)  u64, u64
//     112 new name                        2 * length
//     then  CMAC of everything before it   16
//     then  XXH3 checksum of everything before it  u64
//   four record slots of equal size (whole sectors). Record n is written twice: first
//   into slot n % 2, flushed, then into slot 2 + n % 2, flushed, and only then does the
//   data of its hot zone change. Each slot holds
//     0   sequence number (from 1)        u64
//     8   hot zone start, end (bytes)     u64, u64
//     24  tag count                       u32, then u32 zero
//     32  tags, one per unit of the zone  u64 each
//     then  CMAC of the header's CMAC and everything before it in the slot  16
//     then  XXH3 checksum of everything before it in the slot  u64
//
// The checksum tells a torn or damaged area from one written whole; the CMAC, under a
// key only the password gives, tells the journal of this password and file from anything
// else. A record says: bytes before the hot zone are transformed, bytes after it are as
// they were, and each unit of the zone is one or the other, or torn between them.
//
// A record that fails its checks was either torn in its write (its zone not begun) or
// damaged after it was on the disk (its zone perhaps begun): the two copies tell these
// apart. A torn first copy leaves the second copy's slot still holding the record two
// before; a torn second copy leaves the first whole; a damaged copy of a record on the
// disk leaves the other. Only both copies of one record damaged is beyond them, and the
// reader then believes no record (see NewestAuthenticRecord).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_access.h"
#include "engine/journal_keys.h"
#include "engine/transform_direction.h"

namespace ferrox {

inline constexpr std::uint32_t kJournalVersion = 2;
inline constexpr std::size_t kLongestNewName = 32767;
// Far beyond any hot zone the program uses; it bounds what a reader allocates.
inline constexpr std::uint32_t kMostUnitsPerZone = 1u << 18;

struct JournalHeader {
  TransformDirection direction = TransformDirection::kEncrypt;
  std::uint32_t unitBytes = 0;
  std::uint32_t zoneUnits = 0;
  std::uint64_t dataSize = 0;
  FileIdentity identity;
  Block16 salt{};
  Block16 sealedSalt{};
  std::uint64_t firstUnitTag = 0;
  std::uint64_t lastUnitTag = 0;
  std::u16string newName;

  std::uint64_t ZoneBytes() const { return std::uint64_t{unitBytes} * zoneUnits; }
  // The end of the last whole block: the tail after it is never touched.
  std::uint64_t BlocksEnd() const { return dataSize / 16 * 16; }
  std::uint64_t TagSeed() const;
};

struct JournalRecord {
  std::uint64_t sequence = 0;
  std::uint64_t zoneStart = 0;
  std::uint64_t zoneEnd = 0;
  std::vector<std::uint64_t> tags;
};

inline constexpr std::uint64_t kRecordSlots = 4;
// The slot of copy `copy` (0 written first, 1 second) of record `sequence`.
constexpr std::uint64_t RecordSlot(std::uint64_t sequence, std::uint64_t copy) { return 2 * copy + sequence % 2; }

// Where the parts lie in a journal of this header.
struct JournalGeometry {
  std::uint64_t headerBytes;
  std::uint64_t slotBytes;
  std::uint64_t SlotOffset(std::uint64_t slot) const { return headerBytes + slot * slotBytes; }
  std::uint64_t TotalBytes() const { return headerBytes + kRecordSlots * slotBytes; }
};
JournalGeometry GeometryOf(const JournalHeader& header);

// The header area, whole sectors; its CMAC is returned in `mac`.
std::vector<std::uint8_t> EncodeHeader(const JournalHeader& header, const JournalKeys& keys, Block16& mac);
// A whole slot.
std::vector<std::uint8_t> EncodeRecord(const JournalRecord& record, const JournalGeometry& geometry,
                                       const Block16& headerMac, const JournalKeys& keys);

// A header area read from the disk, checked for damage and for sense; not yet for
// authenticity, which needs the password.
struct DecodedHeader {
  JournalHeader header;
  Block16 mac{};
  std::vector<std::uint8_t> macCovered;
};
// `bytes` starts at offset 0 of the journal (it may run past the header area).
std::optional<DecodedHeader> DecodeHeader(const std::vector<std::uint8_t>& bytes);
bool HeaderAuthentic(const DecodedHeader& decoded, const JournalKeys& keys);

struct DecodedRecord {
  JournalRecord record;
  Block16 mac{};
  std::vector<std::uint8_t> macCovered;
};
// A slot read from the disk, checked for damage and for sense against its header.
std::optional<DecodedRecord> DecodeRecord(const std::uint8_t* slot, std::size_t length, const JournalHeader& header);
bool RecordAuthentic(const DecodedRecord& decoded, const Block16& headerMac, const JournalKeys& keys);

// The hot zone that starts at `zoneStart`, which is a multiple of the zone size.
std::uint64_t ZoneEnd(const JournalHeader& header, std::uint64_t zoneStart);

}  // namespace ferrox
