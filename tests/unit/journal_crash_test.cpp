// The work stopped at every step that changes the disk (every write, flush, journal
// creation and deletion, list change and the rename), under two models of the stop:
// the process killed (what was written stays) and the power cut (what was written since
// the last flush stays or not, sector by sector). The same action with the same
// password then ends the work, and the file is what the uninterrupted work gives.
#include <gtest/gtest.h>

#include <random>

#include "tests/unit/journal_rig.h"

namespace ferrox::test {
namespace {

enum class Stop { kKill, kPowerCut };

struct CrashCase {
  const char* name;
  std::size_t size;
  TransformDirection direction;
  bool readOnlyFolder;  // the journal lies in the per-user folder
};

const CrashCase kCrashCases[] = {
    {"three zones, a part unit and a tail, encrypt", 3 * kZoneBytes + 5000 + 7, TransformDirection::kEncrypt, false},
    {"three zones, a part unit and a tail, decrypt", 3 * kZoneBytes + 5000 + 7, TransformDirection::kDecrypt, false},
    {"journal in the per-user folder", 2 * kZoneBytes + 4096, TransformDirection::kEncrypt, true},
    {"one block", 16, TransformDirection::kEncrypt, false},
    {"one block and a byte", 17, TransformDirection::kDecrypt, false},
    {"exactly a zone", kZoneBytes, TransformDirection::kDecrypt, false},
    {"a zone and a block", kZoneBytes + 16, TransformDirection::kEncrypt, false},
};

std::unique_ptr<JournalRig> MakeRig(const CrashCase& c) {
  auto rig = std::make_unique<JournalRig>(Pattern(c.size, static_cast<std::uint32_t>(c.size)));
  if (c.readOnlyFolder) rig->journals.readOnlyFolders.insert(u"папка");
  return rig;
}

// Stops the work at `step`, then brings the disk into the state the stop leaves.
void StopAt(JournalRig& rig, const CrashCase& c, std::size_t step, Stop stop, std::uint64_t seed) {
  rig.files.stopAtStep = step;
  rig.files.tearWriteAtStop = stop == Stop::kPowerCut;
  rig.Act(c.direction);
  ASSERT_TRUE(rig.files.Stopped()) << "the work ended before its stop";
  if (stop == Stop::kPowerCut) {
    std::mt19937_64 random(seed);
    rig.files.CutPower(random);
  } else {
    rig.files.Restart();
  }
  rig.host.events.clear();
}

std::size_t StepsOfWholeWork(const CrashCase& c) {
  const std::unique_ptr<JournalRig> rig = MakeRig(c);
  EXPECT_TRUE(rig->Act(c.direction));
  return rig->files.StepsTaken();
}

TEST(JournalCrashTest, EveryStopIsFinishedByTheSameAction) {
  for (const CrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> expected = Expected(MakeRig(c)->Data(), kPassword, c.direction);
    const std::size_t steps = StepsOfWholeWork(c);
    for (const Stop stop : {Stop::kKill, Stop::kPowerCut}) {
      for (std::size_t step = 0; step < steps; ++step) {
        SCOPED_TRACE(testing::Message() << (stop == Stop::kKill ? "killed" : "power cut") << " at step " << step);
        const std::unique_ptr<JournalRig> rig = MakeRig(c);
        StopAt(*rig, c, step, stop, step * 7919 + c.size);
        ASSERT_TRUE(rig->Act(c.direction));
        EXPECT_TRUE(rig->host.Messages().empty()) << Utf8ForOutput(rig->host.Messages().front());
        ExpectFinished(*rig, expected);
      }
    }
  }
}

TEST(JournalCrashTest, TheFinishingWorkStoppedAgainAtEveryStepIsFinishedTheNextTime) {
  // The first stops: inside the first zone's write, just after the second record, inside
  // the last zone's write.
  const CrashCase& c = kCrashCases[0];
  const std::vector<std::uint8_t> expected = Expected(MakeRig(c)->Data(), kPassword, c.direction);
  for (const Stop stop : {Stop::kKill, Stop::kPowerCut}) {
    for (const std::size_t first : {std::size_t{7}, std::size_t{13}, std::size_t{25}}) {
      std::size_t resumeSteps;
      {
        const std::unique_ptr<JournalRig> rig = MakeRig(c);
        StopAt(*rig, c, first, stop, first);
        const std::size_t before = rig->files.StepsTaken();
        ASSERT_TRUE(rig->Act(c.direction));
        resumeSteps = rig->files.StepsTaken() - before;
      }
      for (std::size_t second = 0; second < resumeSteps; ++second) {
        SCOPED_TRACE(testing::Message() << "first stop " << first << ", second " << second);
        const std::unique_ptr<JournalRig> rig = MakeRig(c);
        StopAt(*rig, c, first, stop, first);
        StopAt(*rig, c, rig->files.StepsTaken() + second, stop, second);
        ASSERT_TRUE(rig->Act(c.direction));
        EXPECT_TRUE(rig->host.Messages().empty());
        ExpectFinished(*rig, expected);
      }
    }
  }
}

}  // namespace
}  // namespace ferrox::test
