/*
 * Serializes and parses journal headers and record slots in the layout the header describes.
 * Encoding writes the fields, then a CMAC under the journal keys, then an XXH3 checksum of
 * everything before it. Decoding checks shape and checksum first, then sense against the limits
 * and the header. It keeps the CMAC and the bytes it covers, so authenticity can be checked once
 * keys exist. Record CMACs put the header's CMAC in front of the slot bytes, tying each record to
 * its header.
 */
#include "engine/journal_layout.h"

#include <algorithm>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/unit_tags.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace ferrox {
namespace {

constexpr char kMagic[8] = {'F', 'E', 'R', 'R', 'O', 'X', 'J', '1'};
constexpr std::size_t kHeaderFixedBytes = 112;
constexpr std::size_t kRecordFixedBytes = 32;
constexpr std::size_t kMacBytes = 16;
constexpr std::size_t kChecksumBytes = 8;
constexpr std::uint32_t kEncryptCode = 1;
constexpr std::uint32_t kDecryptCode = 2;
// Keeps every offset a record can name, plus a hot zone, inside 64 bits.
constexpr std::uint64_t kLargestDataSize = std::uint64_t{1} << 62;

// With the 512-byte sectors of the layout, 150 becomes 512 and 512 stays 512.
std::uint64_t RoundUpToSector(std::uint64_t bytes) {
  return (bytes + kSectorBytes - 1) / kSectorBytes * kSectorBytes;
}

// Low word first, so the byte order matches Load64Le whatever the host's order.
void Store64Le(std::uint8_t* bytes, std::uint64_t value) {
  Store32Le(bytes, static_cast<std::uint32_t>(value));
  Store32Le(bytes + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t Load64Le(const std::uint8_t* bytes) {
  return Load32Le(bytes) | (static_cast<std::uint64_t>(Load32Le(bytes + 4)) << 32);
}

std::uint64_t Checksum(const std::uint8_t* bytes, std::size_t length) { return XXH3_64bits(bytes, length); }

// Appends the CMAC of `covered` and then the checksum of everything in `area` so far.
void Seal(std::vector<std::uint8_t>& area, std::size_t end, const std::vector<std::uint8_t>& covered,
          const JournalKeys& keys, Block16& mac) {
  // The seal takes 16 CMAC bytes at `end` and 8 checksum bytes after them. The checksum covers the
  // CMAC too, so a torn CMAC shows as damage before any key is needed. GeometryOf sizes every area
  // with room for both.
  mac = keys.Mac(covered.data(), covered.size());
  std::copy(mac.begin(), mac.end(), area.begin() + static_cast<std::ptrdiff_t>(end));
  Store64Le(area.data() + end + kMacBytes, Checksum(area.data(), end + kMacBytes));
}

// True when the checksum after `end + 16` matches; then copies the CMAC out.
bool Unseal(const std::uint8_t* area, std::size_t end, Block16& mac) {
  // Callers have already checked that end + 24 bytes exist.
  if (Load64Le(area + end + kMacBytes) != Checksum(area, end + kMacBytes)) return false;
  std::copy(area + end, area + end + kMacBytes, mac.begin());
  return true;
}

// For example, 256 tags give 32 + 2048 = 2080 bytes before the seal.
std::size_t RecordEnd(std::uint64_t tagCount) { return kRecordFixedBytes + 8 * static_cast<std::size_t>(tagCount); }

std::vector<std::uint8_t> RecordMacCovered(const Block16& headerMac, const std::uint8_t* slot, std::size_t end) {
  std::vector<std::uint8_t> covered(headerMac.begin(), headerMac.end());
  covered.insert(covered.end(), slot, slot + end);
  return covered;
}

}  // namespace

// The first 8 bytes of the salt, read little-endian.
std::uint64_t JournalHeader::TagSeed() const { return Load64Le(salt.data()); }

// Header: 112 fixed bytes, 2 per name unit and 24 of seal, rounded up, so a 10-unit name gives 156
// and then 512. Slots are sized for zoneUnits tags, the most DecodeRecord accepts.
JournalGeometry GeometryOf(const JournalHeader& header) {
  return {RoundUpToSector(kHeaderFixedBytes + 2 * header.newName.size() + kMacBytes + kChecksumBytes),
          RoundUpToSector(RecordEnd(header.zoneUnits) + kMacBytes + kChecksumBytes)};
}

// The last zone is cut at BlocksEnd: with 4096-byte units, 16 per zone and a dataSize of 100007,
// BlocksEnd is 100000, so the zone at 65536 ends there rather than at 131072.
std::uint64_t ZoneEnd(const JournalHeader& header, std::uint64_t zoneStart) {
  return std::min(zoneStart + header.ZoneBytes(), header.BlocksEnd());
}

std::vector<std::uint8_t> EncodeHeader(const JournalHeader& header, const JournalKeys& keys, Block16& mac) {
  std::vector<std::uint8_t> area(static_cast<std::size_t>(GeometryOf(header).headerBytes));
  std::uint8_t* p = area.data();
  std::memcpy(p, kMagic, sizeof(kMagic));
  Store32Le(p + 8, kJournalVersion);
  // Stored so DecodeHeader can check it against the size its decoded fields imply.
  Store32Le(p + 12, static_cast<std::uint32_t>(area.size()));
  Store32Le(p + 16, header.direction == TransformDirection::kEncrypt ? kEncryptCode : kDecryptCode);
  Store32Le(p + 20, header.unitBytes);
  Store32Le(p + 24, header.zoneUnits);
  Store32Le(p + 28, static_cast<std::uint32_t>(header.newName.size()));
  Store64Le(p + 32, header.dataSize);
  Store64Le(p + 40, header.identity.volume);
  std::copy(header.identity.fileId.begin(), header.identity.fileId.end(), p + 48);
  std::copy(header.salt.begin(), header.salt.end(), p + 64);
  std::copy(header.sealedSalt.begin(), header.sealedSalt.end(), p + 80);
  Store64Le(p + 96, header.firstUnitTag);
  Store64Le(p + 104, header.lastUnitTag);
  // Each UTF-16 unit is written low byte first.
  for (std::size_t i = 0; i < header.newName.size(); ++i) {
    p[kHeaderFixedBytes + 2 * i] = static_cast<std::uint8_t>(header.newName[i]);
    p[kHeaderFixedBytes + 2 * i + 1] = static_cast<std::uint8_t>(header.newName[i] >> 8);
  }
  const std::size_t end = kHeaderFixedBytes + 2 * header.newName.size();
  // The CMAC covers the fixed part and the name. The zero padding up to the sector boundary is
  // covered by neither seal.
  Seal(area, end, std::vector<std::uint8_t>(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(end)), keys,
       mac);
  return area;
}

std::optional<DecodedHeader> DecodeHeader(const std::vector<std::uint8_t>& bytes) {
  // Only the fixed part is needed to read the limits. The full length is checked once the name
  // length is known, before Unseal reads that far.
  if (bytes.size() < kHeaderFixedBytes) return std::nullopt;
  const std::uint8_t* p = bytes.data();
  if (std::memcmp(p, kMagic, sizeof(kMagic)) != 0 || Load32Le(p + 8) != kJournalVersion) return std::nullopt;
  DecodedHeader decoded;
  JournalHeader& header = decoded.header;
  const std::uint32_t directionCode = Load32Le(p + 16);
  const std::uint32_t nameLength = Load32Le(p + 28);
  if (directionCode != kEncryptCode && directionCode != kDecryptCode) return std::nullopt;
  // Bounding nameLength and zoneUnits before anything is sized keeps a damaged field from asking
  // for a huge read or allocation.
  if (nameLength == 0 || nameLength > kLongestNewName) return std::nullopt;
  header.direction = directionCode == kEncryptCode ? TransformDirection::kEncrypt : TransformDirection::kDecrypt;
  header.unitBytes = Load32Le(p + 20);
  header.zoneUnits = Load32Le(p + 24);
  if (header.unitBytes != kUnitBytes || header.zoneUnits == 0 || header.zoneUnits > kMostUnitsPerZone) {
    return std::nullopt;
  }
  const std::size_t end = kHeaderFixedBytes + 2 * std::size_t{nameLength};
  if (bytes.size() < end + kMacBytes + kChecksumBytes) return std::nullopt;
  // The remaining fields are loaded only after the checksum holds.
  if (!Unseal(p, end, decoded.mac)) return std::nullopt;
  header.dataSize = Load64Le(p + 32);
  header.identity.volume = Load64Le(p + 40);
  std::copy(p + 48, p + 64, header.identity.fileId.begin());
  std::copy(p + 64, p + 80, header.salt.begin());
  std::copy(p + 80, p + 96, header.sealedSalt.begin());
  header.firstUnitTag = Load64Le(p + 96);
  header.lastUnitTag = Load64Le(p + 104);
  header.newName.resize(nameLength);
  for (std::size_t i = 0; i < nameLength; ++i) {
    header.newName[i] = static_cast<char16_t>(p[kHeaderFixedBytes + 2 * i] | (p[kHeaderFixedBytes + 2 * i + 1] << 8));
  }
  // Refuses a stored area size that disagrees with the fields, a file with no whole block
  // (dataSize under 16), or a size over 2^62.
  if (Load32Le(p + 12) != GeometryOf(header).headerBytes || header.BlocksEnd() == 0 || header.dataSize > kLargestDataSize) {
    return std::nullopt;
  }
  decoded.macCovered.assign(p, p + end);
  return decoded;
}

// Needs the keys, so it runs apart from DecodeHeader. The comparison goes through SameCheckValue.
bool HeaderAuthentic(const DecodedHeader& decoded, const JournalKeys& keys) {
  return SameCheckValue(decoded.mac, keys.Mac(decoded.macCovered.data(), decoded.macCovered.size()));
}

std::vector<std::uint8_t> EncodeRecord(const JournalRecord& record, const JournalGeometry& geometry,
                                       const Block16& headerMac, const JournalKeys& keys) {
  // The slot is zero-filled, so unused tag space and the reserved word at 28, which DecodeRecord
  // requires to be zero, read as zeros.
  std::vector<std::uint8_t> slot(static_cast<std::size_t>(geometry.slotBytes));
  std::uint8_t* p = slot.data();
  Store64Le(p, record.sequence);
  Store64Le(p + 8, record.zoneStart);
  Store64Le(p + 16, record.zoneEnd);
  Store32Le(p + 24, static_cast<std::uint32_t>(record.tags.size()));
  for (std::size_t i = 0; i < record.tags.size(); ++i) Store64Le(p + kRecordFixedBytes + 8 * i, record.tags[i]);
  const std::size_t end = RecordEnd(record.tags.size());
  Block16 mac;
  // Only the sealed slot is returned; the record's CMAC itself is dropped.
  Seal(slot, end, RecordMacCovered(headerMac, p, end), keys, mac);
  return slot;
}

std::optional<DecodedRecord> DecodeRecord(const std::uint8_t* slot, std::size_t length, const JournalHeader& header) {
  if (length < kRecordFixedBytes) return std::nullopt;
  const std::uint32_t tagCount = Load32Le(slot + 24);
  // The tag count is bounded before `end` is computed, so a damaged count cannot push the seal
  // read past the slot. The length check next confirms end + 24 fits.
  if (tagCount > header.zoneUnits || Load32Le(slot + 28) != 0) return std::nullopt;
  const std::size_t end = RecordEnd(tagCount);
  DecodedRecord decoded;
  if (length < end + kMacBytes + kChecksumBytes || !Unseal(slot, end, decoded.mac)) return std::nullopt;
  JournalRecord& record = decoded.record;
  record.sequence = Load64Le(slot);
  record.zoneStart = Load64Le(slot + 8);
  record.zoneEnd = Load64Le(slot + 16);
  // A record only ever names a whole hot zone of this file, with one tag per unit.
  if (record.sequence == 0 || record.zoneStart >= header.BlocksEnd() || record.zoneStart % header.ZoneBytes() != 0 ||
      record.zoneEnd != ZoneEnd(header, record.zoneStart) ||
      tagCount != (record.zoneEnd - record.zoneStart + header.unitBytes - 1) / header.unitBytes) {
    return std::nullopt;
  }
  // Here the tag count equals the zone's unit count: with the example above, the zone 65536 to
  // 100000 spans 34464 bytes, which needs (34464 + 4095) / 4096 = 9 tags.
  record.tags.resize(tagCount);
  for (std::size_t i = 0; i < tagCount; ++i) record.tags[i] = Load64Le(slot + kRecordFixedBytes + 8 * i);
  // The first 16 bytes are zeros because the header's CMAC is not yet known to be authentic.
  // RecordAuthentic writes the header's CMAC over them.
  decoded.macCovered = RecordMacCovered(Block16{}, slot, end);
  return decoded;
}

bool RecordAuthentic(const DecodedRecord& decoded, const Block16& headerMac, const JournalKeys& keys) {
  // Works on a copy because `decoded` is const.
  std::vector<std::uint8_t> covered = decoded.macCovered;
  std::copy(headerMac.begin(), headerMac.end(), covered.begin());
  return SameCheckValue(decoded.mac, keys.Mac(covered.data(), covered.size()));
}

}  // namespace ferrox
