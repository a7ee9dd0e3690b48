// RC6 on eight blocks per AVX2 register: a per-lane multiply and per-lane variable shifts.
#include "engine/rc6_simd.h"

#if FERROX_X86
#include <immintrin.h>

#include "engine/rc6_simd_rounds.h"

namespace ferrox::simd {
namespace {

struct Avx2Ops {
  using Vec = __m256i;
  static constexpr std::size_t kLanes = kAvx2Lanes;
  static constexpr std::size_t kWideGroups = kWideGroupsForThisMode;

  static Vec Add(Vec x, Vec y) { return _mm256_add_epi32(x, y); }
  static Vec Sub(Vec x, Vec y) { return _mm256_sub_epi32(x, y); }
  static Vec Xor(Vec x, Vec y) { return _mm256_xor_si256(x, y); }
  static Vec Broadcast(std::uint32_t word) { return _mm256_set1_epi32(static_cast<int>(word)); }

  struct Mixed {
    Vec value;
    Vec amount;  // value mod 32, which is the product's top five bits moved down
  };

  static Mixed Mix(Vec x) {
    const Vec product = _mm256_mullo_epi32(x, _mm256_add_epi32(_mm256_add_epi32(x, x), _mm256_set1_epi32(1)));
    const Vec top = _mm256_srli_epi32(product, 27);
    return {_mm256_or_si256(_mm256_slli_epi32(product, 5), top), top};
  }

  // A shift by 32 or more gives zero, so a count of 0 needs no special case.
  static Vec RotateLeft(Vec x, Vec count) {
    return _mm256_or_si256(_mm256_sllv_epi32(x, count),
                           _mm256_srlv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), count)));
  }

  static Vec RotateRight(Vec x, Vec count) {
    return _mm256_or_si256(_mm256_srlv_epi32(x, count),
                           _mm256_sllv_epi32(x, _mm256_sub_epi32(_mm256_set1_epi32(32), count)));
  }

  // x86 is little-endian, so a vector load of two blocks gives their words A, B, C, D in
  // lanes 0 to 3 of each 128-bit half. A 4x4 transpose within each half gathers eight A
  // words in one register (blocks 0, 2, 4, 6 in the low half, 1, 3, 5, 7 in the high), and
  // so on; it is its own inverse, so Store puts every word back where it came from.
  static void Transpose(Vec w[4]) {
    const Vec ab01 = _mm256_unpacklo_epi32(w[0], w[1]);
    const Vec ab23 = _mm256_unpacklo_epi32(w[2], w[3]);
    const Vec cd01 = _mm256_unpackhi_epi32(w[0], w[1]);
    const Vec cd23 = _mm256_unpackhi_epi32(w[2], w[3]);
    w[0] = _mm256_unpacklo_epi64(ab01, ab23);
    w[1] = _mm256_unpackhi_epi64(ab01, ab23);
    w[2] = _mm256_unpacklo_epi64(cd01, cd23);
    w[3] = _mm256_unpackhi_epi64(cd01, cd23);
  }

  static void Load(const std::uint8_t* blocks, Vec w[4]) {
    for (int k = 0; k < 4; ++k) w[k] = _mm256_loadu_si256(reinterpret_cast<const Vec*>(blocks + 32 * k));
    Transpose(w);
  }

  static void Store(std::uint8_t* blocks, Vec w[4]) {
    Transpose(w);
    for (int k = 0; k < 4; ++k) _mm256_storeu_si256(reinterpret_cast<Vec*>(blocks + 32 * k), w[k]);
  }
};

}  // namespace

std::size_t Rc6EncryptAvx2(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount) {
  const std::size_t done = RunBlocks<Avx2Ops, true>(roundKeys, data, blockCount);
  // Leaving the upper halves dirty would slow the SSE code that runs next.
  _mm256_zeroupper();
  return done;
}

std::size_t Rc6DecryptAvx2(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount) {
  const std::size_t done = RunBlocks<Avx2Ops, false>(roundKeys, data, blockCount);
  _mm256_zeroupper();
  return done;
}

}  // namespace ferrox::simd
#endif
