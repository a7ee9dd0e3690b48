#pragma once
// Vector forms of RC6 encryption and decryption over runs of whole blocks, one file per
// instruction set, each built with that set's compiler options. Each routine does the
// largest multiple of its lane count that fits in blockCount and returns how many blocks
// it did; the caller finishes the rest with a narrower form. Call one only when
// DetectCpuFeatures() reports its instruction set.
//
// The round keys come as a plain pointer to the 44 words rather than as RoundKeyTable:
// these files must not instantiate any inline code shared with the rest of the program,
// since the linker could then keep a copy built for a wider instruction set.
#include <cstddef>
#include <cstdint>

#include "engine/simd_arch.h"

#if FERROX_X86
namespace ferrox::simd {

inline constexpr std::size_t kSse2Lanes = 4;
inline constexpr std::size_t kAvx2Lanes = 8;
inline constexpr std::size_t kAvx512Lanes = 16;

std::size_t Rc6EncryptSse2(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount);
std::size_t Rc6DecryptSse2(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount);
std::size_t Rc6EncryptAvx2(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount);
std::size_t Rc6DecryptAvx2(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount);
std::size_t Rc6EncryptAvx512(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount);
std::size_t Rc6DecryptAvx512(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount);

}  // namespace ferrox::simd
#endif
