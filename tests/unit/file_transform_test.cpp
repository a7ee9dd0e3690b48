#include "engine/file_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/key_state.h"
#include "engine/messages.h"
#include "engine/progress_scale.h"
#include "engine/rc6.h"
#include "tests/unit/file_transform_fixture.h"

namespace ferrox {
namespace {

using test::Expected;
using test::FakeFile;
using test::FileCall;
using test::FileTransformTest;
using test::FirstDifference;
using test::HostEvent;
using test::kPassword;
using test::kPath;
using test::kRun;
using test::Pattern;
using test::WithNumber;

// --- whole files ----------------------------------------------------------------------

struct SizeCase {
  std::size_t size;
  TransformOutcome outcome;
};

class FileSizes : public FileTransformTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FileSizes, EncryptThenDecryptRestoresTheBytesAndLeavesTheTail) {
  const SizeCase c = GetParam();
  const auto plain = Pattern(c.size);
  const std::size_t blocks = c.size / kBlockSize;
  AddFile(plain);

  EXPECT_EQ(Run(TransformDirection::kEncrypt), c.outcome);
  EXPECT_EQ(FirstDifference(Bytes(), Expected(plain, kPassword, TransformDirection::kEncrypt)), -1);
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_EQ(host.Maximum(), blocks);
  EXPECT_EQ(host.Position(), blocks);
  EXPECT_EQ(host.Count(HostEvent::Kind::kPasswordRead), 1u);
  if (blocks == 0) {
    EXPECT_EQ(files.CountCalls(FileCall::Kind::kRead), 0u);
    EXPECT_EQ(files.CountCalls(FileCall::Kind::kWrite), 0u);
  } else {
    EXPECT_NE(Bytes(), plain);
  }
  // The tail is never read, let alone written.
  for (const FileCall& call : files.Calls()) EXPECT_LE(call.offset + call.length, blocks * kBlockSize);

  EXPECT_EQ(Run(TransformDirection::kDecrypt), c.outcome);
  EXPECT_EQ(FirstDifference(Bytes(), plain), -1);
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_EQ(files.CountCalls(FileCall::Kind::kClose), 2u);
}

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

TEST_F(FileTransformTest, EncryptAndDecryptFileInPlaceGiveTrueExactlyWhenDone) {
  AddFile(Pattern(40));
  EXPECT_TRUE(EncryptFileInPlace(kPath, host, files));
  EXPECT_TRUE(DecryptFileInPlace(kPath, host, files));
  EXPECT_EQ(Bytes(), Pattern(40));
  AddFile(Pattern(15));
  EXPECT_FALSE(EncryptFileInPlace(kPath, host, files));
  EXPECT_FALSE(DecryptFileInPlace(u"C:\\нет такого", host, files));
}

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

TEST_F(FileTransformTest, EqualPlainBlocksGiveEqualCipherBlocks) {
  auto plain = Pattern(48);
  std::memcpy(plain.data() + 32, plain.data(), 16);
  AddFile(plain);
  ASSERT_TRUE(EncryptFileInPlace(kPath, host, files));
  EXPECT_EQ(0, std::memcmp(Bytes().data(), Bytes().data() + 32, 16));
  EXPECT_NE(0, std::memcmp(Bytes().data(), plain.data(), 16));
}

// --- failures in chosen blocks --------------------------------------------------------

struct BlockFailureCase {
  const char* name;
  TransformDirection direction;
  std::size_t blocks;
  std::set<std::uint64_t> badReads;
  std::set<std::uint64_t> badWrites;
  std::vector<std::u16string> messages;
  TransformOutcome outcome;
};

void PrintTo(const BlockFailureCase& c, std::ostream* out) { *out << c.name; }

class BlockFailures : public FileTransformTest, public ::testing::WithParamInterface<BlockFailureCase> {};

TEST_P(BlockFailures, EachFailedBlockHasItsMessageAndTheOthersAreTransformed) {
  const BlockFailureCase& c = GetParam();
  const auto plain = Pattern(c.blocks * kBlockSize + 9);
  FakeFile& file = AddFile(plain);
  file.badReadBlocks = c.badReads;
  file.badWriteBlocks = c.badWrites;

  EXPECT_EQ(Run(c.direction), c.outcome);
  EXPECT_EQ(host.Messages(), c.messages);
  std::set<std::size_t> failed(c.badReads.begin(), c.badReads.end());
  failed.insert(c.badWrites.begin(), c.badWrites.end());
  EXPECT_EQ(FirstDifference(Bytes(), Expected(plain, kPassword, c.direction, failed)), -1);
  EXPECT_EQ(host.Maximum(), c.blocks);
  EXPECT_EQ(host.Position(), c.blocks);
}

using messages::kDecryptReadFailed;
using messages::kDecryptWriteFailed;
using messages::kEncryptReadFailed;
using messages::kEncryptWriteFailed;
constexpr auto kEnc = TransformDirection::kEncrypt;
constexpr auto kDec = TransformDirection::kDecrypt;

INSTANTIATE_TEST_SUITE_P(
    , BlockFailures,
    ::testing::Values(
        BlockFailureCase{"WriteInBlock3Of10", kEnc, 10, {}, {2}, {WithNumber(kEncryptWriteFailed, 48)},
                         TransformOutcome::kDone},
        BlockFailureCase{"DecryptWriteInBlock3Of10", kDec, 10, {}, {2}, {WithNumber(kDecryptWriteFailed, 48)},
                         TransformOutcome::kDone},
        BlockFailureCase{"ReadInFirstBlock", kEnc, 4, {0}, {}, {WithNumber(kEncryptReadFailed, 16)},
                         TransformOutcome::kDone},
        BlockFailureCase{"DecryptReadInBlock2", kDec, 4, {1}, {}, {WithNumber(kDecryptReadFailed, 32)},
                         TransformOutcome::kDone},
        BlockFailureCase{"ReadInLastBlock", kEnc, 7, {6}, {}, {WithNumber(kEncryptReadFailed, 112)},
                         TransformOutcome::kFailed},
        BlockFailureCase{"WriteInLastBlock", kDec, 7, {}, {6}, {WithNumber(kDecryptWriteFailed, 112)},
                         TransformOutcome::kFailed},
        BlockFailureCase{"OnlyBlockUnreadable", kEnc, 1, {0}, {}, {WithNumber(kEncryptReadFailed, 16)},
                         TransformOutcome::kFailed},
        BlockFailureCase{"SeveralInBlockOrder",
                         kEnc,
                         9,
                         {1, 4},
                         {2, 8},
                         {WithNumber(kEncryptReadFailed, 32), WithNumber(kEncryptWriteFailed, 48),
                          WithNumber(kEncryptReadFailed, 80), WithNumber(kEncryptWriteFailed, 144)},
                         TransformOutcome::kFailed},
        BlockFailureCase{"AcrossTheFirstRunBoundary",
                         kEnc,
                         2 * kRun + 10,
                         {kRun - 1, kRun},
                         {kRun + 2},
                         {WithNumber(kEncryptReadFailed, kRun * 16), WithNumber(kEncryptReadFailed, kRun * 16 + 16),
                          WithNumber(kEncryptWriteFailed, kRun * 16 + 48)},
                         TransformOutcome::kDone}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FileTransformTest, RunsThatFailAsAWholeAreRedoneBlockByBlockWithoutMessages) {
  const auto plain = Pattern((2 * kRun + 5) * kBlockSize + 3);
  FakeFile& file = AddFile(plain);
  file.failingRunReadOffsets = {0};
  file.failingRunWriteOffsets = {kRun * kBlockSize};
  EXPECT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kDone);
  EXPECT_TRUE(host.Messages().empty());
  // The failed run write had stored half the run already; redoing it from the read
  // bytes rather than reading them back is what keeps those blocks from being enciphered twice.
  EXPECT_EQ(FirstDifference(Bytes(), Expected(plain, kPassword, TransformDirection::kEncrypt)), -1);
}

TEST_F(FileTransformTest, AFailedRunWriteIsNotFollowedByAReadOfThatRun) {
  FakeFile& file = AddFile(Pattern(100 * kBlockSize));
  file.badWriteBlocks = {50};
  EXPECT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kDone);
  EXPECT_EQ(files.CountCalls(FileCall::Kind::kRead), 1u);
  EXPECT_EQ(host.Messages(), std::vector<std::u16string>{WithNumber(kEncryptWriteFailed, 51 * 16)});
}

TEST_F(FileTransformTest, WriteFailureDeepInsideARunNamesItsBlock) {
  const auto plain = Pattern((kRun + 3) * kBlockSize);
  FakeFile& file = AddFile(plain);
  file.badWriteBlocks = {59999};
  EXPECT_EQ(Run(TransformDirection::kDecrypt), TransformOutcome::kDone);
  EXPECT_EQ(host.Messages(), std::vector<std::u16string>{WithNumber(kDecryptWriteFailed, 60000 * 16)});
  EXPECT_EQ(FirstDifference(Bytes(), Expected(plain, kPassword, TransformDirection::kDecrypt, {59999})), -1);
}

TEST_F(FileTransformTest, ReadFailureInTheLastBlockOfALongFileGivesFalse) {
  FakeFile& file = AddFile(Pattern((kRun + 3) * kBlockSize + 1));
  file.badReadBlocks = {kRun + 2};
  EXPECT_EQ(Run(TransformDirection::kDecrypt), TransformOutcome::kFailed);
  EXPECT_EQ(host.Messages(), std::vector<std::u16string>{WithNumber(kDecryptReadFailed, (kRun + 3) * 16)});
}

TEST_F(FileTransformTest, BlocksMissingFromAShortenedFileCountAsFailedReadsAndNothingIsWrittenPastTheEnd) {
  // The size was taken as 6 blocks; the file now ends 5 bytes into block 4.
  const auto plain = Pattern(3 * kBlockSize + 5);
  FakeFile& file = AddFile(plain);
  file.reportedSize = 6 * kBlockSize + 2;
  EXPECT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kFailed);
  EXPECT_EQ(host.Messages(), (std::vector<std::u16string>{WithNumber(kEncryptReadFailed, 64),
                                                          WithNumber(kEncryptReadFailed, 80),
                                                          WithNumber(kEncryptReadFailed, 96)}));
  EXPECT_EQ(FirstDifference(Bytes(), Expected(plain, kPassword, TransformDirection::kEncrypt)), -1);
  EXPECT_EQ(host.Position(), 6u);
}

// --- open, size and close -------------------------------------------------------------

TEST_F(FileTransformTest, OpenFailureShowsThePathAndTouchesNothingElse) {
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "open refused" : "missing file");
    host.events.clear();
    if (exists) AddFile(Pattern(64)).failOpen = true;
    EXPECT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kFailed);
    EXPECT_EQ(host.events, std::vector<HostEvent>{test::Message(u"Ошибка открытия файла " + kPath)});
  }
  EXPECT_EQ(Bytes(), Pattern(64));
}

TEST_F(FileTransformTest, FailedSizeQueryClosesTheFileAndShowsTheOpenMessage) {
  AddFile(Pattern(64)).failSize = true;
  EXPECT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kFailed);
  EXPECT_EQ(host.Messages(), std::vector<std::u16string>{u"Ошибка открытия файла " + kPath});
  EXPECT_FALSE(host.Maximum().has_value());
  EXPECT_EQ(files.CountCalls(FileCall::Kind::kClose), 1u);
  EXPECT_EQ(files.CountCalls(FileCall::Kind::kWrite), 0u);
}

TEST_F(FileTransformTest, CloseFailureComesAfterTheBlockMessagesAndGivesFalse) {
  FakeFile& file = AddFile(Pattern(3 * kBlockSize + 4));
  file.badWriteBlocks = {1};
  file.failClose = true;
  EXPECT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kFailed);
  EXPECT_EQ(host.Messages(), (std::vector<std::u16string>{WithNumber(kEncryptWriteFailed, 32),
                                                          u"Ошибка закрытия файла на шаге 48"}));
  EXPECT_EQ(files.CountCalls(FileCall::Kind::kClose), 1u);
}

TEST_F(FileTransformTest, CloseFailureOfATooShortFileIsShownWithPositionZero) {
  AddFile(Pattern(9)).failClose = true;
  EXPECT_EQ(Run(TransformDirection::kDecrypt), TransformOutcome::kFailed);
  EXPECT_EQ(host.EventsWithoutProcessing(),
            (std::vector<HostEvent>{test::PasswordRead(), test::MaximumSet(0),
                                    test::Message(u"Ошибка закрытия файла на шаге 0")}));
}

// --- the window: password, bar, messages ----------------------------------------------

TEST_F(FileTransformTest, EventsOfATwoRunFileInOrder) {
  AddFile(Pattern((kRun + 3) * kBlockSize));
  ASSERT_EQ(Run(TransformDirection::kEncrypt), TransformOutcome::kDone);
  using test::MessagesProcessed;
  EXPECT_EQ(host.events,
            (std::vector<HostEvent>{test::PasswordRead(), test::MaximumSet(kRun + 3), MessagesProcessed(),
                                    test::Step(kRun), MessagesProcessed(), MessagesProcessed(), test::Step(3),
                                    MessagesProcessed()}));
}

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
  EXPECT_GE(host.Count(HostEvent::Kind::kMessagesProcessed), 8u);
  EXPECT_EQ(FirstDifference(Bytes(), Expected(plain, kPassword, TransformDirection::kEncrypt)), -1);

  const std::u16string second = host.password;
  host.onProcessPendingMessages = nullptr;
  ASSERT_EQ(Run(TransformDirection::kDecrypt), TransformOutcome::kDone);
  EXPECT_EQ(host.Count(HostEvent::Kind::kPasswordRead), 2u);
  EXPECT_EQ(FirstDifference(Bytes(), Expected(Expected(plain, kPassword, TransformDirection::kEncrypt), second,
                                              TransformDirection::kDecrypt)),
            -1);
}

TEST_F(FileTransformTest, CurrentKeysUndoTheTransformWithoutReadingThePassword) {
  const auto plain = Pattern(5 * kBlockSize + 1);
  AddFile(plain);
  ASSERT_TRUE(EncryptFileInPlace(kPath, host, files));
  host.password = u"другой";
  host.events.clear();
  EXPECT_EQ(Run(TransformDirection::kDecrypt, KeySource::kCurrentKeys), TransformOutcome::kDone);
  EXPECT_EQ(host.Count(HostEvent::Kind::kPasswordRead), 0u);
  EXPECT_EQ(Bytes(), plain);
}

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
    for (std::uint64_t done = 0; done < units; done += kRun) position += scale.Steps(done, std::min(done + kRun, units));
    EXPECT_EQ(position, scale.Maximum()) << units;
  }
}

}  // namespace
}  // namespace ferrox
