// Later instances give their path to the running window, and only to an idle one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace ferrox::e2e {
namespace {

// Ends an instance by closing its window, as the user does; the exit code is 0.
void CloseAndExpectExit(FerroxProcess& ferrox, HWND window) {
  CloseMainWindow(window);
  EXPECT_EQ(ferrox.WaitForExit(), 0u);
}

TEST(HandOff, LaterInstancesJoinTheFirstWindowsListAndLeaveItsButtons) {
  // The first instance runs in one folder and the later ones start in another: a
  // relative path names a file in the folder of the instance that was given it.
  TempFolder folder;
  const std::wstring firstFolder = folder / L"first";
  const std::wstring laterFolder = folder / L"later";
  ASSERT_TRUE(::CreateDirectoryW(firstFolder.c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(laterFolder.c_str(), nullptr));
  FerroxProcess first(L"/c C:\\first.txt", FerroxExe(), firstFolder);
  HWND window = first.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  const ButtonStates buttons = Buttons(window);

  struct Later {
    std::wstring arguments;
    std::wstring listed;
  };
  const Later laterInstances[] = {
      {L"/c \"C:\\My Files\\second.txt\"", L"C:\\My Files\\second.txt"},
      {L"/d C:\\third.txt.fxen", L"C:\\third.txt.fxen"},
      {L"C:\\fourth.fxen", L"C:\\fourth.fxen"},
      {L"/c notes.txt", laterFolder + L"\\notes.txt"},
      {L"/d \"sub dir\\a.txt.fxen\"", laterFolder + L"\\sub dir\\a.txt.fxen"},
      {L"..\\first\\b.txt", firstFolder + L"\\b.txt"},
  };
  std::vector<std::wstring> listed = {L"C:\\first.txt"};
  for (const Later& later : laterInstances) {
    FerroxProcess instance(later.arguments, FerroxExe(), laterFolder);
    const FerroxProcess::Ending ending = instance.WatchUntilExit();
    EXPECT_EQ(ending.exitCode, 0u) << testing::PrintToString(later.arguments);
    EXPECT_FALSE(ending.windowShown);
    listed.push_back(later.listed);
  }
  EXPECT_EQ(ListEntries(window), listed);
  EXPECT_EQ(Buttons(window), buttons);
  CloseAndExpectExit(first, window);
}

TEST(HandOff, InstancesThatWouldListNothingRunTheirOwnMode) {
  FerroxProcess first(L"/c C:\\first.txt");
  HWND window = first.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  // "/d" without an encrypted path stops by itself, handing nothing over.
  FerroxProcess stopping(L"/d C:\\plain.txt");
  const FerroxProcess::Ending ending = stopping.WatchUntilExit();
  EXPECT_EQ(ending.exitCode, 0u);
  EXPECT_FALSE(ending.windowShown);
  // "/c" alone has no path to hand over: it opens its own window with its empty entry.
  FerroxProcess empty(L"/c");
  HWND own = empty.WaitForMainWindow();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(ListEntries(own), std::vector<std::wstring>{L""});
  CloseAndExpectExit(empty, own);
  EXPECT_EQ(ListEntries(window), std::vector<std::wstring>{L"C:\\first.txt"});
  CloseAndExpectExit(first, window);
}

TEST(HandOff, ThreeStartedTogetherGiveOneWindowWithThreeEntries) {
  const std::vector<std::wstring> paths = {L"C:\\one.txt", L"C:\\two.txt", L"C:\\three.txt"};
  std::vector<FerroxProcess> instances;
  instances.reserve(paths.size());
  for (const std::wstring& path : paths) instances.emplace_back(L"/c " + path);

  FerroxProcess* owner = nullptr;
  HWND window = nullptr;
  const bool settled = WaitUntil(
      [&] {
        int running = 0;
        for (FerroxProcess& instance : instances) {
          if (!instance.Running()) continue;
          ++running;
          if (HWND found = VisibleMainWindowOf(instance.Id())) {
            owner = &instance;
            window = found;
          }
        }
        return running == 1 && window != nullptr && ListEntries(window).size() == paths.size();
      },
      kStartTimeoutMs);
  ASSERT_TRUE(settled) << "expected one window holding all three paths";
  for (FerroxProcess& instance : instances) {
    if (&instance != owner) {
      EXPECT_EQ(instance.WaitForExit(0), 0u);
    }
  }
  std::vector<std::wstring> entries = ListEntries(window);
  std::sort(entries.begin(), entries.end());
  std::vector<std::wstring> expected = paths;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries, expected);
  CloseAndExpectExit(*owner, window);
}

TEST(HandOff, AnInstanceStartedWhileTheFirstIsBusyOpensItsOwnWindow) {
  TempFolder folder;
  // The first instance's only file is missing: its Encrypt enters the busy layout and
  // then holds the open-failure message until it is closed.
  const std::wstring missing = folder / L"missing.txt";
  FerroxProcess first(L"/c \"" + missing + L"\"");
  HWND window = first.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(TypePasswordAndPressEnter(window, L"x"));
  HWND box = first.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"Ошибка открытия файла " + missing);

  FerroxProcess later(L"/c C:\\later.txt");
  HWND own = later.WaitForMainWindow();
  ASSERT_NE(own, nullptr) << "the refused instance must start with a window of its own";
  EXPECT_EQ(ListEntries(own), std::vector<std::wstring>{L"C:\\later.txt"});
  EXPECT_EQ(ListEntries(window), std::vector<std::wstring>{missing});

  CloseMessageBox(box);
  EXPECT_EQ(first.WaitForExit(), 0u);
  CloseAndExpectExit(later, own);
}

TEST(HandOff, TheReceiverNeverReadsPastTheRecord) {
  FerroxProcess first(L"/c C:\\first.txt");
  HWND window = first.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  const ButtonStates buttons = Buttons(window);

  // No NUL and an odd last byte: the whole code units only.
  const char noNul[] = {'a', 0, 'b', 0, 'c', 0, 'd'};
  EXPECT_EQ(SendRecord(window, noNul, sizeof noNul), TRUE);
  // Text up to the first NUL.
  const wchar_t early[] = L"x\0yz";
  EXPECT_EQ(SendRecord(window, early, sizeof early), TRUE);
  // The record a later instance sends, with the text and its NUL.
  const std::wstring path = L"C:\\Папка\\файл.txt";
  EXPECT_EQ(SendRecord(window, path.c_str(), static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))), TRUE);
  // Records that name no file are refused and leave the list alone: no data, a lone NUL,
  // a NUL first, a single byte.
  const wchar_t leadingNul[] = L"\0C:\\a.txt";
  EXPECT_EQ(SendRecord(window, nullptr, 0), FALSE);
  EXPECT_EQ(SendRecord(window, L"", sizeof(wchar_t)), FALSE);
  EXPECT_EQ(SendRecord(window, leadingNul, sizeof leadingNul), FALSE);
  EXPECT_EQ(SendRecord(window, "x", 1), FALSE);

  EXPECT_EQ(ListEntries(window), (std::vector<std::wstring>{L"C:\\first.txt", L"abc", L"x", path}));
  EXPECT_EQ(Buttons(window), buttons);
  CloseAndExpectExit(first, window);
}

}  // namespace
}  // namespace ferrox::e2e
