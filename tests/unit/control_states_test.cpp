/*
 * Tests the functions that set the main window's control flags: the layout after creation, the
 * rules for command-line paths and switches, drops, Clear, and the ordered steps of busy mode.
 * Each rule runs from all eight combinations of the three buttons' enabled flags. The named
 * buttons must take their values, the others must keep theirs, and every other field must compare
 * equal with ==. Later drops, Clear and busy mode are also checked in sequence on one
 * ControlStates value.
 */
#include "ui/control_states.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrox {
namespace {

struct Buttons {
  bool crypt;
  bool decrypt;
  bool open;
};

// Takes the three enabled flags so the expected values for a row can be worked out from the state
// before it.
Buttons ButtonsOf(const ControlStates& s) { return {s.cryptEnabled, s.decryptEnabled, s.openEnabled}; }

void ExpectButtons(const ControlStates& s, Buttons expected, const std::string& label) {
  EXPECT_EQ(s.cryptEnabled, expected.crypt) << label;
  EXPECT_EQ(s.decryptEnabled, expected.decrypt) << label;
  EXPECT_EQ(s.openEnabled, expected.open) << label;
}

// Everything but the three buttons' enabled flags.
ControlStates WithoutButtonFlags(ControlStates s) {
  // Taken by value, so the caller's state is untouched, and the result compares only the other
  // fields.
  s.cryptEnabled = s.decryptEnabled = s.openEnabled = false;
  return s;
}

// The eight combinations of the three enabled flags, each as a starting point.
std::vector<ControlStates> EveryButtonCombination() {
  std::vector<ControlStates> all;
  // Bit 0 sets crypt, bit 1 decrypt and bit 2 open; bits 5 enables crypt and open and disables
  // decrypt. Every other field comes from the initial layout.
  for (int bits = 0; bits < 8; ++bits) {
    ControlStates s = InitialControlStates();
    s.cryptEnabled = (bits & 1) != 0;
    s.decryptEnabled = (bits & 2) != 0;
    s.openEnabled = (bits & 4) != 0;
    all.push_back(s);
  }
  return all;
}

TEST(ControlStates, WindowCreated) {
  const ControlStates s = InitialControlStates();
  ExpectButtons(s, {true, true, false}, "created");
  EXPECT_TRUE(s.listEnabled);
  EXPECT_TRUE(s.passwordVisible);
  EXPECT_TRUE(s.cryptVisible);
  EXPECT_TRUE(s.decryptVisible);
  EXPECT_TRUE(s.openVisible);
  EXPECT_FALSE(s.fileBarVisible);
  EXPECT_FALSE(s.batchBarVisible);
}

// Each command-line, drop and Clear rule, from every combination of the buttons: the
// named buttons take their value, the others keep theirs, and no other control moves.
TEST(ControlStates, CommandLineDropAndClearRows) {
  struct Row {
    const char* label;
    void (*apply)(ControlStates&);
    // -1 keeps the button as it was; 0 disables it; 1 enables it.
    int crypt;
    int decrypt;
    int open;
  };
  const Row rows[] = {
      {"bare path without suffix", [](ControlStates& s) { ApplyBarePath(s, u"C:\\a.txt"); }, -1, -1, 1},
      {"bare path with suffix", [](ControlStates& s) { ApplyBarePath(s, u"C:\\a.txt.fxen"); }, 0, -1, 1},
      {"bare path, suffix in capitals", [](ControlStates& s) { ApplyBarePath(s, u"C:\\a.txt.FXEN"); }, -1, -1, 1},
      {"bare path, marker inside only", [](ControlStates& s) { ApplyBarePath(s, u"C:\\x.fxen\\a.txt"); }, -1, -1, 1},
      {"bare path shorter than the suffix", [](ControlStates& s) { ApplyBarePath(s, u"fxen"); }, -1, -1, 1},
      {"/c with a path", [](ControlStates& s) { ApplyCryptSwitch(s); }, -1, 0, -1},
      {"/d with a suffixed path", [](ControlStates& s) { ApplyDecryptSwitch(s); }, 0, -1, 1},
      {"drop, marker at the end", [](ControlStates& s) { ApplyDroppedPath(s, u"C:\\a.txt.fxen"); }, 0, 1, 1},
      {"drop, marker in a folder name", [](ControlStates& s) { ApplyDroppedPath(s, u"C:\\x.fxen\\a.txt"); }, 0, 1, 1},
      {"drop, marker before another extension", [](ControlStates& s) { ApplyDroppedPath(s, u"C:\\a.fxen.txt"); }, 0, 1,
       1},
      {"drop, plain path", [](ControlStates& s) { ApplyDroppedPath(s, u"C:\\a.txt"); }, 1, 0, 0},
      {"drop, marker in capitals", [](ControlStates& s) { ApplyDroppedPath(s, u"C:\\a.txt.FXEN"); }, 1, 0, 0},
      {"drop, empty path", [](ControlStates& s) { ApplyDroppedPath(s, u""); }, 1, 0, 0},
      {"clear", [](ControlStates& s) { ApplyClear(s); }, 0, 0, 0},
  };
  for (const Row& row : rows) {
    for (const ControlStates& before : EveryButtonCombination()) {
      ControlStates after = before;
      row.apply(after);
      const Buttons b = ButtonsOf(before);
      // A row value below zero takes the button's state from before; otherwise only 1 enables. For
      // example, open 1 from bits 0 gives true.
      const Buttons expected{row.crypt < 0 ? b.crypt : row.crypt == 1, row.decrypt < 0 ? b.decrypt : row.decrypt == 1,
                             row.open < 0 ? b.open : row.open == 1};
      // The label ends in three digits for crypt, decrypt and open before the rule, such as "from
      // 101".
      const std::string label = std::string(row.label) + " from " + std::to_string(b.crypt) +
                                std::to_string(b.decrypt) + std::to_string(b.open);
      ExpectButtons(after, expected, label);
      // Fails if the rule moved any control other than the three buttons.
      EXPECT_EQ(WithoutButtonFlags(after), WithoutButtonFlags(before)) << label;
    }
  }
}

TEST(ControlStates, DropsFollowTheLastPathAlone) {
  ControlStates s = InitialControlStates();
  ApplyDroppedPath(s, u"C:\\plain.txt");
  ApplyDroppedPath(s, u"C:\\secret.txt.fxen");
  // Each drop sets the buttons from its own path alone, whatever earlier drops left.
  ExpectButtons(s, {false, true, true}, "plain then encrypted");
  ApplyDroppedPath(s, u"C:\\plain.txt");
  ExpectButtons(s, {true, false, false}, "encrypted then plain");
  // After Clear only a drop enables buttons again.
  ApplyClear(s);
  ApplyDroppedPath(s, u"C:\\b.fxen");
  ExpectButtons(s, {false, true, true}, "drop after clear");
}

TEST(ControlStates, BusyStepsRunInTheirOrderAndEachChangesOneControl) {
  const BusyStep expectedOrder[] = {
      BusyStep::kDisableList,    BusyStep::kDisableCrypt, BusyStep::kDisableOpen,  BusyStep::kHidePassword,
      BusyStep::kDisableDecrypt, BusyStep::kShowFileBar,  BusyStep::kShowBatchBar, BusyStep::kHideCrypt,
      BusyStep::kHideDecrypt,    BusyStep::kHideOpen,
  };
  // Sizes are compared first, so a longer or shorter step list fails instead of reading past
  // expectedOrder.
  ASSERT_EQ(std::size(expectedOrder), kBusyModeSteps.size());
  for (std::size_t i = 0; i < kBusyModeSteps.size(); ++i) EXPECT_EQ(kBusyModeSteps[i], expectedOrder[i]) << i;

  // Each step changes exactly one flag, and none changes a flag an earlier step set.
  ControlStates s = InitialControlStates();
  // The initial layout leaves Open disabled, so without this its disable step would change
  // nothing.
  s.openEnabled = true;  // so that disabling Open is a change as well
  for (BusyStep step : kBusyModeSteps) {
    const ControlStates before = s;
    ApplyBusyStep(s, step);
    const bool changes[] = {before.listEnabled != s.listEnabled,       before.passwordVisible != s.passwordVisible,
                            before.cryptEnabled != s.cryptEnabled,     before.decryptEnabled != s.decryptEnabled,
                            before.openEnabled != s.openEnabled,       before.cryptVisible != s.cryptVisible,
                            before.decryptVisible != s.decryptVisible, before.openVisible != s.openVisible,
                            before.fileBarVisible != s.fileBarVisible, before.batchBarVisible != s.batchBarVisible};
    int changed = 0;
    for (bool c : changes) changed += c ? 1 : 0;
    // The step's numeric value labels a failure.
    EXPECT_EQ(changed, 1) << static_cast<int>(step);
  }
}

TEST(ControlStates, BusyLayoutFromAnyButtonsAndAfterADrop) {
  // All ten flags are set below, so this is the complete busy layout.
  ControlStates expected{};
  expected.listEnabled = false;
  expected.passwordVisible = false;
  expected.cryptEnabled = expected.decryptEnabled = expected.openEnabled = false;
  expected.cryptVisible = expected.decryptVisible = expected.openVisible = false;
  expected.fileBarVisible = expected.batchBarVisible = true;
  for (ControlStates s : EveryButtonCombination()) {
    // Every starting combination must reach the same layout, so busy mode must set the enabled
    // flags whatever their earlier values.
    ApplyBusyMode(s);
    EXPECT_EQ(s, expected);
  }
  // A drop while busy changes the hidden buttons' enabled flags and nothing else.
  ControlStates busy = expected;
  // A plain-path drop enables crypt while its button stays hidden.
  ApplyDroppedPath(busy, u"C:\\a.txt");
  EXPECT_TRUE(busy.cryptEnabled);
  EXPECT_FALSE(busy.cryptVisible);
  EXPECT_EQ(WithoutButtonFlags(busy), WithoutButtonFlags(expected));
}

}  // namespace
}  // namespace ferrox
