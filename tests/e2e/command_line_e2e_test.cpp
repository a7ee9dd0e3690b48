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

// What the system makes of a path that starts with "/" in `folder`: Windows takes it
// from the root of the folder's drive, Wine from the root of its Unix drive (Z:).
std::wstring RootedPathIn(const std::wstring& folder, const std::wstring& path) {
  wchar_t previous[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ::SetCurrentDirectoryW(folder.c_str());
  wchar_t full[MAX_PATH] = {};
  const DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  ::SetCurrentDirectoryW(previous);
  EXPECT_GT(length, 2u);
  EXPECT_EQ(full[length - 2], L'\\');  // the root of a drive, not the folder
  return std::wstring(full, length);
}

TEST(CommandLineModes, TheWindowOpensWithTheListedPathAndTheButtonsSet) {
  // Started in this folder; a relative path is listed as the full path it names there.
  TempFolder folder;
  const OpeningCase cases[] = {
      {L"/c \"C:\\My Files\\отчёт.txt\"", {L"C:\\My Files\\отчёт.txt"}, {true, false, false}},
      {L"/c C:\\a.txt.fxen", {L"C:\\a.txt.fxen"}, {true, false, false}},
      {L"/c", {L""}, {true, false, false}},
      {L"/c notes.txt", {folder / L"notes.txt"}, {true, false, false}},
      {L"/d \"C:\\My Files\\a.txt.fxen\" C:\\ignored", {L"C:\\My Files\\a.txt.fxen"}, {false, true, true}},
      // The system drops trailing blanks of a name: this names C:\a.fxen.
      {L"/d \"C:\\a.fxen \"", {L"C:\\a.fxen"}, {false, true, true}},
      {L"C:\\a.txt.fxen /c", {L"C:\\a.txt.fxen"}, {false, true, true}},
      {L"sub\\..\\b.txt.fxen", {folder / L"b.txt.fxen"}, {false, true, true}},
      {L"\"C:\\dir\\\" C:\\ignored", {L"C:\\dir\\"}, {true, true, true}},
      // A switch in capitals is a path.
      {L"/U", {RootedPathIn(folder.Path(), L"/U")}, {true, true, true}},
      {L"/D C:\\a.txt.fxen", {RootedPathIn(folder.Path(), L"/D")}, {true, true, true}},
      {L"C:\\a.txt.FXEN", {L"C:\\a.txt.FXEN"}, {true, true, true}},
  };
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    FerroxProcess ferrox(c.arguments, FerroxExe(), folder.Path());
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
  for (const std::wstring arguments : {L"/d", L"/d C:\\a.txt", L"/d C:\\a.txt.FXEN", L"/d \"C:\\a.fxen\\..\""}) {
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
