#pragma once
// Bulk forms of the block operations: a run of whole 16-byte blocks in one buffer, each
// block enciphered on its own. The buffer needs no particular alignment.
#include <cstddef>
#include <cstdint>

#include "engine/rc6.h"

namespace ferrox {

struct BlockKernel {
  const char* name;
  void (*encrypt)(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount);
  void (*decrypt)(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount);
};

// The reference form: one block after another.
const BlockKernel& ScalarKernel();

// The form the bulk operations below use on this machine.
const BlockKernel& ActiveKernel();

void EncryptBlocks(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount);
void DecryptBlocks(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount);

}  // namespace ferrox
