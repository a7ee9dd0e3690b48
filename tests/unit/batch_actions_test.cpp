/*
 * Drives the Encrypt, Decrypt and Open buttons against fake files, a fake window and a fake
 * platform, wired into one ActionContext per Bench. Each test compares the window's event log, the
 * messages and the bytes left on disk with what the case expects. Expected ciphertext is built
 * independently, straight from the key and block calls, over whole 16-byte blocks only.
 * CheckSingleEntry runs table cases of one entry: it checks the frame every batch opens with, the
 * events for that entry and the files beside it. The later tests cover several entries, faults
 * during the transform, rename failures after it and a round trip.
 */
#include "actions/batch_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "actions/action_messages.h"
#include "engine/file_transform.h"
#include "engine/key_state.h"
#include "engine/messages.h"
#include "tests/support/fake_action_platform.h"
#include "tests/support/fake_action_window.h"
#include "tests/support/fake_file_access.h"

namespace ferrox {
namespace {

using test::ActionEvent;
using test::ActionLog;
using Kind = ActionEvent::Kind;
using Bytes = std::vector<std::uint8_t>;

// The fake window holds this same password, so the bytes the actions produce can be compared with
// Enciphered.
constexpr char16_t kPassword[] = u"пароль";
// 2^32 = 4294967296. Added to a small size, it shows whether a size is kept whole, since its low
// 32 bits alone would read as 8 or 40.
constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;

// Byte i is seed + 31*i modulo 256; seed 1 gives 1, 32, 63. Different seeds keep the files beside
// an entry distinguishable from it.
Bytes Sample(std::size_t size, std::uint8_t seed = 1) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 31);
  return bytes;
}

// The bytes the format gives for `plain` under kPassword, worked out with the block
// operations alone.
Bytes Enciphered(Bytes bytes) {
  PrepareKey(kPassword);
  ExpandKey();
  // Only whole blocks are enciphered. For 40 bytes that is the blocks at 0 and 16, leaving the
  // last 8 bytes as they were; for 15 bytes nothing changes.
  for (std::size_t offset = 0; offset + 16 <= bytes.size(); offset += 16) EncryptBlock(bytes.data() + offset);
  return bytes;
}

// opensAfterRename is true only for Open. It makes the single-entry check expect a shell open of
// the new name after the rename.
struct ActionUnderTest {
  const char* name;
  void (*click)(ActionContext&);
  std::u16string caption;
  bool opensAfterRename;
};

const ActionUnderTest kEncrypt{"Encrypt", ButtonCryptClick, u"Шифрование...", false};
// Decrypt and Open show the same caption.
const ActionUnderTest kDecrypt{"Decrypt", ButtonDecryptClick, u"Расшифровка...", false};
const ActionUnderTest kOpen{"Open", ButtonOpenClick, u"Расшифровка...", true};

// The window, the files and the platform of one run.
struct Bench {
  // Members are built in declaration order, which the references need: the platform takes the
  // files and the window's log, and the context takes all three.
  test::FakeFileAccess files;
  test::FakeActionWindow window{{}, kPassword};
  test::FakeActionPlatform platform{files, window.log};
  ActionContext context{window, platform, files};

  void Run(const ActionUnderTest& action) { action.click(context); }
  ActionLog Log(std::initializer_list<Kind> kinds) const { return test::Only(window.log, kinds); }
};

// Every non-empty batch starts with these three events, and the batch maximum is the number of
// entries.
ActionLog Frame(const ActionUnderTest& action, std::uint64_t count) {
  return {ActionEvent::Busy(), ActionEvent::Caption(action.caption), ActionEvent::BatchMaximum(count)};
}

// With no entries, not even the busy state or the caption appears, and the files are never
// touched.
TEST(BatchActions, EmptyListDoesNothingAtAll) {
  for (const ActionUnderTest& action : {kEncrypt, kDecrypt, kOpen}) {
    SCOPED_TRACE(action.name);
    Bench bench;
    bench.Run(action);
    EXPECT_TRUE(bench.window.log.empty());
    EXPECT_TRUE(bench.files.Calls().empty());
  }
}

// What happens to the one entry of a batch, and what the log shows for it.
enum class Outcome {
  kRenamed,        // transformed and renamed to `renamedTo`
  kRenameRefused,  // left untouched: `message` between two rounds of message processing
  kTooShort,       // left untouched: the short-file message alone
  kShrank,         // the size probe saw a whole block, the transform found none
  kOpenFailed,     // no file: the transform's open message
};

// filesBeside are added with seeds 50, 51 and so on, and must come out unchanged. probeSizes set
// what the platform's size probe answers for a name, whatever the file holds.
struct SingleEntryCase {
  const char* name;
  std::u16string entry;
  std::size_t entrySize;
  std::vector<std::pair<std::u16string, std::size_t>> filesBeside;
  std::vector<std::u16string> directoriesBeside;
  std::vector<std::pair<std::u16string, std::uint64_t>> probeSizes;
  Outcome outcome;
  std::u16string renamedTo;  // kRenamed
  std::u16string message;    // kRenameRefused, kTooShort, kShrank, kOpenFailed
};

// Sets the case up, runs the action, and checks names, bytes, messages and bars.
// `stored` turns the bytes a file is meant to hold into what the entry holds before
// the action; `expected` what the renamed file should then hold.
void CheckSingleEntry(const ActionUnderTest& action, const SingleEntryCase& c, Bytes (*stored)(Bytes),
                      Bytes (*expected)(Bytes)) {
  SCOPED_TRACE(std::string(action.name) + ": " + c.name);
  Bench bench;
  const Bytes content = Sample(c.entrySize);
  // For kOpenFailed the entry is never added, so the transform's open fails.
  if (c.outcome != Outcome::kOpenFailed) bench.files.Add(c.entry, stored(content));
  std::uint8_t seed = 50;
  for (const auto& [name, size] : c.filesBeside) bench.files.Add(name, Sample(size, seed++));
  for (const auto& name : c.directoriesBeside) bench.platform.AddDirectory(name);
  for (const auto& [name, size] : c.probeSizes) bench.platform.probeSizes[name] = size;
  bench.window.entries = {c.entry};

  bench.Run(action);

  const ActionLog& log = bench.window.log;
  // The log must hold the three frame events, at least one event for the entry, and the closing
  // one.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(ActionLog(log.begin(), log.begin() + 3), Frame(action, 1));
  EXPECT_EQ(log.back(), ActionEvent::Close());
  EXPECT_EQ(test::CountOf(log, Kind::kClose), 1u);
  // entryEvents is the log without the frame and without the final Close.
  const ActionLog entryEvents(log.begin() + 3, log.end() - 1);

  switch (c.outcome) {
    case Outcome::kRenamed: {
      EXPECT_FALSE(bench.platform.HasFile(c.entry));
      ASSERT_TRUE(bench.platform.HasFile(c.renamedTo));
      EXPECT_EQ(bench.platform.Bytes(c.renamedTo), expected(content));
      EXPECT_TRUE(bench.window.Messages().empty());
      // A successful entry ends with the move flagged true, a round of message processing, the
      // batch bar step and another round. Open then adds the shell open, and the window closes.
      ActionLog tail = {ActionEvent::Move(c.entry, c.renamedTo, true), ActionEvent::Processed(),
                        ActionEvent::BatchPosition(1), ActionEvent::Processed()};
      if (action.opensAfterRename) tail.push_back(ActionEvent::ShellOpen(c.renamedTo));
      tail.push_back(ActionEvent::Close());
      EXPECT_EQ(test::CountOf(log, Kind::kMove), 1u);
      ASSERT_GE(log.size(), tail.size());
      EXPECT_EQ(ActionLog(log.end() - static_cast<std::ptrdiff_t>(tail.size()), log.end()), tail);
      EXPECT_EQ(entryEvents.front(), ActionEvent::FilePosition(0));
      EXPECT_EQ(bench.window.batchPosition, 1u);
      break;
    }
    case Outcome::kRenameRefused:
      EXPECT_EQ(bench.platform.Bytes(c.entry), stored(content));
      // There is no file position and no move: the taken name is found before the transform
      // starts, so the entry keeps its stored bytes.
      EXPECT_EQ(entryEvents,
                (ActionLog{ActionEvent::Processed(), ActionEvent::Message(c.message), ActionEvent::Processed()}));
      break;
    case Outcome::kTooShort:
      EXPECT_EQ(bench.platform.Bytes(c.entry), stored(content));
      // The short check comes before anything else, so only its message appears, with the entry's
      // path appended, even when the new name is also taken.
      EXPECT_EQ(entryEvents, ActionLog{ActionEvent::Message(c.message + c.entry)});
      break;
    case Outcome::kShrank:
      // The probe's 40 let the transform start, as file position 0 shows. The file's 10 bytes hold
      // no whole block, so it stops with the short message and nothing is renamed.
      EXPECT_EQ(bench.platform.Bytes(c.entry), stored(content));
      EXPECT_EQ(entryEvents.front(), ActionEvent::FilePosition(0));
      EXPECT_EQ(bench.window.Messages(), std::vector<std::u16string>{c.message + c.entry});
      EXPECT_EQ(test::CountOf(log, Kind::kMove), 0u);
      break;
    case Outcome::kOpenFailed:
      // Here the transform starts the per-file bar and then fails to open the entry.
      EXPECT_EQ(entryEvents, (ActionLog{ActionEvent::FilePosition(0), ActionEvent::Message(c.message + c.entry)}));
      break;
  }
  if (c.outcome != Outcome::kRenamed) {
    EXPECT_EQ(test::CountOf(log, Kind::kBatchPosition), 0u);
    EXPECT_EQ(test::CountOf(log, Kind::kShellOpen), 0u);
  }
  // The seed is reset so the same seeds rebuild the files beside the entry for comparison.
  seed = 50;
  for (const auto& [name, size] : c.filesBeside) EXPECT_EQ(bench.platform.Bytes(name), Sample(size, seed++));
}

Bytes Unchanged(Bytes bytes) { return bytes; }

TEST(BatchActions, EncryptCases) {
  const std::u16string entry = u"C:\\Docs\\a.txt";
  const std::u16string encrypted = u"C:\\Docs\\a.txt.fxen";
  const SingleEntryCase cases[] = {
      {"two blocks and a tail", entry, 40, {}, {}, {}, Outcome::kRenamed, encrypted, {}},
      {"exactly one block", entry, 16, {}, {}, {}, Outcome::kRenamed, encrypted, {}},
      {"suffix already there: a second one", encrypted, 40, {}, {}, {}, Outcome::kRenamed,
       u"C:\\Docs\\a.txt.fxen.fxen", {}},
      {"encrypted name taken by a file", entry, 40, {{encrypted, 40}}, {}, {}, Outcome::kRenameRefused, {},
       messages::kEncryptedRenameFailed},
      {"encrypted name taken by a folder", entry, 40, {}, {encrypted}, {}, Outcome::kRenameRefused, {},
       messages::kEncryptedRenameFailed},
      {"15 bytes", entry, 15, {}, {}, {}, Outcome::kTooShort, {}, messages::kTooShortToEncrypt},
      {"empty", entry, 0, {}, {}, {}, Outcome::kTooShort, {}, messages::kTooShortToEncrypt},
      {"short and the name taken: only the short message", entry, 3, {{encrypted, 3}}, {}, {}, Outcome::kTooShort,
       {}, messages::kTooShortToEncrypt},
      {"shortened after the size probe", entry, 10, {}, {}, {{entry, 40}}, Outcome::kShrank, {},
       messages::kTooShortToEncrypt},
      // The low 32 bits of 4 GiB + 8 would make it look short.
      {"probe reports 4 GiB + 8", entry, 40, {}, {}, {{entry, kFourGiB + 8}}, Outcome::kRenamed, encrypted, {}},
      {"no file", entry, 40, {}, {}, {}, Outcome::kOpenFailed, {}, messages::kOpenFailed},
  };
  // Encryption starts from the sample bytes as they are and must leave them enciphered. In the 4
  // GiB case the transform still works on the 40 bytes the file really holds.
  for (const SingleEntryCase& c : cases) CheckSingleEntry(kEncrypt, c, Unchanged, Enciphered);
}

TEST(BatchActions, DecryptAndOpenCases) {
  const std::u16string entry = u"C:\\Docs\\a.txt.fxen";
  const std::u16string plain = u"C:\\Docs\\a.txt";
  const std::u16string duplicate = u"C:\\Docs\\DECRYPT_a.txt";
  const SingleEntryCase cases[] = {
      {"nothing under the plain name", entry, 40, {}, {}, {}, Outcome::kRenamed, plain, {}},
      {"exactly one block", entry, 16, {}, {}, {}, Outcome::kRenamed, plain, {}},
      {"a file of another size", entry, 40, {{plain, 41}}, {}, {}, Outcome::kRenamed, duplicate, {}},
      {"a file of the same size", entry, 40, {{plain, 40}}, {}, {}, Outcome::kRenameRefused, {},
       messages::kDecryptedRenameFailed},
      {"a folder under the plain name", entry, 40, {}, {plain}, {}, Outcome::kRenameRefused, {},
       messages::kDecryptedRenameFailed},
      {"another size and DECRYPT_ taken by a file", entry, 40, {{plain, 17}, {duplicate, 40}}, {}, {},
       Outcome::kRenameRefused, {}, messages::kDuplicateRenameFailed},
      {"another size and DECRYPT_ taken by a folder", entry, 40, {{plain, 17}}, {duplicate}, {},
       Outcome::kRenameRefused, {}, messages::kDuplicateRenameFailed},
      // Whole sizes are compared: 4 GiB apart is another size, not the same low half.
      {"plain name 4 GiB larger", entry, 40, {{plain, 40}}, {}, {{plain, kFourGiB + 40}}, Outcome::kRenamed,
       duplicate, {}},
      {"entry 4 GiB larger", entry, 40, {{plain, 40}}, {}, {{entry, kFourGiB + 40}}, Outcome::kRenamed, duplicate,
       {}},
      {"15 bytes", entry, 15, {}, {}, {}, Outcome::kTooShort, {}, messages::kTooShortToDecrypt},
      {"short and a file of the same size: only the short message", entry, 7, {{plain, 7}}, {}, {},
       Outcome::kTooShort, {}, messages::kTooShortToDecrypt},
      {"shortened after the size probe", entry, 10, {}, {}, {{entry, 40}}, Outcome::kShrank, {},
       messages::kTooShortToDecrypt},
      {"no file", entry, 40, {}, {}, {}, Outcome::kOpenFailed, {}, messages::kOpenFailed},
      // A missing entry is the transform's to report, whatever bears the new name.
      {"no file, plain name taken", entry, 40, {{plain, 40}}, {}, {}, Outcome::kOpenFailed, {},
       messages::kOpenFailed},
  };
  // Here the entry holds enciphered sample bytes, and the renamed file must hold the sample
  // itself. A plain name taken by a file of another size sends the result to the DECRYPT_ name. A
  // file of the same size, or a folder, makes the rename refused.
  for (const ActionUnderTest& action : {kDecrypt, kOpen})
    for (const SingleEntryCase& c : cases) CheckSingleEntry(action, c, Enciphered, Unchanged);
}


// The first pass encrypts and renames the file, so the second pass finds nothing under the old
// name. The batch counts both entries but moves its bar only once.
TEST(BatchActions, SamePathTwiceCostsTheOpenMessageTheSecondTime) {
  Bench bench;
  const std::u16string entry = u"C:\\a.txt";
  bench.files.Add(entry, Sample(40));
  bench.window.entries = {entry, entry};
  bench.Run(kEncrypt);
  EXPECT_EQ(bench.platform.Bytes(u"C:\\a.txt.fxen"), Enciphered(Sample(40)));
  EXPECT_EQ(bench.window.Messages(), std::vector<std::u16string>{messages::kOpenFailed + entry});
  EXPECT_EQ(bench.window.batchMaximum, 2u);
  EXPECT_EQ(bench.window.batchPosition, 1u);
  EXPECT_EQ(bench.window.log.back(), ActionEvent::Close());
}

// Only a lowercase .fxen at the very end counts. Every other name is skipped with no message and
// no file call, leaving just the frame and Close in the log.
TEST(BatchActions, EntriesWithoutTheSuffixGetNothingAtAll) {
  for (const ActionUnderTest& action : {kDecrypt, kOpen}) {
    SCOPED_TRACE(action.name);
    Bench bench;
    bench.window.entries = {u"C:\\a.txt", u"C:\\a.txt.FXEN", u"C:\\a.fxen.txt", u"C:\\a.txt.fxen.bak"};
    for (const auto& entry : bench.window.entries) bench.files.Add(entry, Sample(40));
    bench.Run(action);
    ActionLog expected = Frame(action, 4);
    expected.push_back(ActionEvent::Close());
    EXPECT_EQ(bench.window.log, expected);
    EXPECT_TRUE(bench.files.Calls().empty());
  }
}

// The batch bar counts the entries processed, so the skipped middle entry leaves it at 2 of 3.
// That entry's bytes stay enciphered.
TEST(BatchActions, ThreeEntriesOneWithoutTheSuffixLeaveTheBatchBarAtTwoOfThree) {
  for (const ActionUnderTest& action : {kDecrypt, kOpen}) {
    SCOPED_TRACE(action.name);
    Bench bench;
    bench.window.entries = {u"C:\\x.txt.fxen", u"C:\\a.txt.FXEN", u"C:\\y.txt.fxen"};
    for (const auto& entry : bench.window.entries) bench.files.Add(entry, Enciphered(Sample(40)));
    bench.Run(action);
    EXPECT_EQ(bench.window.batchMaximum, 3u);
    EXPECT_EQ(bench.window.batchPosition, 2u);
    EXPECT_EQ(bench.Log({Kind::kBatchPosition}), (ActionLog{ActionEvent::BatchPosition(1), ActionEvent::BatchPosition(2)}));
    EXPECT_EQ(test::CountOf(bench.window.log, Kind::kFilePosition), 2u);
    EXPECT_EQ(bench.platform.Bytes(u"C:\\a.txt.FXEN"), Enciphered(Sample(40)));
    EXPECT_EQ(bench.platform.Bytes(u"C:\\x.txt"), Sample(40));
    EXPECT_EQ(bench.platform.Bytes(u"C:\\y.txt"), Sample(40));
  }
}

// The batch maximum stays 1 and only one file position is logged. The batch works only on the
// entries it counted at the start, so the dropped file is never read.
TEST(BatchActions, EntriesAppendedDuringTheBatchAreNotProcessed) {
  Bench bench;
  bench.files.Add(u"C:\\a.txt", Sample(40));
  bench.files.Add(u"C:\\dropped.txt", Sample(40, 9));
  bench.window.entries = {u"C:\\a.txt"};
  // A drop taken while messages are processed, inside the transform and around the rename.
  bench.window.onProcessPendingMessages = [&] { bench.window.entries.push_back(u"C:\\dropped.txt"); };
  bench.Run(kEncrypt);
  EXPECT_GT(bench.window.entries.size(), 1u);
  EXPECT_EQ(bench.window.batchMaximum, 1u);
  EXPECT_EQ(bench.platform.Bytes(u"C:\\dropped.txt"), Sample(40, 9));
  EXPECT_EQ(test::CountOf(bench.window.log, Kind::kFilePosition), 1u);
  EXPECT_EQ(bench.window.log.back(), ActionEvent::Close());
}

// Each entry fails in another way: one is missing, one holds 5 bytes, one has its encrypted name
// taken, and one has a write fault at block 1. That fault is reported as 32, the end of bytes 16
// to 31, followed by the file being left as it was. None of them moves the batch bar or renames
// anything.
TEST(BatchActions, EveryEntryFailingStillClosesTheWindowOnce) {
  Bench bench;
  bench.files.Add(u"C:\\short.txt", Sample(5));
  bench.files.Add(u"C:\\taken.txt", Sample(40));
  bench.files.Add(u"C:\\taken.txt.fxen", Sample(40));
  bench.files.Add(u"C:\\bad.txt", Sample(40)).badWriteBlocks = {1};
  bench.window.entries = {u"C:\\missing.txt", u"C:\\short.txt", u"C:\\taken.txt", u"C:\\bad.txt"};
  bench.Run(kEncrypt);
  EXPECT_EQ(bench.window.Messages(), (std::vector<std::u16string>{
                                         messages::kOpenFailed + std::u16string(u"C:\\missing.txt"),
                                         messages::kTooShortToEncrypt + std::u16string(u"C:\\short.txt"),
                                         messages::kEncryptedRenameFailed,
                                         messages::kEncryptWriteFailed + std::u16string(u"32"),
                                         messages::kLeftAsItWas + std::u16string(u"C:\\bad.txt"),
                                     }));
  EXPECT_EQ(test::CountOf(bench.window.log, Kind::kBatchPosition), 0u);
  EXPECT_EQ(test::CountOf(bench.window.log, Kind::kMove), 0u);
  EXPECT_EQ(test::CountOf(bench.window.log, Kind::kClose), 1u);
  EXPECT_EQ(bench.window.log.back(), ActionEvent::Close());
}

// Blocks [first, end) of `bytes` transformed under kPassword.
Bytes TransformBlocks(Bytes bytes, TransformDirection direction, std::size_t first, std::size_t end) {
  // Block k covers bytes 16k to 16k+15, so blocks [1, 2) of a 115-byte file are bytes 16 to 31.
  PrepareKey(kPassword);
  ExpandKey();
  for (std::size_t block = first; block < end; ++block) {
    direction == TransformDirection::kEncrypt ? EncryptBlock(bytes.data() + 16 * block)
                                              : DecryptBlock(bytes.data() + 16 * block);
  }
  return bytes;
}

const char16_t* DirectionWord(TransformDirection direction, bool whole) {
  // Returns the word for a whole file transformed, or for a range that starts at an offset.
  if (direction == TransformDirection::kEncrypt) return whole ? messages::kEncryptedWhole : messages::kEncryptedFrom;
  return whole ? messages::kDecryptedWhole : messages::kDecryptedFrom;
}

// A file that cannot be read, written or closed keeps its name and its bytes, and the
// user gets the failure and what became of the file; the batch bar does not move.
TEST(BatchActions, AFileThatFailsKeepsItsNameAndItsBytes) {
  enum class Fault { kReadFirstBlock, kWriteLastBlock, kClose, kCloseAndUndoFails };
  struct FaultCase {
    const ActionUnderTest& action;
    Fault fault;
    std::vector<std::u16string> messages;
  };
  const std::u16string plainName = u"C:\\a.txt";
  const std::u16string encryptedName = u"C:\\a.txt.fxen";
  const FaultCase cases[] = {
      {kEncrypt, Fault::kReadFirstBlock,
       {messages::kEncryptReadFailed + std::u16string(u"16"), messages::kLeftAsItWas + plainName}},
      {kDecrypt, Fault::kWriteLastBlock,
       {messages::kDecryptWriteFailed + std::u16string(u"112"), messages::kLeftAsItWas + encryptedName}},
      {kOpen, Fault::kClose, {messages::kCloseFailed + std::u16string(u"112"), messages::kLeftAsItWas + encryptedName}},
      {kEncrypt, Fault::kCloseAndUndoFails,
       {messages::kCloseFailed + std::u16string(u"112"),
        messages::kNotRestored + plainName + messages::kEncryptedFrom + u"16" + messages::kRangeTo + u"32" +
            messages::kRestAsItWas + messages::kKeepFileAndPassword}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(std::string(c.action.name) + " " + std::to_string(static_cast<int>(c.fault)));
    Bench bench;
    const std::u16string entry = &c.action == &kEncrypt ? plainName : encryptedName;
    // The file is 115 bytes: seven whole blocks, 0 to 6, and a 3-byte tail. The offsets in the
    // messages are the ends of blocks: 16 for block 0, and 112 for block 6 or for all seven.
    const Bytes original = Sample(16 * 7 + 3, 5);
    test::FakeFile& file = bench.files.Add(entry, original);
    switch (c.fault) {
      case Fault::kReadFirstBlock:
        file.badReadBlocks = {0};
        break;
      case Fault::kWriteLastBlock:
        file.badWriteBlocks = {6};
        break;
      case Fault::kClose:
        file.failClose = true;
        break;
      case Fault::kCloseAndUndoFails:
        file.failClose = true;
        // Closing fails, and the undo that follows meets a write fault at block 1. Bytes 16 to 31
        // therefore stay transformed while the rest is restored, as the expected bytes and message
        // say.
        file.laterBadWriteBlocks = {1};
        break;
    }
    bench.window.entries = {entry};

    bench.Run(c.action);

    const TransformDirection direction = &c.action == &kEncrypt ? TransformDirection::kEncrypt
                                                                : TransformDirection::kDecrypt;
    const bool undoFails = c.fault == Fault::kCloseAndUndoFails;
    EXPECT_EQ(bench.platform.Bytes(entry), undoFails ? TransformBlocks(original, direction, 1, 2) : original);
    EXPECT_EQ(bench.window.Messages(), c.messages);
    EXPECT_TRUE(bench.platform.HasFile(entry));
    EXPECT_EQ(test::CountOf(bench.window.log, Kind::kMove), 0u);
    EXPECT_EQ(test::CountOf(bench.window.log, Kind::kBatchPosition), 0u);
    EXPECT_EQ(test::CountOf(bench.window.log, Kind::kShellOpen), 0u);
  }
}

// The rename fails after the transform: the file is transformed back under the keys it
// was just transformed with, whatever the password field holds by then, and the user
// learns what became of it.
TEST(BatchActions, LateRenameFailureUndoesTheTransformAndSaysWhatBecameOfTheFile) {
  enum class Undo { kRestores, kCannotReopen, kMeetsAnUnreadableBlock };
  struct LateCase {
    const ActionUnderTest& action;
    std::u16string entry;
    std::u16string target;
    bool takenMeanwhile;  // else the file system refuses the name
    std::u16string message;
    Undo undo;
  };
  const LateCase cases[] = {
      {kEncrypt, u"C:\\a.txt", u"C:\\a.txt.fxen", true, messages::kEncryptedRenameFailed, Undo::kRestores},
      {kEncrypt, u"C:\\a.txt", u"C:\\a.txt.fxen", false, messages::kEncryptedRenameFailed, Undo::kCannotReopen},
      {kDecrypt, u"C:\\a.txt.fxen", u"C:\\a.txt", true, messages::kDecryptedRenameFailed, Undo::kRestores},
      {kDecrypt, u"C:\\a.txt.fxen", u"C:\\a.txt", true, messages::kDecryptedRenameFailed,
       Undo::kMeetsAnUnreadableBlock},
      {kOpen, u"C:\\a.txt.fxen", u"C:\\a.txt", false, messages::kDecryptedRenameFailed, Undo::kRestores},
      {kOpen, u"C:\\a.txt.fxen", u"C:\\a.txt", false, messages::kDecryptedRenameFailed, Undo::kCannotReopen},
  };
  for (const LateCase& c : cases) {
    SCOPED_TRACE(std::string(c.action.name) + (c.takenMeanwhile ? ", taken meanwhile " : ", refused ") +
                 std::to_string(static_cast<int>(c.undo)));
    Bench bench;
    // The file holds 70 whole blocks and a 9-byte tail.
    const Bytes original = Sample(16 * 70 + 9, 3);
    test::FakeFile& file = bench.files.Add(c.entry, original);
    if (c.takenMeanwhile) {
      // The target name appears at the first open only. It is free when checked before the
      // transform and taken by the time of the rename, and its 100 bytes must survive.
      bench.files.onOpen = [&, done = false]() mutable {
        if (!std::exchange(done, true)) bench.files.Add(c.target, Sample(100, 77));
      };
    } else {
      bench.platform.refusedTargets.insert(c.target);
    }
    // The password changes at every round of message processing. The undo must still use the keys
    // of the forward transform, so the password is read only once.
    bench.window.onProcessPendingMessages = [&] {
      bench.window.password = u"другой";
      // The file goes bad once the rename has failed.
      if (test::CountOf(bench.window.log, Kind::kMove) == 0) return;
      // If the entry cannot be reopened, the undo never starts: all 70 blocks stay transformed and
      // no file position 0 follows. An unreadable block 5 leaves bytes 80 to 95 transformed and
      // restores the rest.
      if (c.undo == Undo::kCannotReopen) file.failOpen = true;
      if (c.undo == Undo::kMeetsAnUnreadableBlock) file.badReadBlocks = {5};
    };
    bench.window.entries = {c.entry};

    bench.Run(c.action);

    const TransformDirection direction = &c.action == &kEncrypt ? TransformDirection::kEncrypt
                                                                : TransformDirection::kDecrypt;
    std::u16string outcome = messages::kLeftAsItWas + c.entry;
    Bytes expected = original;
    if (c.undo == Undo::kCannotReopen) {
      outcome = messages::kNotRestored + c.entry + DirectionWord(direction, true) + messages::kKeepFileAndPassword;
      expected = TransformBlocks(original, direction, 0, 70);
    } else if (c.undo == Undo::kMeetsAnUnreadableBlock) {
      outcome = messages::kNotRestored + c.entry + DirectionWord(direction, false) + u"80" + messages::kRangeTo +
                u"96" + messages::kRestAsItWas + messages::kKeepFileAndPassword;
      expected = TransformBlocks(original, direction, 5, 6);
    }
    EXPECT_EQ(bench.platform.Bytes(c.entry), expected);
    if (c.takenMeanwhile) {
      EXPECT_EQ(bench.platform.Bytes(c.target), Sample(100, 77));
    } else {
      EXPECT_FALSE(bench.platform.HasFile(c.target));
    }
    EXPECT_EQ(test::CountOf(bench.window.log, Kind::kPasswordRead), 1u);
    // The rename message between its two rounds of message processing, then the undo
    // with the per-file bar from 0 again, then what became of the file.
    const ActionLog& log = bench.window.log;
    const auto move = std::find(log.begin(), log.end(), ActionEvent::Move(c.entry, c.target, false));
    ASSERT_NE(move, log.end());
    // The failed move, flagged false, must be followed by the two processing rounds around its
    // message and at least one more event.
    ASSERT_GE(log.end() - move, 5);
    EXPECT_EQ(ActionLog(move + 1, move + 4),
              (ActionLog{ActionEvent::Processed(), ActionEvent::Message(c.message), ActionEvent::Processed()}));
    // After the rename message, only the per-file bar, messages, the batch bar, the shell open and
    // the close are compared.
    const ActionLog after = test::Only(ActionLog(move + 4, log.end()),
                                       {Kind::kFilePosition, Kind::kMessage, Kind::kBatchPosition, Kind::kShellOpen,
                                        Kind::kClose});
    ActionLog expectedAfter = {ActionEvent::Message(outcome), ActionEvent::Close()};
    if (c.undo != Undo::kCannotReopen) expectedAfter.insert(expectedAfter.begin(), ActionEvent::FilePosition(0));
    EXPECT_EQ(after, expectedAfter);
  }
}

// a has a free plain name. b's plain name holds 40 bytes like b itself, so its rename is refused.
// c is missing. d's plain name holds 41 bytes, so d goes to DECRYPT_d.txt. e is 4 bytes and too
// short. Only a and d are renamed, counted and opened.
TEST(BatchActions, OpenOpensInListOrderRightAfterEachRenameAndNothingForFailures) {
  Bench bench;
  bench.files.Add(u"C:\\a.txt.fxen", Enciphered(Sample(40)));
  bench.files.Add(u"C:\\b.txt.fxen", Enciphered(Sample(40)));
  bench.files.Add(u"C:\\b.txt", Sample(40, 5));
  bench.files.Add(u"C:\\d.txt.fxen", Enciphered(Sample(40)));
  bench.files.Add(u"C:\\d.txt", Sample(41, 5));
  bench.files.Add(u"C:\\e.txt.fxen", Sample(4));
  bench.window.entries = {u"C:\\a.txt.fxen", u"C:\\b.txt.fxen", u"C:\\c.txt.fxen", u"C:\\d.txt.fxen",
                          u"C:\\e.txt.fxen"};
  bench.Run(kOpen);

  EXPECT_EQ(bench.Log({Kind::kMove, Kind::kBatchPosition, Kind::kShellOpen, Kind::kClose}),
            (ActionLog{ActionEvent::Move(u"C:\\a.txt.fxen", u"C:\\a.txt", true), ActionEvent::BatchPosition(1),
                       ActionEvent::ShellOpen(u"C:\\a.txt"),
                       ActionEvent::Move(u"C:\\d.txt.fxen", u"C:\\DECRYPT_d.txt", true),
                       ActionEvent::BatchPosition(2), ActionEvent::ShellOpen(u"C:\\DECRYPT_d.txt"),
                       ActionEvent::Close()}));
  const ActionLog& log = bench.window.log;
  // Each shell open comes right after its own rename: move, processing round, batch bar step,
  // processing round.
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind != Kind::kShellOpen) continue;
    ASSERT_GE(i, 4u);
    EXPECT_EQ(log[i - 4].kind, Kind::kMove);
    EXPECT_EQ(log[i - 3], ActionEvent::Processed());
    EXPECT_EQ(log[i - 2].kind, Kind::kBatchPosition);
    EXPECT_EQ(log[i - 1], ActionEvent::Processed());
  }
  EXPECT_EQ(bench.window.Messages(), (std::vector<std::u16string>{
                                         messages::kDecryptedRenameFailed,
                                         messages::kOpenFailed + std::u16string(u"C:\\c.txt.fxen"),
                                         messages::kTooShortToDecrypt + std::u16string(u"C:\\e.txt.fxen"),
                                     }));
  // The files that held the plain names keep their bytes.
  EXPECT_EQ(bench.platform.Bytes(u"C:\\b.txt"), Sample(40, 5));
  EXPECT_EQ(bench.platform.Bytes(u"C:\\d.txt"), Sample(41, 5));
}

TEST(BatchActions, EncryptThenDecryptRestoresNamesAndContent) {
  Bench bench;
  const std::vector<std::u16string> names = {u"C:\\Документы\\отчёт.docx", u"C:\\b.bin", u"C:\\c.txt.fxen"};
  // The sizes are 17, 50 and 83, so each file has a tail. c.txt.fxen gets a second suffix and
  // loses only that one on decryption.
  for (std::size_t i = 0; i < names.size(); ++i) bench.files.Add(names[i], Sample(16 * i + 17 * (i + 1), 40));
  bench.window.entries = names;
  bench.Run(kEncrypt);
  std::vector<std::u16string> encrypted;
  for (const auto& name : names) encrypted.push_back(name + u".fxen");
  bench.window.entries = encrypted;
  // The window is reused, so the batch bar is set back to 0 for the second run.
  bench.window.batchPosition = 0;
  // The sample bytes named .docx lack the ZIP signature: the check asks, the user goes on.
  bench.window.answerYes = true;
  bench.Run(kDecrypt);
  EXPECT_EQ(test::CountOf(bench.window.log, Kind::kQuestion), 1u);
  EXPECT_TRUE(bench.window.Messages().empty());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(bench.platform.Bytes(names[i]), Sample(16 * i + 17 * (i + 1), 40));
    EXPECT_FALSE(bench.platform.HasFile(encrypted[i]));
  }
}

}  // namespace
}  // namespace ferrox
