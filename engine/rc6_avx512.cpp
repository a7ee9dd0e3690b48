// RC6 on sixteen blocks per AVX-512 register; AVX-512F has a per-lane variable rotate.
#include "engine/rc6_simd.h"

#if FERROX_X86
// GCC 12 warns inside its own AVX-512 header, where _mm512_undefined_epi32 initialises a
// vector from itself on purpose (GCC bug 105593); the warning is about the header alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include "engine/rc6_simd_rounds.h"

namespace ferrox::simd {
namespace {

struct Avx512Ops {
  using Vec = __m512i;
  static constexpr std::size_t kLanes = kAvx512Lanes;
  static constexpr std::size_t kWideGroups = kWideGroupsForThisMode;

  static Vec Add(Vec x, Vec y) { return _mm512_add_epi32(x, y); }
  static Vec Sub(Vec x, Vec y) { return _mm512_sub_epi32(x, y); }
  static Vec Xor(Vec x, Vec y) { return _mm512_xor_si512(x, y); }
  static Vec Broadcast(std::uint32_t word) { return _mm512_set1_epi32(static_cast<int>(word)); }

  struct Mixed {
    Vec value, amount;
  };

  // The rotate instructions take their counts modulo 32, so the amount is the value itself.
  static Mixed Mix(Vec x) {
    const Vec value =
        _mm512_rol_epi32(_mm512_mullo_epi32(x, _mm512_add_epi32(_mm512_add_epi32(x, x), _mm512_set1_epi32(1))), 5);
    return {value, value};
  }

  static Vec RotateLeft(Vec x, Vec n) { return _mm512_rolv_epi32(x, n); }
  static Vec RotateRight(Vec x, Vec n) { return _mm512_rorv_epi32(x, n); }

  // x86 is little-endian, so a vector load of four blocks gives their words A, B, C, D in
  // lanes 0 to 3 of each 128-bit quarter. A 4x4 transpose within each quarter gathers
  // sixteen A words in one register, and so on; it is its own inverse, so Store puts every
  // word back where it came from.
  static void Transpose(Vec w[4]) {
    const Vec ab01 = _mm512_unpacklo_epi32(w[0], w[1]);
    const Vec ab23 = _mm512_unpacklo_epi32(w[2], w[3]);
    const Vec cd01 = _mm512_unpackhi_epi32(w[0], w[1]);
    const Vec cd23 = _mm512_unpackhi_epi32(w[2], w[3]);
    w[0] = _mm512_unpacklo_epi64(ab01, ab23);
    w[1] = _mm512_unpackhi_epi64(ab01, ab23);
    w[2] = _mm512_unpacklo_epi64(cd01, cd23);
    w[3] = _mm512_unpackhi_epi64(cd01, cd23);
  }

  static void Load(const std::uint8_t* blocks, Vec w[4]) {
    for (int k = 0; k < 4; ++k) w[k] = _mm512_loadu_si512(blocks + 64 * k);
    Transpose(w);
  }

  static void Store(std::uint8_t* blocks, Vec w[4]) {
    Transpose(w);
    for (int k = 0; k < 4; ++k) _mm512_storeu_si512(blocks + 64 * k, w[k]);
  }
};

}  // namespace

std::size_t Rc6EncryptAvx512(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount) {
  const std::size_t done = RunBlocks<Avx512Ops, true>(roundKeys, data, blockCount);
  _mm256_zeroupper();
  return done;
}

std::size_t Rc6DecryptAvx512(const std::uint32_t* roundKeys, std::uint8_t* data, std::size_t blockCount) {
  const std::size_t done = RunBlocks<Avx512Ops, false>(roundKeys, data, blockCount);
  _mm256_zeroupper();
  return done;
}

}  // namespace ferrox::simd
#endif
