// Unfinished work at start-up: how far the journals say it got, and the plan that lists
// the files, sets the buttons and tells the user.
#include "app/resume_plan.h"

#include <gtest/gtest.h>

#include "app/resume_texts.h"
#include "tests/unit/journal_rig.h"

namespace ferrox::test {
namespace {

// The work stopped at every step of a file of three zones and a tail: what start-up
// reads of its journal is never more than what is truly done, and moves only forward.
TEST(ResumePlan, ProgressNeverClaimsMoreThanIsDone) {
  const std::vector<std::uint8_t> plain = Pattern(3 * kZoneBytes + 4096 + 7, 3);
  const std::vector<std::uint8_t> encrypted = Expected(plain, kPassword, TransformDirection::kEncrypt);
  std::size_t steps = 0;
  {
    JournalRig whole(plain);
    ASSERT_TRUE(whole.Act(TransformDirection::kEncrypt));
    steps = whole.files.StepsTaken();
  }
  std::uint64_t previous = 0;
  std::size_t reported = 0;
  for (std::size_t step = 0; step < steps; ++step) {
    JournalRig rig(plain);
    rig.files.stopAtStep = step;
    rig.Act(TransformDirection::kEncrypt);
    rig.files.Restart();
    const std::vector<InterruptedWork> found = FindInterruptedWork(rig.journals, rig.files);
    if (found.empty()) continue;  // before the list's entry, or after it was taken off
    ++reported;
    ASSERT_EQ(found.size(), 1u) << "step " << step;
    const InterruptedWork& work = found[0];
    EXPECT_EQ(work.path, kDataPath);
    EXPECT_EQ(work.direction, TransformDirection::kEncrypt);
    if (!work.doneBytes) continue;  // the journal is not yet written whole
    EXPECT_EQ(work.totalBytes, plain.size()) << "step " << step;
    const std::vector<std::uint8_t>& data = rig.Data();
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(*work.doneBytes),
                           encrypted.begin()))
        << "step " << step << " claims " << *work.doneBytes << " bytes done";
    EXPECT_GE(*work.doneBytes, previous) << "step " << step;
    previous = *work.doneBytes;
  }
  EXPECT_GT(reported, 3u);
  EXPECT_GE(previous, 3 * kZoneBytes) << "the last zone's record was reported";
}

TEST(ResumePlan, PlanListsEachFileOnceEnablesItsButtonAndSaysWhatToDo) {
  const std::vector<InterruptedWork> work{
      {u"C:\\a.txt", TransformDirection::kEncrypt, 150, 300},
      {u"C:\\b.txt.fxen", TransformDirection::kDecrypt, 299, 300},
      {u"C:\\c.txt", TransformDirection::kEncrypt, std::nullopt, 0},
      {u"C:\\d.txt", TransformDirection::kEncrypt, 300, 300},
  };
  ControlStates afterDecryptSwitch = InitialControlStates();
  ApplyDecryptSwitch(afterDecryptSwitch);
  ASSERT_FALSE(afterDecryptSwitch.cryptEnabled);
  const ResumePlan plan = PlanResume({u"C:\\b.txt.fxen"}, work, afterDecryptSwitch);

  EXPECT_EQ(plan.newEntries, (std::vector<std::u16string>{u"C:\\a.txt", u"C:\\c.txt", u"C:\\d.txt"}));
  ControlStates expected = afterDecryptSwitch;
  expected.cryptEnabled = true;
  EXPECT_EQ(plan.states, expected);
  EXPECT_EQ(plan.message,
            u"Работа над файлами была прервана и не закончена:\n"
            u"\nC:\\a.txt\nшифрование, сделано 50%\n"
            u"\nC:\\b.txt.fxen\nрасшифровка, сделано 99%\n"
            u"\nC:\\c.txt\nшифрование, сколько сделано, неизвестно\n"
            u"\nC:\\d.txt\nшифрование, сделано 100%\n" +
                std::u16string(messages::kUnfinishedAdvice));

  // Nothing unfinished: nothing listed, nothing said, the buttons as they were.
  const ResumePlan none = PlanResume({}, {}, afterDecryptSwitch);
  EXPECT_TRUE(none.newEntries.empty());
  EXPECT_TRUE(none.message.empty());
  EXPECT_EQ(none.states, afterDecryptSwitch);

  // A decryption only: Decrypt is enabled, nothing is taken away.
  ControlStates cleared = InitialControlStates();
  ApplyClear(cleared);
  const ResumePlan decrypt = PlanResume({}, {work[1]}, cleared);
  ControlStates decryptOnly = cleared;
  decryptOnly.decryptEnabled = true;
  EXPECT_EQ(decrypt.states, decryptOnly);
}

}  // namespace
}  // namespace ferrox::test
