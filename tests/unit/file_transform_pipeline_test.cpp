// Files of many runs, where one run is ciphered on a second thread while its neighbours
// are read and written: what the user sees must stay that of one run after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/cipher_worker.h"
#include "engine/file_transform.h"
#include "tests/unit/file_transform_fixture.h"

namespace ferrox {
namespace {

using test::Expected;
using test::FileTransformTest;
using test::FirstDifference;
using test::kPassword;
using test::kRun;
using test::Pattern;
constexpr auto kEnc = TransformDirection::kEncrypt;

// --- the window and the second thread ------------------------------------------------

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
