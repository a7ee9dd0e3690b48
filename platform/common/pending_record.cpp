/*
 * Writes and reads the fixed 30-byte stored form of one pending entry. Decoding accepts only bytes
 * that match the layout exactly, and then rebuilds the direction, the volume and the file ID.
 */
#include "platform/common/pending_record.h"

#include <algorithm>
#include <array>

namespace ferrox {
namespace {

constexpr std::array<std::uint8_t, 4> kMark{'F', 'X', 'P', 'W'};
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kDirectionAt = 5;
constexpr std::size_t kVolumeAt = 6;
constexpr std::size_t kFileIdAt = 14;

}  // namespace

std::vector<std::uint8_t> EncodePendingRecord(const PendingWork& work) {
  std::vector<std::uint8_t> bytes(kPendingRecordSize);
  std::copy(kMark.begin(), kMark.end(), bytes.begin());
  bytes[4] = kVersion;
  bytes[kDirectionAt] = work.direction == TransformDirection::kDecrypt ? 1 : 0;
  // The volume goes least significant byte first: byte i holds bits 8i to 8i+7. For example,
  // 0x0102 is stored as 02 01 followed by six zero bytes.
  for (std::size_t i = 0; i < 8; ++i) bytes[kVolumeAt + i] = static_cast<std::uint8_t>(work.identity.volume >> (8 * i));
  std::copy(work.identity.fileId.begin(), work.identity.fileId.end(), bytes.begin() + kFileIdAt);
  return bytes;
}

std::optional<PendingWork> DecodePendingRecord(const std::uint8_t* bytes, std::size_t size) {
  // A direction byte above 1 is refused, not read as encrypt.
  if (bytes == nullptr || size != kPendingRecordSize || !std::equal(kMark.begin(), kMark.end(), bytes) ||
      bytes[4] != kVersion || bytes[kDirectionAt] > 1) {
    return std::nullopt;
  }
  PendingWork work;
  work.direction = bytes[kDirectionAt] == 1 ? TransformDirection::kDecrypt : TransformDirection::kEncrypt;
  // Undoes the loop in EncodePendingRecord, ORing each byte back into its eight-bit place.
  for (std::size_t i = 0; i < 8; ++i) work.identity.volume |= std::uint64_t{bytes[kVolumeAt + i]} << (8 * i);
  // The 16 file ID bytes start at offset 14, so they end exactly at kPendingRecordSize.
  std::copy(bytes + kFileIdAt, bytes + kFileIdAt + 16, work.identity.fileId.begin());
  return work;
}

}  // namespace ferrox
