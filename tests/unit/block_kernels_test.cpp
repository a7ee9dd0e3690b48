/*
 * Checks each form of the block kernel that the processor can run against Rc6EncryptBlock, one
 * block at a time, and against a file of published vectors. Every run starts at a misaligned
 * offset and ends with decrypt, which must give back the starting bytes. KernelsFor maps a
 * CpuFeatures value to a list of forms, narrowest first. KernelForFeatures and ActiveKernel are
 * expected to return the last form in that list. The forced-feature cases also run narrower forms
 * on a wide processor, and on Linux x86 DetectCpuFeatures is compared with the system's flag list.
 */
#include "engine/block_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/simd_arch.h"
#include "tests/support/hex.h"

namespace ferrox {
namespace {

// Random bytes after the last block: expected copies them unchanged, so a kernel that writes past
// its run fails the comparison.
constexpr std::size_t kGuardBytes = 7;

// The set sorts the lengths and drops repeats, so small lane counts give fewer lengths. With lanes
// 4 they are 0, 1, 3, 4, 5, 11, 15 and 389; with lanes 1 they are 0, 1, 2, 3, 5 and 389.
std::vector<std::size_t> RunLengthsFor(std::size_t lanes) {
  // 4 * lanes - 1 passes through every narrower form on its way down to the scalar one.
  const std::set<std::size_t> lengths{0, 1, lanes - 1, lanes, lanes + 1, 2 * lanes + 3, 4 * lanes - 1, 389};
  return {lengths.begin(), lengths.end()};
}

// Each byte is the low 8 bits of one generator output, so a fixed seed gives the same data on
// every run and a failure can be repeated.
std::vector<std::uint8_t> RandomBytes(std::mt19937& random, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Starts from a value-initialised table and lets the key schedule fill it from the key's bytes and
// length.
RoundKeyTable KeysFor(const std::vector<std::uint8_t>& key) {
  RoundKeyTable keys{};
  Rc6KeySchedule(key.data(), key.size(), keys);
  return keys;
}

// "" when equal, else where the first difference is.
std::string FirstDifference(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected) {
  // The three-iterator std::mismatch reads expected as far as actual goes, so expected must be at
  // least as long. Every caller passes two copies of one original, which are the same size.
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin());
  if (a == actual.end()) return "";
  return "first difference at byte " + std::to_string(a - actual.begin());
}

// The list follows the detected features, so the forms under test differ from one machine to
// another.
std::vector<const BlockKernel*> KernelsOnThisMachine() { return KernelsFor(DetectCpuFeatures()); }

TEST(BlockKernels, EveryFormOnThisMachineGivesTheReferenceBytesOnMisalignedRuns) {
  // Fixed seed: the keys, offsets and data are the same on every run.
  std::mt19937 random(2024);
  const std::vector<std::vector<std::uint8_t>> keys{RandomBytes(random, 64), std::vector<std::uint8_t>(64, 0),
                                                    RandomBytes(random, 16)};
  for (const BlockKernel* kernel : KernelsOnThisMachine()) {
    for (const auto& key : keys) {
      const RoundKeyTable roundKeys = KeysFor(key);
      for (const std::size_t blocks : RunLengthsFor(kernel->lanes)) {
        // Offsets 1 to 3 move the run off the start of the allocation, so no kernel can rely on
        // the buffer's alignment.
        for (const std::size_t offset : {1, 2, 3}) {
          SCOPED_TRACE(std::string(kernel->name) + ", " + std::to_string(blocks) + " blocks at offset " +
                       std::to_string(offset) + ", key of " + std::to_string(key.size()) + " bytes");
          // Layout is offset leading bytes, then blocks times kBlockSize, then kGuardBytes. With
          // zero blocks only the leading and guard bytes exist, and both calls must leave them
          // alone.
          const auto original = RandomBytes(random, offset + blocks * kBlockSize + kGuardBytes);
          auto expected = original;
          // The reference encrypts each block in place with the single-block routine. The leading
          // and guard bytes keep their original values.
          for (std::size_t i = 0; i < blocks; ++i) Rc6EncryptBlock(roundKeys, expected.data() + offset + i * kBlockSize);

          auto buffer = original;
          kernel->encrypt(roundKeys, buffer.data() + offset, blocks);
          // ASSERT ends the test at the first failing form, so decrypt never runs on a buffer
          // already known to be wrong.
          ASSERT_EQ(FirstDifference(buffer, expected), "");
          kernel->decrypt(roundKeys, buffer.data() + offset, blocks);
          // Decrypt must restore the whole buffer, guard bytes included.
          ASSERT_EQ(FirstDifference(buffer, original), "");
        }
      }
    }
  }
}

// Independent of the scalar form: every lane of every vector gives the published answer.
TEST(BlockKernels, EveryFormGivesThePublishedAnswersInEveryLane) {
  // The data directory macro is joined to the file name at compile time. If the file cannot be
  // opened the loop reads nothing, and the count check at the end fails.
  std::ifstream in(FERROX_TEST_DATA_DIR "/rc6_vectors.txt");
  std::string line;
  int vectors = 0;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with '#' are skipped and not counted as vectors.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string keyHex, plainHex, cipherHex;
    // Each line holds three whitespace-separated hex fields: key, plaintext and ciphertext.
    fields >> keyHex >> plainHex >> cipherHex;
    ++vectors;
    const RoundKeyTable roundKeys = KeysFor(test::FromHex(keyHex));
    const auto plain = test::FromHex(plainHex);
    for (const BlockKernel* kernel : KernelsOnThisMachine()) {
      SCOPED_TRACE(std::string(kernel->name) + ", key " + keyHex);
      // Two full vectors plus three leftover blocks exercise both the wide path and the narrower
      // one; with lanes 4 this is 11 blocks.
      const std::size_t blocks = 2 * kernel->lanes + 3;
      std::vector<std::uint8_t> buffer(1 + blocks * kBlockSize);
      // Every block holds the same plaintext, so every block must give cipherHex. A lane that is
      // wrong shows up by its block number.
      for (std::size_t i = 0; i < blocks; ++i) std::copy(plain.begin(), plain.end(), buffer.begin() + 1 + i * kBlockSize);
      kernel->encrypt(roundKeys, buffer.data() + 1, blocks);
      for (std::size_t i = 0; i < blocks; ++i) {
        ASSERT_EQ(test::ToHex(buffer.data() + 1 + i * kBlockSize, kBlockSize), cipherHex) << "block " << i;
      }
      kernel->decrypt(roundKeys, buffer.data() + 1, blocks);
      for (std::size_t i = 0; i < blocks; ++i) {
        ASSERT_EQ(test::ToHex(buffer.data() + 1 + i * kBlockSize, kBlockSize), plainHex) << "block " << i;
      }
    }
  }
  // Exactly six vectors must be read, so a missing file or skipped lines cannot pass unnoticed.
  EXPECT_EQ(vectors, 6);
}

std::vector<std::string> NamesOf(const std::vector<const BlockKernel*>& kernels) {
  std::vector<std::string> names;
  for (const BlockKernel* kernel : kernels) names.emplace_back(kernel->name);
  return names;
}

// A feature set forced by hand, paired with the form names KernelsFor should give for it.
struct ForcedFeatures {
  CpuFeatures features;
  std::vector<std::string> forms;  // what KernelsFor gives, narrowest first
};

TEST(BlockKernels, MissingFeaturesFallBackToTheWidestFormThatRemains) {
  using Names = std::vector<std::string>;
#if FERROX_X86
  // The cases read the three flags as sse2, avx2 and avx512f. A form is listed only while every
  // narrower form's flag is set as well.
  const std::vector<ForcedFeatures> cases{
      {{false, false, false}, Names{"scalar"}},
      {{true, false, false}, Names{"scalar", "sse2"}},
      {{true, true, false}, Names{"scalar", "sse2", "avx2"}},
      {{true, true, true}, Names{"scalar", "sse2", "avx2", "avx512"}},
      // The wider forms hand their leftover blocks to the narrower ones, so they need them.
      {{true, false, true}, Names{"scalar", "sse2"}},
      {{false, true, true}, Names{"scalar"}},
  };
#else
  // Outside x86 only the scalar form exists, whatever flags are forced.
  const std::vector<ForcedFeatures> cases{{{false, false, false}, Names{"scalar"}},
                                          {{true, true, true}, Names{"scalar"}}};
#endif
  std::mt19937 random(99);
  const RoundKeyTable roundKeys = KeysFor(RandomBytes(random, 64));
  // Names of the forms this processor can run; a chosen form outside this list is checked by name
  // only, never run.
  const auto available = NamesOf(KernelsOnThisMachine());
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.forms));
    EXPECT_EQ(NamesOf(KernelsFor(c.features)), c.forms);
    const BlockKernel& chosen = KernelForFeatures(c.features);
    EXPECT_EQ(chosen.name, c.forms.back());

    // Where this machine can run the chosen form, it must also work: forcing a narrower
    // form is how its path is tested on a wide processor.
    if (std::find(available.begin(), available.end(), chosen.name) == available.end()) continue;
    // 77 blocks at offset 2: being odd, 77 leaves a remainder for any even lane count. The result
    // is compared with the scalar kernel's output for the whole run.
    const auto original = RandomBytes(random, 2 + 77 * kBlockSize);
    auto expected = original;
    ScalarKernel().encrypt(roundKeys, expected.data() + 2, 77);
    auto buffer = original;
    chosen.encrypt(roundKeys, buffer.data() + 2, 77);
    EXPECT_EQ(FirstDifference(buffer, expected), "");
    chosen.decrypt(roundKeys, buffer.data() + 2, 77);
    EXPECT_EQ(FirstDifference(buffer, original), "");
  }
}

TEST(BlockKernels, TheActiveFormIsTheWidestThisMachineRuns) {
  // Compares addresses, so ActiveKernel must return the very object held in the list, not an equal
  // copy.
  EXPECT_EQ(&ActiveKernel(), KernelsOnThisMachine().back());
  EXPECT_EQ(&ActiveKernel(), &KernelForFeatures(DetectCpuFeatures()));
}

#if FERROX_X86 && defined(__linux__)
// The system's own view of the processor: it lists a vector extension only when the
// processor has it and the kernel saves its registers, the same test DetectCpuFeatures makes.
TEST(CpuFeatures, DetectionAgreesWithTheSystemsFlags) {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  std::set<std::string> flags;
  while (std::getline(in, line)) {
    // rfind with position 0 tests only for a line that begins with "flags".
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string flag; words >> flag;) flags.insert(flag);
    // Only the first flags line is read; on a multi-processor system later lines repeat it.
    break;
  }
  // Skips when no flags line was found, for example when the file cannot be read.
  if (flags.empty()) GTEST_SKIP() << "no flags in /proc/cpuinfo";
  const CpuFeatures features = DetectCpuFeatures();
  EXPECT_EQ(features.sse2, flags.count("sse2") == 1);
  EXPECT_EQ(features.avx2, flags.count("avx2") == 1);
  EXPECT_EQ(features.avx512f, flags.count("avx512f") == 1);
}
#endif

}  // namespace
}  // namespace ferrox
