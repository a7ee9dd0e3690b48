#pragma once
// Which vector instruction sets this process may use: the processor must have them and,
// for the wide registers, the operating system must save them on a thread switch.
// Everything is false on processors other than x86 and x86-64.

namespace ferrox {

struct CpuFeatures {
  bool sse2 = false;
  bool avx2 = false;     // AVX and AVX2, with the YMM state saved by the system
  bool avx512f = false;  // AVX-512 Foundation, with the ZMM and mask state saved by the system
};

// Asks the processor once per call; cheap enough to call at start-up, not per block.
CpuFeatures DetectCpuFeatures();

}  // namespace ferrox
