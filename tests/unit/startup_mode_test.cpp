#include "app/startup_mode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/command_line.h"

namespace ferrox {
namespace {

struct Buttons {
  bool crypt;
  bool decrypt;
  bool open;
};

struct ModeCase {
  std::u16string commandLine;
  StartupMode mode;
  std::optional<std::u16string> entry;
  Buttons buttons;  // looked at only when the window opens
};

constexpr Buttons kUnused{true, true, false};

TEST(PlanStartup, EveryRowAndEdgeOfTheModeTable) {
  const ModeCase cases[] = {
      {u"ferrox.exe", StartupMode::kInstall, std::nullopt, kUnused},
      {u"ferrox.exe \"\"", StartupMode::kInstall, std::nullopt, kUnused},
      {u"ferrox.exe /u", StartupMode::kRemove, std::nullopt, kUnused},
      {u"ferrox.exe /u C:\\a.txt extra", StartupMode::kRemove, std::nullopt, kUnused},
      {u"ferrox.exe /c C:\\a.txt", StartupMode::kOpenWindow, u"C:\\a.txt", {true, false, false}},
      {u"ferrox.exe /c \"C:\\My Files\\a.txt\" C:\\ignored", StartupMode::kOpenWindow, u"C:\\My Files\\a.txt",
       {true, false, false}},
      // "/c" makes no suffix test, and alone lists one empty entry.
      {u"ferrox.exe /c C:\\a.txt.fxen", StartupMode::kOpenWindow, u"C:\\a.txt.fxen", {true, false, false}},
      {u"ferrox.exe /c", StartupMode::kOpenWindow, u"", {true, false, false}},
      {u"ferrox.exe /d C:\\a.txt.fxen", StartupMode::kOpenWindow, u"C:\\a.txt.fxen", {false, true, true}},
      {u"ferrox.exe /d .fxen", StartupMode::kOpenWindow, u".fxen", {false, true, true}},
      {u"ferrox.exe /d C:\\a.txt.fxen C:\\ignored", StartupMode::kOpenWindow, u"C:\\a.txt.fxen",
       {false, true, true}},
      // "/d" stops without a word unless the last five code units are exactly ".fxen".
      {u"ferrox.exe /d", StartupMode::kStopSilently, std::nullopt, kUnused},
      {u"ferrox.exe /d C:\\a.txt", StartupMode::kStopSilently, std::nullopt, kUnused},
      {u"ferrox.exe /d C:\\a.txt.FXEN", StartupMode::kStopSilently, std::nullopt, kUnused},
      {u"ferrox.exe /d C:\\a.fxen.txt", StartupMode::kStopSilently, std::nullopt, kUnused},
      {u"ferrox.exe /d fxen", StartupMode::kStopSilently, std::nullopt, kUnused},
      // A bare path: Open is enabled, Encrypt only without the suffix; argument 2 ignored.
      {u"ferrox.exe C:\\a.txt.fxen", StartupMode::kOpenWindow, u"C:\\a.txt.fxen", {false, true, true}},
      {u"ferrox.exe C:\\a.txt.fxen /c", StartupMode::kOpenWindow, u"C:\\a.txt.fxen", {false, true, true}},
      {u"ferrox.exe C:\\a.txt /d", StartupMode::kOpenWindow, u"C:\\a.txt", {true, true, true}},
      {u"ferrox.exe C:\\a.txt.Fxen", StartupMode::kOpenWindow, u"C:\\a.txt.Fxen", {true, true, true}},
      {u"ferrox.exe a", StartupMode::kOpenWindow, u"a", {true, true, true}},
      // Switches count only as the whole argument, case-sensitively.
      {u"ferrox.exe /U", StartupMode::kOpenWindow, u"/U", {true, true, true}},
      {u"ferrox.exe /C C:\\a.txt", StartupMode::kOpenWindow, u"/C", {true, true, true}},
      {u"ferrox.exe /D C:\\a.fxen", StartupMode::kOpenWindow, u"/D", {true, true, true}},
      {u"ferrox.exe /cx C:\\a.txt", StartupMode::kOpenWindow, u"/cx", {true, true, true}},
      {u"ferrox.exe \"/c \" C:\\a.txt", StartupMode::kOpenWindow, u"/c ", {true, true, true}},
      {u"ferrox.exe /u/u", StartupMode::kOpenWindow, u"/u/u", {true, true, true}},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.commandLine));
    const StartupPlan plan = PlanStartup(TakeStartupArguments(SplitArguments(c.commandLine)));
    EXPECT_EQ(plan.mode, c.mode);
    EXPECT_EQ(plan.entry, c.entry);
    ControlStates expected = InitialControlStates();
    if (c.mode == StartupMode::kOpenWindow) {
      expected.cryptEnabled = c.buttons.crypt;
      expected.decryptEnabled = c.buttons.decrypt;
      expected.openEnabled = c.buttons.open;
    }
    // Nothing but the three buttons ever changes, and only when the window opens.
    EXPECT_EQ(plan.states, expected);
  }
}

// The listed path is the full path the caller's text names; the suffix test is made on
// it. The stand-in for the system resolves against C:\work and, as the system does,
// drops trailing dots and blanks and folds "..".
std::u16string FullPathInWork(const std::u16string& path) {
  if (path == u"notes.fxen.") return u"C:\\work\\notes.fxen";
  if (path == u"a.fxen\\..") return u"C:\\work";
  return path.starts_with(u"C:\\") ? path : u"C:\\work\\" + path;
}

TEST(PlanStartup, ListsTheFullPathOfARelativeOne) {
  const ModeCase cases[] = {
      {u"ferrox.exe /c notes.txt", StartupMode::kOpenWindow, u"C:\\work\\notes.txt", {true, false, false}},
      {u"ferrox.exe /c C:\\a.txt", StartupMode::kOpenWindow, u"C:\\a.txt", {true, false, false}},
      {u"ferrox.exe /c", StartupMode::kOpenWindow, u"", {true, false, false}},
      {u"ferrox.exe /d sub\\a.fxen", StartupMode::kOpenWindow, u"C:\\work\\sub\\a.fxen", {false, true, true}},
      {u"ferrox.exe /d notes.fxen.", StartupMode::kOpenWindow, u"C:\\work\\notes.fxen", {false, true, true}},
      {u"ferrox.exe /d a.fxen\\..", StartupMode::kStopSilently, std::nullopt, kUnused},
      {u"ferrox.exe notes.fxen.", StartupMode::kOpenWindow, u"C:\\work\\notes.fxen", {false, true, true}},
      {u"ferrox.exe /U", StartupMode::kOpenWindow, u"C:\\work\\/U", {true, true, true}},
      // Switches are never taken for paths.
      {u"ferrox.exe /u notes.txt", StartupMode::kRemove, std::nullopt, kUnused},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.commandLine));
    const StartupPlan plan = PlanStartup(TakeStartupArguments(SplitArguments(c.commandLine)), &FullPathInWork);
    EXPECT_EQ(plan.mode, c.mode);
    EXPECT_EQ(plan.entry, c.entry);
    if (c.mode == StartupMode::kOpenWindow) {
      EXPECT_EQ(plan.states.cryptEnabled, c.buttons.crypt);
      EXPECT_EQ(plan.states.decryptEnabled, c.buttons.decrypt);
      EXPECT_EQ(plan.states.openEnabled, c.buttons.open);
    }
  }
}

TEST(PlanStartup, ArgumentsThatGiveNoUsablePathOpenAnEmptyWindow) {
  const StartupPlan plan = PlanStartup(StartupArguments{1, u"", u""});
  EXPECT_EQ(plan.mode, StartupMode::kOpenWindow);
  EXPECT_EQ(plan.entry, std::nullopt);
  EXPECT_EQ(plan.states, InitialControlStates());
}

}  // namespace
}  // namespace ferrox
