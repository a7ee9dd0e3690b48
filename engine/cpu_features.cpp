#include "engine/cpu_features.h"

#include <cstdint>

#include "engine/simd_arch.h"

#if FERROX_X86
#if defined(_MSC_VER)
#include <intrin.h>
#include <immintrin.h>
#else
#include <cpuid.h>
#endif
#endif

namespace ferrox {

#if FERROX_X86
namespace {

struct CpuidResult {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

std::uint32_t HighestCpuidLeaf() {
#if defined(_MSC_VER)
  int regs[4];
  __cpuid(regs, 0);
  return static_cast<std::uint32_t>(regs[0]);
#else
  // Zero when the processor has no CPUID at all (only possible in 32-bit mode).
  return __get_cpuid_max(0, nullptr);
#endif
}

CpuidResult Cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  CpuidResult r;
#if defined(_MSC_VER)
  int regs[4];
  __cpuidex(regs, static_cast<int>(leaf), static_cast<int>(subleaf));
  r.eax = static_cast<std::uint32_t>(regs[0]);
  r.ebx = static_cast<std::uint32_t>(regs[1]);
  r.ecx = static_cast<std::uint32_t>(regs[2]);
  r.edx = static_cast<std::uint32_t>(regs[3]);
#else
  unsigned a = 0, b = 0, c = 0, d = 0;
  __get_cpuid_count(leaf, subleaf, &a, &b, &c, &d);
  r.eax = a;
  r.ebx = b;
  r.ecx = c;
  r.edx = d;
#endif
  return r;
}

// XCR0: which register states the system saves. Only valid to ask when CPUID says OSXSAVE.
std::uint64_t ExtendedControlRegister0() {
#if defined(_MSC_VER)
  return _xgetbv(0);
#else
  // The instruction is spelled out rather than called through _xgetbv, which GCC only
  // offers in code compiled for XSAVE; this file must run on any x86 processor.
  std::uint32_t low = 0, high = 0;
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0u));
  return (static_cast<std::uint64_t>(high) << 32) | low;
#endif
}

constexpr std::uint32_t kLeaf1EdxSse2 = 1u << 26;
constexpr std::uint32_t kLeaf1EcxOsxsave = 1u << 27;
constexpr std::uint32_t kLeaf1EcxAvx = 1u << 28;
constexpr std::uint32_t kLeaf7EbxAvx2 = 1u << 5;
constexpr std::uint32_t kLeaf7EbxAvx512f = 1u << 16;

constexpr std::uint64_t kXcr0SseAndYmm = (1u << 1) | (1u << 2);
constexpr std::uint64_t kXcr0OpmaskAndZmm = (1u << 5) | (1u << 6) | (1u << 7);

}  // namespace

CpuFeatures DetectCpuFeatures() {
  CpuFeatures features;
  const std::uint32_t highestLeaf = HighestCpuidLeaf();
  if (highestLeaf < 1) return features;

  const CpuidResult leaf1 = Cpuid(1, 0);
  features.sse2 = (leaf1.edx & kLeaf1EdxSse2) != 0;

  if ((leaf1.ecx & kLeaf1EcxOsxsave) == 0 || (leaf1.ecx & kLeaf1EcxAvx) == 0 || highestLeaf < 7) return features;
  const std::uint64_t xcr0 = ExtendedControlRegister0();
  const bool ymmSaved = (xcr0 & kXcr0SseAndYmm) == kXcr0SseAndYmm;
  const bool zmmSaved = ymmSaved && (xcr0 & kXcr0OpmaskAndZmm) == kXcr0OpmaskAndZmm;

  const CpuidResult leaf7 = Cpuid(7, 0);
  features.avx2 = ymmSaved && (leaf7.ebx & kLeaf7EbxAvx2) != 0;
  features.avx512f = zmmSaved && (leaf7.ebx & kLeaf7EbxAvx512f) != 0;
  return features;
}

#else

CpuFeatures DetectCpuFeatures() { return {}; }

#endif

}  // namespace ferrox
