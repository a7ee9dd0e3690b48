// Every command-line mode through the real program: the window's list and buttons when
// it opens, or an end with exit code 0 and nothing shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "ui/win32/control_ids.h"

namespace ferrox::e2e {
namespace {

const std::wstring kCaption = L"Ferrox версия 3.0.1 от ferrox.example";

struct OpeningCase {
  std::wstring arguments;
  std::vector<std::wstring> entries;
  ButtonStates buttons;
};

TEST(CommandLineModes, TheWindowOpensWithTheListedPathAndTheButtonsSet) {
  const OpeningCase cases[] = {
      {L"/c \"C:\\My Files\\отчёт.txt\"", {L"C:\\My Files\\отчёт.txt"}, {true, false, false}},
      {L"/c C:\\a.txt.fxen", {L"C:\\a.txt.fxen"}, {true, false, false}},
      {L"/c", {L""}, {true, false, false}},
      {L"/d \"C:\\My Files\\a.txt.fxen\" C:\\ignored", {L"C:\\My Files\\a.txt.fxen"}, {false, true, true}},
      {L"C:\\a.txt.fxen /c", {L"C:\\a.txt.fxen"}, {false, true, true}},
      {L"\"C:\\dir\\\" C:\\ignored", {L"C:\\dir\\"}, {true, true, true}},
      {L"/U", {L"/U"}, {true, true, true}},
      {L"/D C:\\a.txt.fxen", {L"/D"}, {true, true, true}},
      {L"C:\\a.txt.FXEN", {L"C:\\a.txt.FXEN"}, {true, true, true}},
  };
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    FerroxProcess ferrox(c.arguments);
    HWND window = ferrox.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ListEntries(window), c.entries);
    EXPECT_EQ(Buttons(window), c.buttons);
    EXPECT_EQ(WindowText(window), kCaption);
    // The idle layout: list usable, password field and buttons shown, both bars hidden.
    EXPECT_TRUE(::IsWindowEnabled(Control(window, kIdListBoxFiles)));
    EXPECT_TRUE(::IsWindowVisible(Control(window, kIdEditPassword)));
    for (int id : {kIdButtonCrypt, kIdButtonDecrypt, kIdButtonOpen}) EXPECT_TRUE(::IsWindowVisible(Control(window, id)));
    EXPECT_FALSE(::IsWindowVisible(Control(window, kIdProgressBarFile)));
    EXPECT_FALSE(::IsWindowVisible(Control(window, kIdProgressBarAll)));
    CloseMainWindow(window);
    EXPECT_EQ(ferrox.WaitForExit(), 0u);
  }
}

TEST(CommandLineModes, DecryptWithoutAnEncryptedPathEndsAtOnceShowingNothing) {
  for (const std::wstring arguments : {L"/d", L"/d C:\\a.txt", L"/d C:\\a.txt.FXEN", L"/d \"C:\\a.fxen \""}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    FerroxProcess ferrox(arguments);
    const FerroxProcess::Ending ending = ferrox.WatchUntilExit();
    EXPECT_EQ(ending.exitCode, 0u);
    EXPECT_FALSE(ending.windowShown);
    EXPECT_FALSE(ending.messageBoxShown);
  }
}

}  // namespace
}  // namespace ferrox::e2e
