/*
 * Runs the in-place block transform against the fixture's fake file and recording host, checking
 * the bytes against Expected, the read, write and close calls made on the file, and the ordered
 * host events: password read, bar maximum, steps, message rounds and messages. The whole-file
 * cases cover sizes around one 16-byte block and around run boundaries, and they check that a tail
 * shorter than a block is never touched. Other cases cover open, size and close failures, a
 * password that is read once per file, equal blocks that give equal ciphertext, and a progress
 * scale that stays inside the signed 32-bit range.
 */
#include "engine/file_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/key_state.h"
#include "engine/progress_scale.h"
#include "engine/rc6.h"
#include "tests/unit/file_transform_fixture.h"

namespace ferrox {
namespace {

using test::Expected;
using test::FileCall;
using test::FileTransformTest;
using test::FirstDifference;
using test::HostEvent;
using test::kPassword;
using test::kPath;
using test::kRun;
using test::Pattern;

// --- whole files ----------------------------------------------------------------------

struct SizeCase {
  // Length in bytes. Any length under one 16-byte block gives kTooShort in both directions.
  std::size_t size;
  TransformOutcome outcome;
};

// Runs the body once for each SizeCase given in the instantiation below.
class FileSizes : public FileTransformTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FileSizes, EncryptThenDecryptRestoresTheBytesAndLeavesTheTail) {
  const SizeCase c = GetParam();
  const auto plain = Pattern(c.size);
  // Only whole blocks are ciphered. 17 bytes give one block and a one-byte tail, and 15 bytes give
  // none.
  const std::size_t blocks = c.size / kBlockSize;
  AddFile(plain);

  EXPECT_EQ(Run(TransformDirection::kEncrypt), c.outcome);
  EXPECT_EQ(FirstDifference(Bytes(), Expected(plain, kPassword, TransformDirection::kEncrypt)), -1);
  EXPECT_TRUE(host.Messages().empty());
  // For these small sizes the bar counts blocks. Its maximum and its final position both equal the
  // block count, for example 1 for a 17-byte file.
  EXPECT_EQ(host.Maximum(), blocks);
  EXPECT_EQ(host.Position(), blocks);
  EXPECT_EQ(host.Count(HostEvent::Kind::kPasswordRead), 1u);
  // A file with no whole block is neither read nor written, yet the password is still read once.
  if (blocks == 0) {
    EXPECT_EQ(files.CountCalls(FileCall::Kind::kRead), 0u);
    EXPECT_EQ(files.CountCalls(FileCall::Kind::kWrite), 0u);
  } else {
    EXPECT_NE(Bytes(), plain);
  }
  // The tail is never read, let alone written.
  for (const FileCall& call : files.Calls()) EXPECT_LE(call.offset + call.length, blocks * kBlockSize);

  // Decrypting the ciphertext under the same password must give back the original bytes, tail
  // included.
  EXPECT_EQ(Run(TransformDirection::kDecrypt), c.outcome);
  EXPECT_EQ(FirstDifference(Bytes(), plain), -1);
  EXPECT_TRUE(host.Messages().empty());
  // One close from each of the two runs, also for the too-short sizes.
  EXPECT_EQ(files.CountCalls(FileCall::Kind::kClose), 2u);
}

// The case names come from the size, such as Size17. In the 3 MiB case, 3*2^20+87 bytes give
// 196613 whole blocks and a 7-byte tail.
INSTANTIATE_TEST_SUITE_P(, FileSizes,
                         ::testing::Values(SizeCase{0, TransformOutcome::kTooShort},
                                           SizeCase{15, TransformOutcome::kTooShort},
                                           SizeCase{16, TransformOutcome::kDone},
                                           SizeCase{17, TransformOutcome::kDone},
                                           SizeCase{3 * (1 << 20) + 5 * 16 + 7, TransformOutcome::kDone},
                                           // Runs handed between two threads: a last run of one
                                           // block, whole runs only, and a ragged run with a tail.
                                           SizeCase{(2 * kRun + 1) * 16, TransformOutcome::kDone},
                                           SizeCase{(3 * kRun + 1) * 16 + 15, TransformOutcome::kDone},
                                           SizeCase{4 * kRun * 16, TransformOutcome::kDone},
                                           SizeCase{(5 * kRun + 123) * 16 + 11, TransformOutcome::kDone}),
                         [](const auto& p) { return "Size" + std::to_string(p.param.size); });

// The wrappers give true only for kDone. A 15-byte file (too short) and a path the fake does not
// hold both give false.
TEST_F(FileTransformTest, EncryptAndDecryptFileInPlaceGiveTrueExactlyWhenDone) {
  AddFile(Pattern(40));
  EXPECT_TRUE(EncryptFileInPlace(kPath, host, files));
  EXPECT_TRUE(DecryptFileInPlace(kPath, host, files));
  EXPECT_EQ(Bytes(), Pattern(40));
  AddFile(Pattern(15));
  EXPECT_FALSE(EncryptFileInPlace(kPath, host, files));
  EXPECT_FALSE(DecryptFileInPlace(u"C:\\нет такого", host, files));
}

// Checks that blocks are ciphered one by one: each of the first four blocks must equal a lone
// Rc6EncryptBlock of the plain block, under the schedule built from KeyBlock after
// PrepareKey(kPassword).
TEST_F(FileTransformTest, FirstBlocksAreTheSingleBlockCipherOfThePlainBlocksUnderTheDerivedKey) {
  const auto plain = Pattern(64);
  AddFile(plain);
  ASSERT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kDone);
  RoundKeyTable keys{};
  PrepareKey(kPassword);
  Rc6KeySchedule(KeyBlock.data(), KeyBlock.size(), keys);
  for (std::size_t k = 0; k < 4; ++k) {
    std::uint8_t block[16];
    std::memcpy(block, plain.data() + 16 * k, 16);
    Rc6EncryptBlock(keys, block);
    EXPECT_EQ(0, std::memcmp(block, Bytes().data() + 16 * k, 16)) << "block " << k;
  }
}

// Nothing detects a wrong password. Decrypting returns true with no message, the first 96 bytes
// (six whole blocks of the 100) change, and the 4-byte tail stays as written.
TEST_F(FileTransformTest, DecryptingUnderAnotherPasswordChangesTheBytesSilentlyAndGivesTrue) {
  const auto plain = Pattern(100);
  AddFile(plain);
  ASSERT_TRUE(EncryptFileInPlace(kPath, host, files));
  host.password = u"пароль 🔐";
  EXPECT_TRUE(DecryptFileInPlace(kPath, host, files));
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_NE(std::vector<std::uint8_t>(Bytes().begin(), Bytes().begin() + 96),
            std::vector<std::uint8_t>(plain.begin(), plain.begin() + 96));
  EXPECT_TRUE(std::equal(plain.begin() + 96, plain.end(), Bytes().begin() + 96));
}

// Copying block 0 into block 2 must make ciphertext blocks 0 and 2 equal, so no block depends on
// its neighbours.
TEST_F(FileTransformTest, EqualPlainBlocksGiveEqualCipherBlocks) {
  auto plain = Pattern(48);
  std::memcpy(plain.data() + 32, plain.data(), 16);
  AddFile(plain);
  ASSERT_TRUE(EncryptFileInPlace(kPath, host, files));
  EXPECT_EQ(0, std::memcmp(Bytes().data(), Bytes().data() + 32, 16));
  EXPECT_NE(0, std::memcmp(Bytes().data(), plain.data(), 16));
}

// --- open, size and close -------------------------------------------------------------

TEST_F(FileTransformTest, OpenFailureShowsThePathAndTouchesNothingElse) {
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "open refused" : "missing file");
    // Cleared so that each pass compares only its own events.
    host.events.clear();
    if (exists) AddFile(Pattern(64)).failOpen = true;
    EXPECT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kFailed);
    EXPECT_EQ(host.events, std::vector<HostEvent>{test::Message(u"Ошибка открытия файла " + kPath)});
  }
  // The file refused at open keeps its bytes.
  EXPECT_EQ(Bytes(), Pattern(64));
}

// A failed size query shows the same text as a failed open. The bar maximum is never set, the file
// is closed once, and nothing is written.
TEST_F(FileTransformTest, FailedSizeQueryClosesTheFileAndShowsTheOpenMessage) {
  AddFile(Pattern(64)).failSize = true;
  EXPECT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kFailed);
  EXPECT_EQ(host.Messages(), std::vector<std::u16string>{u"Ошибка открытия файла " + kPath});
  EXPECT_FALSE(host.Maximum().has_value());
  EXPECT_EQ(files.CountCalls(FileCall::Kind::kClose), 1u);
  EXPECT_EQ(files.CountCalls(FileCall::Kind::kWrite), 0u);
}

// A 9-byte file is too short, so the close fails before any step. The events are the password, a
// maximum of 0, and the close message naming step 0.
TEST_F(FileTransformTest, CloseFailureOfATooShortFileIsShownWithPositionZero) {
  AddFile(Pattern(9)).failClose = true;
  EXPECT_EQ(Run(TransformDirection::kDecrypt), TransformOutcome::kFailed);
  EXPECT_EQ(host.EventsWithoutProcessing(),
            (std::vector<HostEvent>{test::PasswordRead(), test::MaximumSet(0),
                                    test::Message(u"Ошибка закрытия файла на шаге 0")}));
}

// --- the window: password, bar, messages ----------------------------------------------

TEST_F(FileTransformTest, EventsOfATwoRunFileInOrder) {
  // kRun+3 blocks make two runs. Each run reports Step with its block count (kRun, then 3), and
  // the events show message rounds between and after the steps.
  AddFile(Pattern((kRun + 3) * kBlockSize));
  ASSERT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kDone);
  using test::MessagesProcessed;
  EXPECT_EQ(host.events,
            (std::vector<HostEvent>{test::PasswordRead(), test::MaximumSet(kRun + 3), MessagesProcessed(),
                                    test::Step(kRun), MessagesProcessed(), MessagesProcessed(), test::Step(3),
                                    MessagesProcessed()}));
}

// The password is read only after the open and is kept for the whole file, even though the field
// changes in every message round.
TEST_F(FileTransformTest, PasswordIsReadOncePerFileAfterTheOpenAndHeldForTheWholeFile) {
  const auto plain = Pattern((3 * kRun + 1) * kBlockSize);
  AddFile(plain);
  bool opened = false;
  files.onOpen = [&] { opened = true; };
  host.onPasswordRead = [&] {
    EXPECT_TRUE(opened) << "password read before the open";
    opened = false;
  };
  // The user types in the field while the file is being worked on.
  host.onProcessPendingMessages = [&] { host.password += u"x"; };

  ASSERT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kDone);
  EXPECT_EQ(host.Count(HostEvent::Kind::kPasswordRead), 1u);
  // Four runs (three whole ones and one of a single block) give at least eight message rounds, and
  // each round appends an x to the field.
  EXPECT_GE(host.Count(HostEvent::Kind::kMessagesProcessed), 8u);
  EXPECT_EQ(FirstDifference(Bytes(), Expected(plain, kPassword, TransformDirection::kEncrypt)), -1);

  // The text of the field after the edits is what the decrypt reads, so the expected result is the
  // ciphertext decrypted under that text.
  const std::u16string second = host.password;
  host.onProcessPendingMessages = nullptr;
  ASSERT_EQ(Run(TransformDirection::kDecrypt), TransformOutcome::kDone);
  EXPECT_EQ(host.Count(HostEvent::Kind::kPasswordRead), 2u);
  EXPECT_EQ(FirstDifference(Bytes(), Expected(Expected(plain, kPassword, TransformDirection::kEncrypt), second,
                                              TransformDirection::kDecrypt)),
            -1);
}

// The expected maxima fit halving until the count is within 0x7FFFFFFF. 0x80000000 halves once to
// 0x40000000, and 2^40+12345 divided by 1024 gives 0x4000000C.
TEST(ProgressScaleTest, FitsTheSigned32BitRangeAndEndsExactlyAtTheMaximum) {
  struct Case {
    std::uint64_t units;
    std::uint32_t maximum;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{0x7FFFFFFF, 0x7FFFFFFF}, Case{0x80000000ull, 0x40000000},
                       Case{0xFFFFFFFFull, 0x7FFFFFFF}, Case{0x100000000ull, 0x40000000},
                       Case{(1ull << 40) + 12345, 0x4000000C}, Case{~0ull / 16, 0x7FFFFFFF}}) {
    const ProgressScale scale(c.units);
    EXPECT_EQ(scale.Maximum(), c.maximum) << c.units;
    EXPECT_LE(scale.Maximum(), ProgressScale::kLargestMaximum);
  }
  // Shares of runs of 65536 (and a ragged last run) add up to the maximum.
  for (const std::uint64_t units : {std::uint64_t{0x80000000} + 77, (std::uint64_t{1} << 38) + 65535}) {
    const ProgressScale scale(units);
    std::uint64_t position = 0;
    // Steps(done, end) gives the bar share of the units in [done, end).
    for (std::uint64_t done = 0; done < units; done += kRun) position += scale.Steps(done, std::min(done + kRun, units));
    EXPECT_EQ(position, scale.Maximum()) << units;
  }
}

}  // namespace
}  // namespace ferrox
