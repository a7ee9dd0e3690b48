// The vector forms as the Windows compiler builds them. GCC for Windows spills wide vectors
// with aligned moves to a stack it only aligns to 16 bytes; a form built without the
// engine's remedy faults here, at one stack depth or another, rather than on a user's file.
// 32-bit Windows promises less still: code the system calls back (a window procedure, a
// thread's start) may find the stack at any multiple of 4 bytes, and the forms run there too.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/block_kernels.h"
#include "engine/cpu_features.h"

namespace ferrox {
namespace {

std::vector<std::uint8_t> RandomBytes(std::mt19937& random, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Runs one form on every run length that matters for it and compares with one block at a
// time; bytes around the run must stay as they were.
void CompareWithReference(const BlockKernel& kernel, const RoundKeyTable& roundKeys, std::mt19937& random) {
  const std::size_t lanes = kernel.lanes;
  for (const std::size_t blocks : {std::size_t{0}, std::size_t{1}, lanes - 1, lanes, lanes + 1, 2 * lanes + 3,
                                   4 * lanes - 1, std::size_t{389}}) {
    for (const std::size_t offset : {1, 2, 3}) {
      SCOPED_TRACE(std::string(kernel.name) + ", " + std::to_string(blocks) + " blocks at offset " +
                   std::to_string(offset));
      const auto original = RandomBytes(random, offset + blocks * kBlockSize + 5);
      auto expected = original;
      for (std::size_t i = 0; i < blocks; ++i) Rc6EncryptBlock(roundKeys, expected.data() + offset + i * kBlockSize);
      auto buffer = original;
      kernel.encrypt(roundKeys, buffer.data() + offset, blocks);
      ASSERT_TRUE(buffer == expected);
      kernel.decrypt(roundKeys, buffer.data() + offset, blocks);
      ASSERT_TRUE(buffer == original);
    }
  }
}

struct Comparison {
  const BlockKernel& kernel;
  const RoundKeyTable& roundKeys;
  std::mt19937& random;
};

void RunComparison(void* context) {
  const auto& c = *static_cast<const Comparison*>(context);
  CompareWithReference(c.kernel, c.roundKeys, c.random);
}

#if defined(__i386__)
// Calls body(context) with the stack pointer `shift` bytes past a 16-byte boundary at the
// call, where the 32-bit GCC convention would have it on the boundary.
extern "C" void ferrox_call_with_stack_shift(void (*body)(void*), void* context, unsigned shift);
asm(".text\n"
    ".globl _ferrox_call_with_stack_shift\n"
    "_ferrox_call_with_stack_shift:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  andl $-16, %esp\n"
    "  subl $32, %esp\n"
    "  addl 16(%ebp), %esp\n"
    "  movl 12(%ebp), %eax\n"
    "  movl %eax, (%esp)\n"
    "  call *8(%ebp)\n"
    "  movl %ebp, %esp\n"
    "  popl %ebp\n"
    "  ret\n");
constexpr unsigned kStackShifts[] = {0, 4, 8, 12};
#else
constexpr unsigned kStackShifts[] = {0};
#endif

void CompareWithStackShift(unsigned shift, Comparison& comparison) {
#if defined(__i386__)
  ferrox_call_with_stack_shift(RunComparison, &comparison, shift);
#else
  static_cast<void>(shift);
  RunComparison(&comparison);
#endif
}

// Each level of the recursion moves the stack by a frame, so the forms run with the stack
// at several alignments modulo 32 and 64.
void CompareAtDepth(int depth, unsigned shift, Comparison& comparison) {
  volatile std::uint8_t frame[24] = {};
  frame[0] = static_cast<std::uint8_t>(depth);
  if (depth > 0) {
    CompareAtDepth(depth - 1, shift, comparison);
  } else {
    CompareWithStackShift(shift, comparison);
  }
  frame[1] = frame[0];
}

TEST(BlockKernelsOnWindows, EveryFormOnThisMachineGivesTheReferenceBytesAtAnyStackDepth) {
  std::mt19937 random(31337);
  RoundKeyTable roundKeys{};
  const auto key = RandomBytes(random, 64);
  Rc6KeySchedule(key.data(), key.size(), roundKeys);
  const auto kernels = KernelsFor(DetectCpuFeatures());
  std::vector<std::string> names;
  for (const BlockKernel* kernel : kernels) {
    names.emplace_back(kernel->name);
    Comparison comparison{*kernel, roundKeys, random};
    for (const unsigned shift : kStackShifts) {
      for (int depth = 0; depth < 4; ++depth) {
        SCOPED_TRACE(::testing::Message() << "stack depth " << depth << ", " << shift << " bytes off alignment");
        CompareAtDepth(depth, shift, comparison);
        if (HasFatalFailure()) return;
      }
    }
  }
  std::cout << "[          ] forms checked: " << ::testing::PrintToString(names) << "\n";
  EXPECT_EQ(&ActiveKernel(), kernels.back());
}

}  // namespace
}  // namespace ferrox
