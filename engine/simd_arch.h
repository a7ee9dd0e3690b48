#pragma once
// FERROX_X86: whether this build targets x86 or x86-64, the only processors with vector
// forms of the block operations. Those forms read blocks straight into vector lanes,
// which is right only because x86 is little-endian, as the block's words are.

#if (defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)) && !defined(_M_ARM64EC)
#define FERROX_X86 1
#else
#define FERROX_X86 0
#endif
