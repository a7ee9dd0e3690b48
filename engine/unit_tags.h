#pragma once
// Check values of the units of a hot zone. A tag is a hash of the unit's ciphertext
// side: its bytes as they stand in the encrypted file. So the journal holds nothing
// about the plain text that the encrypted file itself would not show. Recovery finds
// out whether a unit on the disk is old or new by hashing it as it stands and
// encrypted; a unit that a power cut left torn (some sectors old, some new) is put
// together sector by sector, since every 16-byte block is enciphered on its own.
#include <cstddef>
#include <cstdint>

#include "engine/rc6.h"

namespace ferrox {

// Sectors a drive writes whole, or not at all, at the least.
inline constexpr std::size_t kSectorBytes = 512;
// A unit of the hot zone, and the largest unit recovery puts together sector by sector.
inline constexpr std::size_t kUnitBytes = 4096;

// The tag of the ciphertext side of the unit at `offset`; `seed` belongs to the journal.
std::uint64_t UnitTag(const std::uint8_t* cipherSide, std::size_t length, std::uint64_t seed, std::uint64_t offset);

// Finds the ciphertext side of a unit of `length` bytes (whole blocks, at most
// kUnitBytes) at `offset` whose tag is `tag`, taking each sector of the unit as it
// stands in `current` or encrypted under `fileKeys`. On success the ciphertext side is
// in `cipherSide`; false when no mix matches (the unit was changed by someone else).
bool ResolveUnit(const std::uint8_t* current, std::size_t length, std::uint64_t offset, std::uint64_t tag,
                 std::uint64_t seed, const RoundKeyTable& fileKeys, std::uint8_t* cipherSide);

}  // namespace ferrox
