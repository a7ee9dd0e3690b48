// Files of many runs, where one run is ciphered on a second thread while its neighbours
// are read and written: what the user sees must stay that of one run after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/cipher_worker.h"
#include "engine/file_transform.h"
#include "engine/messages.h"
#include "tests/unit/file_transform_fixture.h"

namespace ferrox {
namespace {

using messages::kDecryptReadFailed;
using messages::kDecryptWriteFailed;
using messages::kEncryptReadFailed;
using messages::kEncryptWriteFailed;
using test::Expected;
using test::FakeFile;
using test::FileTransformTest;
using test::FirstDifference;
using test::HostEvent;
using test::kPassword;
using test::kRun;
using test::Pattern;
using test::WithNumber;
constexpr auto kEnc = TransformDirection::kEncrypt;
constexpr auto kDec = TransformDirection::kDecrypt;

// --- failures spread over neighbouring runs --------------------------------------------

struct RunFailureCase {
  const char* name;
  TransformDirection direction;
  std::uint64_t blocks;
  std::set<std::uint64_t> badReads;
  std::set<std::uint64_t> badWrites;
  // Runs whose whole read or write fails once although every block in them is sound.
  std::set<std::uint64_t> runReadFailures;
  std::set<std::uint64_t> runWriteFailures;
  std::vector<std::u16string> messages;
  TransformOutcome outcome;
};

void PrintTo(const RunFailureCase& c, std::ostream* out) { *out << c.name; }

class RunFailures : public FileTransformTest, public ::testing::WithParamInterface<RunFailureCase> {};

TEST_P(RunFailures, MessagesComeInBlockOrderAndEveryOtherBlockIsTransformedOnce) {
  const RunFailureCase& c = GetParam();
  const auto plain = Pattern(static_cast<std::size_t>(c.blocks * kBlockSize + 7));
  FakeFile& file = AddFile(plain);
  file.badReadBlocks = c.badReads;
  file.badWriteBlocks = c.badWrites;
  for (const std::uint64_t run : c.runReadFailures) file.failingRunReadOffsets.insert(run * kRun * kBlockSize);
  for (const std::uint64_t run : c.runWriteFailures) file.failingRunWriteOffsets.insert(run * kRun * kBlockSize);

  EXPECT_EQ(Run(c.direction), c.outcome);
  EXPECT_EQ(host.Messages(), c.messages);
  std::set<std::size_t> failed(c.badReads.begin(), c.badReads.end());
  failed.insert(c.badWrites.begin(), c.badWrites.end());
  EXPECT_EQ(FirstDifference(Bytes(), Expected(plain, kPassword, c.direction, failed)), -1);
  EXPECT_EQ(host.Maximum(), c.blocks);
  EXPECT_EQ(host.Position(), c.blocks);
}

INSTANTIATE_TEST_SUITE_P(
    , RunFailures,
    ::testing::Values(
        // Run 2 cannot be read; that is found while run 1 is still to be written.
        RunFailureCase{"WriteFailureInARunThenReadFailureInTheNext",
                       kEnc,
                       3 * kRun,
                       {2 * kRun},
                       {2 * kRun - 1},
                       {},
                       {},
                       {WithNumber(kEncryptWriteFailed, 2 * kRun * 16), WithNumber(kEncryptReadFailed, 2 * kRun * 16 + 16)},
                       TransformOutcome::kDone},
        RunFailureCase{"ReadFailureInARunThenWriteFailureInTheNext",
                       kDec,
                       3 * kRun + 5,
                       {kRun + 7},
                       {2 * kRun + 3},
                       {},
                       {},
                       {WithNumber(kDecryptReadFailed, (kRun + 8) * 16), WithNumber(kDecryptWriteFailed, (2 * kRun + 4) * 16)},
                       TransformOutcome::kDone},
        RunFailureCase{"FailuresInEveryRun",
                       kDec,
                       3 * kRun,
                       {5, kRun + 5},
                       {10, 2 * kRun + 1},
                       {},
                       {},
                       {WithNumber(kDecryptReadFailed, 6 * 16), WithNumber(kDecryptWriteFailed, 11 * 16),
                        WithNumber(kDecryptReadFailed, (kRun + 6) * 16), WithNumber(kDecryptWriteFailed, (2 * kRun + 2) * 16)},
                       TransformOutcome::kDone},
        RunFailureCase{"WriteFailureInTheLastBlockOfAManyRunFile",
                       kEnc,
                       5 * kRun + 3,
                       {},
                       {5 * kRun + 2},
                       {},
                       {},
                       {WithNumber(kEncryptWriteFailed, (5 * kRun + 3) * 16)},
                       TransformOutcome::kFailed},
        RunFailureCase{"ReadFailureInsideTheLastRunOfAManyRunFile",
                       kEnc,
                       5 * kRun + 3,
                       {5 * kRun + 1},
                       {},
                       {},
                       {},
                       {WithNumber(kEncryptReadFailed, (5 * kRun + 2) * 16)},
                       TransformOutcome::kDone},
        RunFailureCase{"UnreadableBlockOnePastARunBoundary",
                       kDec,
                       3 * kRun + 1,
                       {3 * kRun},
                       {},
                       {},
                       {},
                       {WithNumber(kDecryptReadFailed, (3 * kRun + 1) * 16)},
                       TransformOutcome::kFailed},
        RunFailureCase{"WholeRunsFailingOnceAreRedoneWithoutMessages",
                       kEnc,
                       4 * kRun + 9,
                       {},
                       {},
                       {1},
                       {2, 4},
                       {},
                       TransformOutcome::kDone},
        RunFailureCase{"WholeRunFailuresBesideBlockFailures",
                       kEnc,
                       3 * kRun + 2,
                       {kRun + 1},
                       {3 * kRun + 1},
                       {2},
                       {3},
                       {WithNumber(kEncryptReadFailed, (kRun + 2) * 16), WithNumber(kEncryptWriteFailed, (3 * kRun + 2) * 16)},
                       TransformOutcome::kFailed}),
    [](const auto& p) { return std::string(p.param.name); });

// --- what the window sees -------------------------------------------------------------

TEST_F(FileTransformTest, EachRunsMessagesComeAfterItsStepAndBeforeTheNextRunsRound) {
  FakeFile& file = AddFile(Pattern((2 * kRun + 2) * kBlockSize + 3));
  file.badWriteBlocks = {kRun - 1};
  file.badReadBlocks = {kRun, 2 * kRun + 1};
  ASSERT_EQ(Run(kEnc), TransformOutcome::kFailed);
  using test::MessagesProcessed;
  using test::Step;
  EXPECT_EQ(host.events,
            (std::vector<HostEvent>{test::PasswordRead(), test::MaximumSet(2 * kRun + 2), MessagesProcessed(),
                                    Step(kRun), MessagesProcessed(),
                                    test::Message(WithNumber(kEncryptWriteFailed, kRun * 16)), MessagesProcessed(),
                                    Step(kRun), MessagesProcessed(),
                                    test::Message(WithNumber(kEncryptReadFailed, (kRun + 1) * 16)),
                                    MessagesProcessed(), Step(2), MessagesProcessed(),
                                    test::Message(WithNumber(kEncryptReadFailed, (2 * kRun + 2) * 16))}));
}

TEST_F(FileTransformTest, AFileShortenedAcrossRunsFailsEachMissingBlockInOrderAndDoesNotGrow) {
  // The size was taken as 3 runs and 4 blocks; the file now ends 5 bytes past block 3 * kRun - 3.
  const auto plain = Pattern((3 * kRun - 2) * kBlockSize + 5);
  FakeFile& file = AddFile(plain);
  file.reportedSize = (3 * kRun + 4) * kBlockSize;
  EXPECT_EQ(Run(kDec), TransformOutcome::kFailed);
  std::vector<std::u16string> expected;
  for (std::uint64_t block = 3 * kRun - 2; block < 3 * kRun + 4; ++block) {
    expected.push_back(WithNumber(kDecryptReadFailed, (block + 1) * 16));
  }
  EXPECT_EQ(host.Messages(), expected);
  EXPECT_EQ(FirstDifference(Bytes(), Expected(plain, kPassword, kDec)), -1);
  EXPECT_EQ(host.Position(), 3 * kRun + 4);
}

TEST_F(FileTransformTest, AWindowCallThatThrowsLeavesNoThreadOrHandleBehind) {
  // The window throws while the second run is being ciphered; the run's buffer must
  // outlive the thread that works on it (the sanitizer builds see to the rest).
  AddFile(Pattern(4 * kRun * kBlockSize));
  int rounds = 0;
  host.onProcessPendingMessages = [&] {
    if (++rounds == 3) throw std::runtime_error("window gone");
  };
  EXPECT_THROW(Run(kEnc), std::runtime_error);
  host.onProcessPendingMessages = nullptr;
  // The engine is fit for the next file.
  const auto plain = Pattern(3 * kRun * kBlockSize + 1, 2);
  AddFile(plain);
  EXPECT_EQ(Run(kEnc), TransformOutcome::kDone);
  EXPECT_EQ(FirstDifference(Bytes(), Expected(plain, kPassword, kEnc)), -1);
}

// --- the worker itself ----------------------------------------------------------------

// Adds one to every byte, so that a block done twice or not at all shows.
void AddOne(const RoundKeyTable&, std::uint8_t* data, std::size_t blockCount) {
  for (std::size_t i = 0; i < blockCount * kBlockSize; ++i) ++data[i];
}

TEST(CipherWorkerTest, EveryBlockOfEveryRunIsDoneExactlyOnceWithOrWithoutAThread) {
  const RoundKeyTable keys{};
  for (const bool useThread : {false, true}) {
    SCOPED_TRACE(useThread ? "with a thread" : "on the caller's thread");
    CipherWorker worker(AddOne, keys, useThread);
    EXPECT_EQ(worker.HasThread(), useThread);
    for (const std::size_t blocks : {std::size_t{1}, CipherWorker::kPieceBlocks - 1, CipherWorker::kPieceBlocks,
                                     CipherWorker::kPieceBlocks + 1, kRun, kRun + 17}) {
      // A margin on both sides catches a piece that strays out of the run.
      std::vector<std::uint8_t> bytes = Pattern((blocks + 2) * kBlockSize, static_cast<std::uint32_t>(blocks));
      const std::vector<std::uint8_t> before = bytes;
      worker.Begin(bytes.data() + kBlockSize, blocks);
      worker.Finish();
      worker.Finish();  // nothing in hand: returns at once
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool inside = i >= kBlockSize && i < (blocks + 1) * kBlockSize;
        ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(before[i] + (inside ? 1 : 0))) << blocks << " blocks, byte " << i;
      }
    }
  }
}

// The second thread must really take part: the caller's first piece waits until the
// thread has done one of its own.
std::mutex gatherMutex;
std::condition_variable gatherChanged;
std::set<std::thread::id> gatherThreads;

void GatherThreads(const RoundKeyTable&, std::uint8_t* data, std::size_t blockCount) {
  AddOne({}, data, blockCount);
  std::unique_lock<std::mutex> lock(gatherMutex);
  gatherThreads.insert(std::this_thread::get_id());
  gatherChanged.notify_all();
  gatherChanged.wait_for(lock, std::chrono::seconds(20), [] { return gatherThreads.size() >= 2; });
}

TEST(CipherWorkerTest, TheSecondThreadTakesPartOfTheRun) {
  const RoundKeyTable keys{};
  CipherWorker worker(GatherThreads, keys, true);
  ASSERT_TRUE(worker.HasThread());
  std::vector<std::uint8_t> bytes(4 * CipherWorker::kPieceBlocks * kBlockSize, 7);
  worker.Begin(bytes.data(), 4 * CipherWorker::kPieceBlocks);
  worker.Finish();
  EXPECT_EQ(gatherThreads.size(), 2u);
  EXPECT_EQ(gatherThreads.count(std::this_thread::get_id()), 1u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 8), static_cast<std::ptrdiff_t>(bytes.size()));
}

TEST(CipherWorkerTest, EndingWithARunInHandStopsTheThread) {
  const RoundKeyTable keys{};
  std::vector<std::uint8_t> bytes(kRun * kBlockSize);
  {
    CipherWorker worker(AddOne, keys, true);
    worker.Begin(bytes.data(), kRun);
  }
  // Each byte was raised at most once, and only in whole pieces.
  for (std::size_t piece = 0; piece < kRun / CipherWorker::kPieceBlocks; ++piece) {
    const std::uint8_t* start = bytes.data() + piece * CipherWorker::kPieceBlocks * kBlockSize;
    const std::size_t size = CipherWorker::kPieceBlocks * kBlockSize;
    EXPECT_LE(start[0], 1);
    EXPECT_EQ(std::count(start, start + size, start[0]), static_cast<std::ptrdiff_t>(size)) << "piece " << piece;
  }
}

}  // namespace
}  // namespace ferrox
