// A file is all or nothing: at the first block that cannot be read or written, or when
// the file cannot be closed, the failure is shown, everything already transformed is
// transformed back, and one more message says what became of the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/file_transform.h"
#include "engine/messages.h"
#include "engine/rc6.h"
#include "tests/unit/file_transform_fixture.h"

namespace ferrox {
namespace {

using test::FakeFile;
using test::FileTransformTest;
using test::FirstDifference;
using test::HostEvent;
using test::kPassword;
using test::kPath;
using test::kRun;
using test::Pattern;
using test::WithNumber;
// Short names for the two directions every fault case runs in.
constexpr auto kEnc = TransformDirection::kEncrypt;
constexpr auto kDec = TransformDirection::kDecrypt;

// A half-open range of block indexes; One(b) is the single block b.
struct Blocks {
  std::uint64_t first;
  std::uint64_t end;  // one past the last
};
Blocks One(std::uint64_t block) { return {block, block + 1}; }

// Expands each range into the fake file's set of failing block indexes; overlapping ranges only
// insert the same index again.
void MarkBad(std::set<std::uint64_t>& set, const std::vector<Blocks>& ranges) {
  for (const Blocks& range : ranges)
    for (std::uint64_t block = range.first; block < range.end; ++block) set.insert(block);
}

// `bytes` with only the given blocks transformed under kPassword.
std::vector<std::uint8_t> TransformedOnly(std::vector<std::uint8_t> bytes, TransformDirection direction,
                                          const std::vector<Blocks>& ranges) {
  // KeysFor prepares and expands the key for kPassword and copies the resulting table, so these
  // blocks match what the transform writes.
  const RoundKeyTable keys = test::KeysFor(kPassword);
  for (const Blocks& range : ranges) {
    for (std::uint64_t block = range.first; block < range.end; ++block) {
      // Block b starts at byte b * kBlockSize; the ranges must lie within the whole blocks of
      // bytes.
      std::uint8_t* data = bytes.data() + block * kBlockSize;
      direction == kEnc ? Rc6EncryptBlock(keys, data) : Rc6DecryptBlock(keys, data);
    }
  }
  return bytes;
}

enum class FirstFailure { kRead, kWrite, kClose };

// The number in the message is the byte position just past the failing block: block 0 gives 16,
// block R - 1 gives R * 16, and a failed close gives the end of the whole blocks, N * 16.
std::u16string FailureText(FirstFailure failure, TransformDirection direction, std::uint64_t position) {
  switch (failure) {
    case FirstFailure::kRead:
      return WithNumber(direction == kEnc ? messages::kEncryptReadFailed : messages::kDecryptReadFailed, position);
    case FirstFailure::kWrite:
      return WithNumber(direction == kEnc ? messages::kEncryptWriteFailed : messages::kDecryptWriteFailed, position);
    case FirstFailure::kClose:
      break;
  }
  return WithNumber(messages::kCloseFailed, position);
}

// What the second message says: the file as it was, a range left transformed, or the
// whole file left transformed.
std::u16string OutcomeText(TransformDirection direction, std::optional<Blocks> unrestored, bool wholeLeft) {
  // With no range left and not the whole file, the file counts as unchanged.
  if (!unrestored && !wholeLeft) return messages::kLeftAsItWas + kPath;
  std::u16string text = messages::kNotRestored + kPath;
  if (wholeLeft) {
    text += direction == kEnc ? messages::kEncryptedWhole : messages::kDecryptedWhole;
  } else {
    // The range is named in bytes: One(1) gives "from 16 to 32", as spelled out in
    // AnUndoThatFailsNamesTheRangeInPlainWords.
    text += WithNumber(direction == kEnc ? messages::kEncryptedFrom : messages::kDecryptedFrom,
                       unrestored->first * kBlockSize);
    text += WithNumber(messages::kRangeTo, unrestored->end * kBlockSize) + messages::kRestAsItWas;
  }
  return text + messages::kKeepFileAndPassword;
}

constexpr std::uint64_t R = kRun;
// With R = 65536 this is 131077 blocks: runs 0 and 1 full, run 2 of five blocks.
constexpr std::uint64_t N = 2 * R + 5;  // three runs, the last of five blocks

struct FaultCase {
  const char* name;
  std::uint64_t blocks = N;  // whole blocks; the file has 7 bytes more
  std::vector<Blocks> badReads = {};
  std::vector<Blocks> badWrites = {};
  // Bad once a call on the file has failed: where the undo fails too.
  std::vector<Blocks> laterBadReads = {};
  std::vector<Blocks> laterBadWrites = {};
  std::optional<std::uint64_t> shortenedAt = {};  // the file now ends 5 bytes into this block
  bool failClose = false;
  // Makes every open after the transform's own open fail, so the undo after a failed close cannot
  // reach the file.
  bool reopenFails = false;
  // Expected:
  FirstFailure first = FirstFailure::kRead;
  // The byte position the first message names, counted as in FailureText.
  std::uint64_t position = 0;
  std::optional<Blocks> unrestored = {};  // the range the second message names
  bool wholeLeft = false;
  std::vector<Blocks> stillTransformed = {};  // the blocks that really are
};

// Defaults: N whole blocks, a read as the first failure, nothing left transformed and the "left as
// it was" outcome; each case overrides only what it tests.
const FaultCase kFaultCases[] = {
    {.name = "FirstBlockUnreadable", .badReads = {One(0)}, .position = 16},
    {.name = "FirstBlockUnwritable", .badWrites = {One(0)}, .first = FirstFailure::kWrite, .position = 16},
    {.name = "LastBlockOfARunUnreadable", .badReads = {One(R - 1)}, .position = R * 16},
    {.name = "BlockJustPastARunBoundaryUnwritable",
     .badWrites = {One(R)},
     .first = FirstFailure::kWrite,
     .position = (R + 1) * 16},
    // Found by the read of run 1 while run 0 is still to be written.
    {.name = "NextRunUnreadableWhileARunIsToBeWritten", .badReads = {One(R + 3)}, .position = (R + 4) * 16},
    // A run is written before the next run's failed read counts.
    {.name = "RunWriteFailsBeforeTheNextRunsRead",
     .badReads = {One(R)},
     .badWrites = {One(R - 1)},
     .first = FirstFailure::kWrite,
     .position = R * 16},
    {.name = "LastWholeBlockUnreadable", .badReads = {One(N - 1)}, .position = N * 16},
    {.name = "LastWholeBlockUnwritable", .badWrites = {One(N - 1)}, .first = FirstFailure::kWrite, .position = N * 16},
    {.name = "AWholeRunUnreadable", .badReads = {{R, 2 * R}}, .position = (R + 1) * 16},
    {.name = "SeveralRunsUnwritable",
     .badWrites = {{R / 2, 2 * R + 3}},
     .first = FirstFailure::kWrite,
     .position = (R / 2 + 1) * 16},
    {.name = "ShortRead", .shortenedAt = R + 10, .position = (R + 11) * 16},
    {.name = "CloseFails", .failClose = true, .first = FirstFailure::kClose, .position = N * 16},
    // The undo's writes were each reported done; its close failing does not undo them.
    {.name = "CloseFailsAfterAnUndo",
     .badWrites = {One(3)},
     .failClose = true,
     .first = FirstFailure::kWrite,
     .position = 64},
    {.name = "OnlyBlockUnreadable", .blocks = 1, .badReads = {One(0)}, .position = 16},
    {.name = "WriteInBlock3Of10", .blocks = 10, .badWrites = {One(2)}, .first = FirstFailure::kWrite, .position = 48},
    // The undo fails in places of its own.
    {.name = "UndoMeetsAnUnreadableBlock",
     .badWrites = {One(2 * R + 2)},
     .laterBadReads = {One(R + 9)},
     .first = FirstFailure::kWrite,
     .position = (2 * R + 3) * 16,
     .unrestored = One(R + 9),
     .stillTransformed = {One(R + 9)}},
    {.name = "UndoMeetsUnwritableBlocks",
     .badReads = {One(2 * R + 3)},
     .laterBadWrites = {{5, 7}},
     .position = (2 * R + 4) * 16,
     .unrestored = Blocks{5, 7},
     .stillTransformed = {{5, 7}}},
    // Nothing of run 0 can be read back: the rest is given up, and named with it.
    {.name = "UndoGivesUpOnARunItCannotRead",
     .badWrites = {One(2 * R + 2)},
     .laterBadReads = {{0, R}},
     .first = FirstFailure::kWrite,
     .position = (2 * R + 3) * 16,
     .unrestored = Blocks{0, N},
     .stillTransformed = {{0, 2 * R + 2}}},
    {.name = "CloseFailsAndTheFileCannotBeOpenedAgain",
     .failClose = true,
     .reopenFails = true,
     .first = FirstFailure::kClose,
     .position = N * 16,
     .wholeLeft = true,
     .stillTransformed = {{0, N}}},
    {.name = "CloseFailsAndTheUndoMeetsAnUnreadableBlock",
     .laterBadReads = {One(R + 1)},
     .failClose = true,
     .first = FirstFailure::kClose,
     .position = N * 16,
     .unrestored = One(R + 1),
     .stillTransformed = {One(R + 1)}},
};

using FaultParam = std::tuple<FaultCase, TransformDirection, CipherThreads>;

// Runs every fault case in both directions and with both thread settings, 20 × 2 × 2 = 80 tests.
class AllOrNothing : public FileTransformTest, public ::testing::WithParamInterface<FaultParam> {};

TEST_P(AllOrNothing, TheFileIsAsItWasOrTheSecondMessageNamesWhatIsNot) {
  const auto& [c, direction, threads] = GetParam();
  // The 7 extra bytes form a tail that is not a whole block and is never transformed.
  const auto plain = Pattern(c.blocks * kBlockSize + 7);
  FakeFile& file = AddFile(plain);
  MarkBad(file.badReadBlocks, c.badReads);
  MarkBad(file.badWriteBlocks, c.badWrites);
  MarkBad(file.laterBadReadBlocks, c.laterBadReads);
  MarkBad(file.laterBadWriteBlocks, c.laterBadWrites);
  file.failClose = c.failClose;
  std::vector<std::uint8_t> original = plain;
  // The stored bytes end 5 bytes into block shortenedAt while the reported size stays the full
  // length, so the read of that block comes back short; the expected end state is the shortened
  // bytes, e.g. R + 10 gives position (R + 11) * 16.
  if (c.shortenedAt) {
    original.resize(*c.shortenedAt * kBlockSize + 5);
    file.bytes = original;
    file.reportedSize = plain.size();
  }
  // The hook sets failOpen once the file has been opened, so the transform's first open succeeds
  // and only a reopen fails.
  if (c.reopenFails) files.onOpen = [&file] { file.failOpen = true; };

  // Every case fails and leaves exactly two messages: the failure, then what became of the file.
  EXPECT_EQ(Run(direction, threads), TransformOutcome::kFailed);

  EXPECT_EQ(host.Messages(), (std::vector<std::u16string>{FailureText(c.first, direction, c.position),
                                                          OutcomeText(direction, c.unrestored, c.wholeLeft)}));
  // -1 means the bytes are identical; -2 would mean the sizes differ.
  EXPECT_EQ(FirstDifference(Bytes(), TransformedOnly(original, direction, c.stillTransformed)), -1);
}

INSTANTIATE_TEST_SUITE_P(, AllOrNothing,
                         ::testing::Combine(::testing::ValuesIn(kFaultCases), ::testing::Values(kEnc, kDec),
                                            ::testing::Values(CipherThreads::kAsAvailable, CipherThreads::kOne)),
                         [](const auto& p) {
                           // Names read e.g. "ShortRead_Decrypt_OneThread"; kAsAvailable is named
                           // TwoThreads.
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) == kEnc ? "_Encrypt" : "_Decrypt") +
                                  (std::get<2>(p.param) == CipherThreads::kOne ? "_OneThread" : "_TwoThreads");
                         });

// Run 1's read and the writes of runs 0 and 2 are refused as a whole, while every block taken
// alone is sound: the transform must still finish with no messages and the right bytes.
TEST_F(FileTransformTest, RunsRefusedAsAWholeButSoundBlockByBlockAreDoneWithoutMessages) {
  for (const CipherThreads threads : {CipherThreads::kAsAvailable, CipherThreads::kOne}) {
    // Cleared so the second thread setting's messages are checked on their own.
    host.events.clear();
    // 3R + 5 whole blocks and a 3-byte tail: four runs, the last of five blocks.
    const auto plain = Pattern((3 * R + 5) * kBlockSize + 3);
    FakeFile& file = AddFile(plain);
    file.failingRunReadOffsets = {R * kBlockSize};
    // The refused write of run 2 stores half of it first; the blocks are written again
    // from memory, not read back and transformed twice.
    file.failingRunWriteOffsets = {0, 2 * R * kBlockSize};
    EXPECT_EQ(Run(kEnc, threads), TransformOutcome::kDone);
    EXPECT_TRUE(host.Messages().empty());
    // Expected is built block by block with the single-block cipher, checking the bulk path
    // against it.
    EXPECT_EQ(FirstDifference(Bytes(), test::Expected(plain, kPassword, kEnc)), -1);
  }
}

TEST_F(FileTransformTest, TheFailureIsShownThenTheBarRunsAgainOverTheUndoThenTheOutcome) {
  // Block 2R, the first of run 2, cannot be written, so the failure comes after both full runs.
  AddFile(Pattern((2 * R + 2) * kBlockSize)).badWriteBlocks = {2 * R};
  ASSERT_EQ(Run(kEnc), TransformOutcome::kFailed);
  using test::MessagesProcessed;
  using test::Step;
  // One pass over the file as the host sees it: runs of R, R and 2 blocks, each step between
  // message processing.
  const std::vector<HostEvent> pass = {MessagesProcessed(), Step(R), MessagesProcessed(), MessagesProcessed(),
                                       Step(R), MessagesProcessed(), MessagesProcessed(), Step(2), MessagesProcessed()};
  std::vector<HostEvent> expected = {test::PasswordRead(), test::MaximumSet(2 * R + 2)};
  expected.insert(expected.end(), pass.begin(), pass.end());
  // The failed block 2R ends at byte (2R + 1) * 16.
  expected.push_back(test::Message(WithNumber(messages::kEncryptWriteFailed, (2 * R + 1) * 16)));
  // The bar is reset to 0 with the same maximum, and the undo replays the same three runs before
  // the outcome.
  expected.push_back(test::PositionSet(0));
  expected.push_back(test::MaximumSet(2 * R + 2));
  expected.insert(expected.end(), pass.begin(), pass.end());
  expected.push_back(test::Message(u"Файл оставлен без изменений: " + kPath));
  EXPECT_EQ(host.events, expected);
}

TEST_F(FileTransformTest, AnUndoThatFailsNamesTheRangeInPlainWords) {
  struct Case {
    TransformDirection direction;
    std::u16string outcome;
  };
  const Case cases[] = {
      {kEnc,
       u"Не удалось вернуть файл в прежний вид: " + kPath +
           u"\nЗашифрованными могли остаться байты с позиции 16 до позиции 32, остальное в прежнем виде."
           u"\nНе изменяйте файл и сохраните пароль: без него файл не восстановить."},
      {kDec,
       u"Не удалось вернуть файл в прежний вид: " + kPath +
           u"\nРасшифрованными могли остаться байты с позиции 16 до позиции 32, остальное в прежнем виде."
           u"\nНе изменяйте файл и сохраните пароль: без него файл не восстановить."},
  };
  for (const Case& c : cases) {
    host.events.clear();
    const auto plain = Pattern(4 * kBlockSize + 1);
    FakeFile& file = AddFile(plain);
    // All four blocks are transformed, the close fails at 4 * 16 = 64, and the undo cannot write
    // block 1, so bytes 16 to 32 stay transformed.
    file.failClose = true;
    file.laterBadWriteBlocks = {1};
    EXPECT_EQ(Run(c.direction), TransformOutcome::kFailed);
    EXPECT_EQ(host.Messages(), (std::vector<std::u16string>{u"Ошибка закрытия файла на шаге 64", c.outcome}));
    EXPECT_EQ(FirstDifference(Bytes(), TransformedOnly(plain, c.direction, {One(1)})), -1);
  }
}

// The undo after a late rename failure: the keys in place, no password read.
TEST_F(FileTransformTest, RestoreFileInPlaceUndoesAFinishedTransformAndSaysWhatBecameOfTheFile) {
  const auto plain = Pattern((R + 5) * kBlockSize + 1);
  AddFile(plain);
  ASSERT_EQ(Run(kEnc), TransformOutcome::kDone);
  // A wrong password with no password read shows the restore uses the keys already in place.
  host.password = u"другой";
  host.events.clear();
  EXPECT_TRUE(RestoreFileInPlace(kPath, kEnc, host, checkedFiles));
  EXPECT_EQ(host.Count(HostEvent::Kind::kPasswordRead), 0u);
  EXPECT_EQ(host.Messages(), std::vector<std::u16string>{u"Файл оставлен без изменений: " + kPath});
  // Progress ends at R + 5, the whole blocks; the 1-byte tail is not counted.
  EXPECT_EQ(host.Position(), R + 5);
  EXPECT_EQ(Bytes(), plain);

  // Decrypted, then the file cannot be opened again to be encrypted back.
  host.password = kPassword;
  ASSERT_EQ(Run(kDec), TransformOutcome::kDone);
  const auto decrypted = Bytes();
  // The restore cannot open the file, so it reports failure and the file stays decrypted as a
  // whole.
  files.File(kPath).failOpen = true;
  host.events.clear();
  EXPECT_FALSE(RestoreFileInPlace(kPath, kDec, host, checkedFiles));
  EXPECT_EQ(host.Messages(), std::vector<std::u16string>{u"Не удалось вернуть файл в прежний вид: " + kPath +
                                                         u"\nФайл остался расшифрованным целиком."
                                                         u"\nНе изменяйте файл и сохраните пароль: без него файл "
                                                         u"не восстановить."});
  EXPECT_EQ(Bytes(), decrypted);

  files.File(kPath).failOpen = false;
  // The file is decrypted here; the re-encryption cannot read block R + 2, so only that block
  // stays decrypted and the rest is plain again.
  files.File(kPath).badReadBlocks = {R + 2};
  host.events.clear();
  EXPECT_FALSE(RestoreFileInPlace(kPath, kDec, host, checkedFiles));
  EXPECT_EQ(host.Messages(), std::vector<std::u16string>{OutcomeText(kDec, One(R + 2), false)});
  EXPECT_EQ(FirstDifference(Bytes(), TransformedOnly(plain, kDec, {One(R + 2)})), -1);
}

}  // namespace
}  // namespace ferrox
