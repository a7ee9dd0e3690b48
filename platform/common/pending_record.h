#pragma once
// The stored form of one entry of the per-user list of unfinished work: the bytes the
// Windows registry value and the POSIX list file hold. The data path is kept by the
// registry as the value's name and by the POSIX list in the file itself, so it is not
// part of the record.
//
// Layout (30 bytes, little-endian): "FXPW", version 1, direction (0 encrypt, 1 decrypt),
// volume (8 bytes), file ID (16 bytes).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/journal_store.h"

namespace ferrox {

inline constexpr std::size_t kPendingRecordSize = 30;

std::vector<std::uint8_t> EncodePendingRecord(const PendingWork& work);
// The identity and direction of a stored record; nothing when the bytes are not one
// (another size, another mark or version, an unknown direction). `dataPath` is left empty.
std::optional<PendingWork> DecodePendingRecord(const std::uint8_t* bytes, std::size_t size);

}  // namespace ferrox
