// The actions with a journal store: work cut short is finished by the same button, a
// journal left after the rename is removed without a word, the other button is refused
// (Decrypt and Open on a name without the suffix included),
// and a refused rename puts the file back under its journal.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "actions/action_messages.h"
#include "actions/batch_actions.h"
#include "engine/journal_messages.h"
#include "engine/messages.h"
#include "tests/support/fake_action_platform.h"
#include "tests/support/fake_action_window.h"
#include "tests/support/fake_journal_store.h"
#include "tests/unit/file_transform_fixture.h"

namespace ferrox::test {
namespace {

const std::u16string kPlain = u"C:\\a.txt";
const std::u16string kEncrypted = u"C:\\a.txt.fxen";
// The journal is made (step 0), gets its header (1) and the record's two copies, each
// with its flush (2 to 5), the list its entry (6); then the data write and flush (7, 8),
// the list entry goes (9) and the journal (10).
constexpr std::size_t kAtDataFlush = 8;
constexpr std::size_t kAtForget = 9;

struct Machine {
  FakeFileAccess files;
  FakeJournalStore journals{files};
  FakeActionWindow window{{}, kPassword};
  FakeActionPlatform platform{files, window.log};
  ActionContext context{window, platform, files, &journals};

  // Runs the action on one entry, from a fresh window.
  void Run(void (*click)(ActionContext&), const std::u16string& entry) {
    window.log.clear();
    window.batchPosition = 0;
    window.entries = {entry};
    click(context);
  }
  // Cuts the power at `step` of the next run.
  void CutPowerAt(std::size_t step, void (*click)(ActionContext&), const std::u16string& entry) {
    files.stopAtStep = step;
    files.tearWriteAtStop = true;
    Run(click, entry);
    ASSERT_TRUE(files.Stopped());
    std::mt19937_64 random(step);
    files.CutPower(random);
  }
  bool NoJournalLeft() const { return journals.JournalPathOf(kPlain).empty() && journals.pending.empty(); }
};

TEST(BatchActionsJournal, WorkCutShortIsFinishedByTheSameButton) {
  for (const std::size_t step : {kAtDataFlush, kAtForget}) {
    SCOPED_TRACE(step);
    Machine machine;
    const std::vector<std::uint8_t> plain = Pattern(300000 + 5);
    machine.files.Add(kPlain, plain);
    machine.CutPowerAt(step, ButtonCryptClick, kPlain);
    machine.Run(ButtonCryptClick, kPlain);
    EXPECT_TRUE(machine.window.Messages().empty());
    EXPECT_EQ(machine.window.batchPosition, 1u);
    EXPECT_TRUE(machine.platform.Bytes(kEncrypted) == Expected(plain, kPassword, TransformDirection::kEncrypt));
    EXPECT_FALSE(machine.platform.HasFile(kPlain));
    EXPECT_TRUE(machine.NoJournalLeft());
  }
}

TEST(BatchActionsJournal, TheOtherButtonIsRefusedAndLeavesTheFileAlone) {
  Machine machine;
  machine.files.Add(kEncrypted, Pattern(5000));
  machine.CutPowerAt(kAtDataFlush, ButtonCryptClick, kEncrypted);
  const std::vector<std::uint8_t> before = machine.platform.Bytes(kEncrypted);
  machine.Run(ButtonDecryptClick, kEncrypted);
  EXPECT_EQ(machine.window.Messages(), std::vector<std::u16string>{messages::kJournalOtherDirectionEncrypt + kEncrypted});
  EXPECT_TRUE(machine.platform.Bytes(kEncrypted) == before);
  EXPECT_EQ(machine.window.batchPosition, 0u);
}

// The power cut at the first step of an encryption of `plain` after its work went on the
// list; nothing when the work never does.
std::unique_ptr<Machine> CutOffOnceListed(const std::vector<std::uint8_t>& plain) {
  for (std::size_t step = 0; step < 64; ++step) {
    auto machine = std::make_unique<Machine>();
    machine->files.Add(kPlain, plain);
    machine->CutPowerAt(step, ButtonCryptClick, kPlain);
    if (!machine->journals.pending.empty()) return machine;
  }
  return nullptr;
}

TEST(BatchActionsJournal, DecryptAndOpenSayHowToFinishACutShortEncryption) {
  enum class Work { kJournalAndList, kListOnly, kNone };
  for (void (*click)(ActionContext&) : {ButtonDecryptClick, ButtonOpenClick}) {
    for (const Work work : {Work::kJournalAndList, Work::kListOnly, Work::kNone}) {
      SCOPED_TRACE(static_cast<int>(work));
      const std::vector<std::uint8_t> plain = Pattern(30000 + 7);
      std::unique_ptr<Machine> cut = work == Work::kNone ? std::make_unique<Machine>() : CutOffOnceListed(plain);
      ASSERT_NE(cut, nullptr);
      Machine& machine = *cut;
      if (work == Work::kNone) machine.files.Add(kPlain, plain);
      if (work == Work::kListOnly) {
        ASSERT_TRUE(machine.journals.Remove(kPlain));
      }
      const std::vector<std::uint8_t> before = machine.platform.Bytes(kPlain);
      machine.Run(click, kPlain);
      // A name without the suffix and without such work is passed over as before.
      const std::vector<std::u16string> expected =
          work == Work::kNone ? std::vector<std::u16string>{}
                              : std::vector<std::u16string>{messages::kJournalOtherDirectionEncrypt + kPlain};
      EXPECT_EQ(machine.window.Messages(), expected);
      EXPECT_TRUE(machine.platform.Bytes(kPlain) == before);
      EXPECT_FALSE(machine.platform.HasFile(kEncrypted));
      EXPECT_EQ(machine.window.batchPosition, 0u);
      if (work != Work::kJournalAndList) continue;
      // Left alone: the same button as before still finishes the work.
      machine.Run(ButtonCryptClick, kPlain);
      EXPECT_TRUE(machine.platform.Bytes(kEncrypted) == Expected(plain, kPassword, TransformDirection::kEncrypt));
      EXPECT_TRUE(machine.NoJournalLeft());
    }
  }
}

TEST(BatchActionsJournal, ARefusedRenamePutsTheFileBackAndEndsTheJournal) {
  Machine machine;
  const std::vector<std::uint8_t> plain = Pattern(70000 + 3);
  machine.files.Add(kPlain, plain);
  machine.platform.refusedTargets.insert(kEncrypted);
  machine.Run(ButtonCryptClick, kPlain);
  EXPECT_EQ(machine.window.Messages(),
            (std::vector<std::u16string>{messages::kEncryptedRenameFailed, messages::kLeftAsItWas + kPlain}));
  EXPECT_TRUE(machine.platform.Bytes(kPlain) == plain);
  EXPECT_TRUE(machine.NoJournalLeft());
}

TEST(BatchActionsJournal, AnUninterruptedRunLeavesNoJournal) {
  Machine machine;
  const std::vector<std::uint8_t> cipher = Pattern(40000 + 11);
  machine.files.Add(kEncrypted, cipher);
  machine.Run(ButtonDecryptClick, kEncrypted);
  EXPECT_TRUE(machine.window.Messages().empty());
  EXPECT_TRUE(machine.platform.Bytes(kPlain) == Expected(cipher, kPassword, TransformDirection::kDecrypt));
  EXPECT_TRUE(machine.journals.JournalPathOf(kEncrypted).empty());
  EXPECT_TRUE(machine.journals.pending.empty());
}

}  // namespace
}  // namespace ferrox::test
