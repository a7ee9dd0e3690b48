#include "engine/unit_tags.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/block_kernels.h"
#include "engine/secure_wipe.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace ferrox {

std::uint64_t UnitTag(const std::uint8_t* cipherSide, std::size_t length, std::uint64_t seed, std::uint64_t offset) {
  return XXH3_64bits_withSeed(cipherSide, length, seed ^ offset);
}

bool ResolveUnit(const std::uint8_t* current, std::size_t length, std::uint64_t offset, std::uint64_t tag,
                 std::uint64_t seed, const RoundKeyTable& fileKeys, std::uint8_t* cipherSide) {
  std::array<std::uint8_t, kUnitBytes> encrypted;
  std::memcpy(encrypted.data(), current, length);
  EncryptBlocks(fileKeys, encrypted.data(), length / kBlockSize);

  // Bit s of a mix set: sector s taken encrypted. All as it stands and all encrypted
  // come first, since a unit is torn only when the power failed while it was written.
  const std::size_t sectors = (length + kSectorBytes - 1) / kSectorBytes;
  const std::uint32_t allEncrypted = (1u << sectors) - 1;
  bool found = false;
  for (std::uint32_t step = 0; step <= allEncrypted && !found; ++step) {
    const std::uint32_t mix = step == 0 ? 0 : step == 1 ? allEncrypted : step - 1;
    for (std::size_t s = 0; s < sectors; ++s) {
      const std::size_t from = s * kSectorBytes;
      const std::size_t bytes = std::min(kSectorBytes, length - from);
      std::memcpy(cipherSide + from, ((mix >> s) & 1u) != 0 ? encrypted.data() + from : current + from, bytes);
    }
    found = UnitTag(cipherSide, length, seed, offset) == tag;
  }
  SecureWipe(encrypted.data(), encrypted.size());
  return found;
}

}  // namespace ferrox
