// ferrox.exe killed at random moments while it encrypts a large file, and started again
// each time: it names the unfinished file at start-up, refuses the other direction, holds
// back the end of the session while it works, and with the same password and Enter ends
// with the file every uninterrupted run gives.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/resume_texts.h"
#include "engine/block_kernels.h"
#include "engine/journal_messages.h"
#include "engine/key_state.h"
#include "platform/win32/journal_store_win32.h"
#include "tests/e2e/e2e_support.h"
#include "ui/win32/control_ids.h"

namespace ferrox::e2e {
namespace {

const std::wstring kPassword = L"пароль прерванной работы";
// Large enough that the work takes a while and spans several of the journal's zones.
constexpr std::size_t kFileSize = std::size_t{300} << 20 | 7;
constexpr DWORD kWorkTimeoutMs = 120000;
constexpr DWORD kAnswerTimeoutMs = 10000;
constexpr int kKills = 3;

std::wstring Wide(const char16_t* text) { return std::wstring(text, text + std::char_traits<char16_t>::length(text)); }

std::vector<std::uint8_t> Encrypted(std::vector<std::uint8_t> bytes, const std::wstring& password) {
  PrepareKey(std::u16string(password.begin(), password.end()));
  ExpandKey();
  EncryptBlocks(RoundKeys, bytes.data(), bytes.size() / 16);
  WipeEngineState();
  return bytes;
}

std::optional<LRESULT> Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kAnswerTimeoutMs, &result)) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(result);
}

// The per-user list names the file: its data writes may have begun. (Before that, a
// kill leaves nothing to finish, and the next start begins the work afresh.)
bool Listed(const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, win32::kPendingWorkKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  const bool listed = ::RegQueryValueExW(key, path.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  ::RegCloseKey(key);
  return listed;
}

// Waits until the file's writes have begun and the file bar has passed `fraction` of
// its range; false when the process ended first or the time ran out.
bool WaitForProgress(FerroxProcess& ferrox, HWND window, const std::wstring& path, double fraction) {
  const HWND bar = Control(window, kIdProgressBarFile);
  return WaitUntil(
      [&] {
        if (!ferrox.Running()) return true;
        if (!Listed(path)) return false;
        const auto maximum = Ask(bar, PBM_GETRANGE, FALSE, 0);
        const auto position = Ask(bar, PBM_GETPOS);
        return maximum && position && *maximum > 0 &&
               static_cast<double>(*position) >= fraction * static_cast<double>(*maximum);
      },
      kWorkTimeoutMs) &&
         ferrox.Running();
}

// Waits for the process to end with exit code 0; any message box on the way fails the
// test with its text and is closed.
void ExpectEndWithoutFurtherMessages(FerroxProcess& ferrox) {
  const bool ended = WaitUntil(
      [&] {
        for (HWND box : VisibleWindowsOf(ferrox.Id(), L"#32770")) {
          ADD_FAILURE() << "unexpected message: " << testing::PrintToString(MessageBoxText(box));
          CloseMessageBox(box);
        }
        return !ferrox.Running();
      },
      kWorkTimeoutMs);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ferrox.WaitForExit(0), 0u);
}

class Interruption : public testing::Test {
 protected:
  // Waits for what ferrox.exe says at start-up about the interrupted file `path`, checks
  // it, closes it and gives the window.
  HWND StartAfterInterruption(FerroxProcess& ferrox, const std::wstring& path, const char16_t* direction) {
    HWND box = ferrox.WaitForMessageBox();
    if (box == nullptr) {
      ADD_FAILURE() << "no message about the unfinished work";
      return nullptr;
    }
    const std::wstring text = MessageBoxText(box);
    EXPECT_EQ(text.rfind(Wide(messages::kUnfinishedHeading), 0), 0u) << "heading";
    EXPECT_NE(text.find(L"\n" + path + L"\n" + Wide(direction) + L", сделано "), std::wstring::npos)
        << "the file, the direction and how far";
    EXPECT_NE(text.find(Wide(messages::kUnfinishedAdvice)), std::wstring::npos) << "what to do";
    CloseMessageBox(box);
    HWND window = ferrox.WaitForMainWindow();
    EXPECT_TRUE(WaitUntil([&] { return VisibleWindowsOf(ferrox.Id(), L"#32770").empty(); }, kStartTimeoutMs));
    if (window != nullptr) {
      EXPECT_EQ(ListEntries(window), std::vector<std::wstring>{path}) << "listed once";
    }
    return window;
  }

  // Enter, then the kill once the file bar has passed a random point. While it works,
  // the window refuses to let the session end.
  void EnterAndKill(FerroxProcess& ferrox, HWND window, const std::wstring& path) {
    ASSERT_NO_FATAL_FAILURE(TypePasswordAndPressEnter(window, kPassword));
    ASSERT_NO_FATAL_FAILURE(KillPastRandomPoint(ferrox, window, path));
  }

  void KillPastRandomPoint(FerroxProcess& ferrox, HWND window, const std::wstring& path) {
    const double fraction = std::uniform_real_distribution<double>(0.05, 0.9)(random_);
    ASSERT_TRUE(WaitForProgress(ferrox, window, path, fraction)) << "the work ended before the kill at " << fraction;
    EXPECT_EQ(Ask(window, WM_QUERYENDSESSION, 0, 0), FALSE) << "shutdown held back";
    EXPECT_EQ(Ask(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE) << "log-off held back";
    ferrox.Kill();
    std::cout << "killed at " << fraction << " of the file bar\n";
    EXPECT_TRUE(FileExists(path + L".fxjournal")) << "the journal stays after the kill";
    EXPECT_TRUE(FileExists(path)) << "no rename before the work is through";
  }

  // Starts again after an interruption and lets the work end.
  void Finish(const std::wstring& arguments, const std::wstring& path, const char16_t* direction) {
    FerroxProcess ferrox(arguments);
    HWND window = StartAfterInterruption(ferrox, path, direction);
    ASSERT_NE(window, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypePasswordAndPressEnter(window, kPassword));
    EXPECT_EQ(ferrox.WaitForExit(kWorkTimeoutMs), 0u);
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(FileExists(path + L".fxjournal"));
  }

  std::mt19937 random_;
  TempFolder folder_{L"ferrox interruption"};
};

TEST_F(Interruption, KilledAtRandomMomentsThenFinishedWithTheSamePasswordAndEnter) {
  const std::uint32_t seed = std::random_device{}();
  random_.seed(seed);
  std::cout << "seed " << seed << "\n";
  // Open hands the decrypted file to the shell: a type whose command only notes it.
  const RecordingDocumentType type(folder_ / L"opened.log");
  const std::wstring plain = folder_ / (L"большой архив" + RecordingDocumentType::kExtension);
  const std::wstring encrypted = plain + L".fxen";
  ASSERT_NO_FATAL_FAILURE(WriteFileBytes(plain, PatternBytes(kFileSize, seed)));

  // Encrypt, killed three times: at the first run and at two resumes.
  {
    FerroxProcess ferrox(L"/c \"" + plain + L"\"");
    HWND window = ferrox.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(VisibleWindowsOf(ferrox.Id(), L"#32770").empty()) << "nothing unfinished yet";
    ASSERT_NO_FATAL_FAILURE(EnterAndKill(ferrox, window, plain));
  }
  {
    // A journal held open is the work of an instance that runs now: another instance
    // started meanwhile does not name it as interrupted.
    HANDLE held = ::CreateFileW((plain + L".fxjournal").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::wstring other = folder_ / L"другой.txt";
    ASSERT_NO_FATAL_FAILURE(WriteFileBytes(other, PatternBytes(64, 1)));
    FerroxProcess second(L"/c \"" + other + L"\"");
    HWND window = second.WaitForMainWindow();
    ::Sleep(300);
    EXPECT_TRUE(VisibleWindowsOf(second.Id(), L"#32770").empty()) << "work under way named as interrupted";
    if (window != nullptr) {
      EXPECT_EQ(ListEntries(window), std::vector<std::wstring>{other});
      CloseMainWindow(window);
    }
    EXPECT_EQ(second.WaitForExit(), 0u);
    ::CloseHandle(held);
  }
  for (int kill = 1; kill < kKills; ++kill) {
    FerroxProcess ferrox(L"/c \"" + plain + L"\"");
    HWND window = StartAfterInterruption(ferrox, plain, messages::kUnfinishedEncrypting);
    ASSERT_NE(window, nullptr);
    ASSERT_NO_FATAL_FAILURE(EnterAndKill(ferrox, window, plain));
  }
  ASSERT_NO_FATAL_FAILURE(Finish(L"/c \"" + plain + L"\"", plain, messages::kUnfinishedEncrypting));
  EXPECT_TRUE(ReadFileBytes(encrypted) == Encrypted(PatternBytes(kFileSize, seed), kPassword))
      << "the file differs from the uninterrupted encryption";

  // Decrypt, killed once (Enter clicks Open after "/d").
  {
    FerroxProcess ferrox(L"/d \"" + encrypted + L"\"");
    HWND window = ferrox.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NO_FATAL_FAILURE(EnterAndKill(ferrox, window, encrypted));
  }
  {
    // Encrypt on the file whose decryption was cut short: refused, the file left alone.
    const auto before = ReadFileBytes(encrypted);
    FerroxProcess ferrox(L"/c \"" + encrypted + L"\"");
    HWND window = StartAfterInterruption(ferrox, encrypted, messages::kUnfinishedDecrypting);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Buttons(window), (ButtonStates{true, true, false})) << "Decrypt enabled for the unfinished work";
    ASSERT_NO_FATAL_FAILURE(TypePasswordAndPressEnter(window, kPassword));
    HWND box = ferrox.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), Wide(messages::kJournalOtherDirectionDecrypt) + encrypted);
    CloseMessageBox(box);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(box); }, kStartTimeoutMs));
    ExpectEndWithoutFurtherMessages(ferrox);
    EXPECT_TRUE(ReadFileBytes(encrypted) == before) << "the refused action wrote to the file";
    EXPECT_TRUE(FileExists(encrypted + L".fxjournal"));
  }
  ASSERT_NO_FATAL_FAILURE(Finish(L"/d \"" + encrypted + L"\"", encrypted, messages::kUnfinishedDecrypting));
  EXPECT_TRUE(ReadFileBytes(plain) == PatternBytes(kFileSize, seed)) << "the file differs from the original";

  EXPECT_FALSE(Listed(plain));
  EXPECT_FALSE(Listed(encrypted));

  // Nothing is left unfinished: the next start says nothing.
  FerroxProcess ferrox(L"/c \"" + plain + L"\"");
  HWND window = ferrox.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  ::Sleep(300);
  EXPECT_TRUE(VisibleWindowsOf(ferrox.Id(), L"#32770").empty());
  CloseMainWindow(window);
  EXPECT_EQ(ferrox.WaitForExit(), 0u);
}

}  // namespace
}  // namespace ferrox::e2e
