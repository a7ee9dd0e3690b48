// RC6 on four blocks per SSE2 register. SSE2 has neither a 32-bit low multiply nor a
// per-lane variable shift, so both are made of the 32x32->64-bit multiply, which also
// yields a whole rotation in one product.
#include "engine/rc6_simd.h"

#if FERROX_X86
#include <emmintrin.h>

#include "engine/rc6_simd_rounds.h"

namespace ferrox::simd {
namespace {

struct Sse2Ops {
  using Vec = __m128i;
  static constexpr std::size_t kLanes = kSse2Lanes;
  static constexpr std::size_t kWideGroups = kWideGroupsForThisMode;

  static Vec Add(Vec x, Vec y) { return _mm_add_epi32(x, y); }
  static Vec Sub(Vec x, Vec y) { return _mm_sub_epi32(x, y); }
  static Vec Xor(Vec x, Vec y) { return _mm_xor_si128(x, y); }
  static Vec Broadcast(std::uint32_t word) { return _mm_set1_epi32(static_cast<int>(word)); }

  // The multiplies work on lanes 0 and 2; lanes 1 and 3 are shifted down to be done in a
  // second multiply. Gathering the low (or high) words of both products gives the lanes in
  // the order 0, 2, 1, 3, which one shuffle puts right.
  static Vec GatherLowWords(Vec even, Vec odd) {
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(even), _mm_castsi128_ps(odd), _MM_SHUFFLE(2, 0, 2, 0)));
  }
  static Vec GatherHighWords(Vec even, Vec odd) {
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(even), _mm_castsi128_ps(odd), _MM_SHUFFLE(3, 1, 3, 1)));
  }
  static Vec InLaneOrder(Vec x) { return _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 1, 2, 0)); }

  static Vec MulLow(Vec x, Vec y) {
    const Vec even = _mm_mul_epu32(x, y);
    const Vec odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), _mm_srli_epi64(y, 32));
    return InLaneOrder(GatherLowWords(even, odd));
  }

  struct Mixed {
    Vec value;
    Vec amount;  // value mod 32, which is the product's top five bits moved down
  };

  static Mixed Mix(Vec x) {
    const Vec product = MulLow(x, _mm_add_epi32(_mm_add_epi32(x, x), _mm_set1_epi32(1)));
    const Vec top = _mm_srli_epi32(product, 27);
    return {_mm_or_si128(_mm_slli_epi32(product, 5), top), top};
  }

  // x * 2^n as a 64-bit product holds x << n in its low word and x >> (32 - n) in its
  // high word, so their OR is the rotation, for n = 0 too. 2^n is made by putting n in a
  // float's exponent; converting 2^31 overflows to 0x80000000, which is 2^31 read as an
  // unsigned word, so every count from 0 to 31 is exact.
  static Vec RotateLeft(Vec x, Vec count) {
    const Vec floatOne = _mm_set1_epi32(0x3F800000);
    const Vec pow2 = _mm_cvttps_epi32(_mm_castsi128_ps(_mm_add_epi32(_mm_slli_epi32(count, 23), floatOne)));
    const Vec even = _mm_mul_epu32(x, pow2);
    const Vec odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), _mm_srli_epi64(pow2, 32));
    return InLaneOrder(_mm_or_si128(GatherLowWords(even, odd), GatherHighWords(even, odd)));
  }

  static Vec RotateRight(Vec x, Vec count) {
    return RotateLeft(x, _mm_and_si128(_mm_sub_epi32(_mm_setzero_si128(), count), _mm_set1_epi32(31)));
  }

  // x86 is little-endian, so a vector load of a block's bytes gives its words A, B, C, D
  // in lanes 0 to 3; a 4x4 transpose then gathers the A words of four blocks in one
  // register, and so on. The transpose is its own inverse.
  static void Transpose(Vec w[4]) {
    const Vec ab01 = _mm_unpacklo_epi32(w[0], w[1]);
    const Vec ab23 = _mm_unpacklo_epi32(w[2], w[3]);
    const Vec cd01 = _mm_unpackhi_epi32(w[0], w[1]);
    const Vec cd23 = _mm_unpackhi_epi32(w[2], w[3]);
    w[0] = _mm_unpacklo_epi64(ab01, ab23);
    w[1] = _mm_unpackhi_epi64(ab01, ab23);
    w[2] = _mm_unpacklo_epi64(cd01, cd23);
    w[3] = _mm_unpackhi_epi64(cd01, cd23);
  }

  static void Load(const std::uint8_t* blocks, Vec w[4]) {
    for (int k = 0; k < 4; ++k) w[k] = _mm_loadu_si128(reinterpret_cast<const Vec*>(blocks + 16 * k));
    Transpose(w);
  }

  static void Store(std::uint8_t* blocks, Vec w[4]) {
    Transpose(w);
    for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<Vec*>(blocks + 16 * k), w[k]);
  }
};

}  // namespace

std::size_t Rc6EncryptSse2(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount) {
  return RunBlocks<Sse2Ops, true>(roundKeys, data, blockCount);
}

std::size_t Rc6DecryptSse2(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount) {
  return RunBlocks<Sse2Ops, false>(roundKeys, data, blockCount);
}

}  // namespace ferrox::simd
#endif
