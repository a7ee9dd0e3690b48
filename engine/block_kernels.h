#pragma once
// Bulk forms of the block operations: a run of whole 16-byte blocks in one buffer, each
// block enciphered on its own. The buffer needs no particular alignment. Every form gives
// exactly the bytes of the one-block reference; the vector forms are only faster.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/cpu_features.h"
#include "engine/rc6.h"

namespace ferrox {

struct BlockKernel {
  const char* name;
  void (*encrypt)(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount);
  void (*decrypt)(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount);
  // Blocks taken by one vector of the form (1 for the scalar form). A run that is not a
  // multiple of it has its rest done by narrower forms.
  std::size_t lanes;
};

// The reference form: one block after another.
const BlockKernel& ScalarKernel();

// Every form this build has that runs with these features, the scalar form first and the
// widest last.
std::vector<const BlockKernel*> KernelsFor(const CpuFeatures& features);

// The widest form that runs with these features; the scalar form when none of them is there.
const BlockKernel& KernelForFeatures(const CpuFeatures& features);

// The form the bulk operations below use on this machine: KernelForFeatures of the
// processor's features, decided on first use.
const BlockKernel& ActiveKernel();

void EncryptBlocks(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount);
void DecryptBlocks(const RoundKeyTable& roundKeys, std::uint8_t* data, std::size_t blockCount);

}  // namespace ferrox
