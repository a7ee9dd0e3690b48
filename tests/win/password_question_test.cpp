// The question about a likely wrong password, asked by the real main window in a real
// message box, which another thread finds among this thread's windows and answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "actions/batch_actions.h"
#include "platform/win32/action_platform_win32.h"
#include "platform/win32/file_access_win32.h"
#include "platform/win32/unique_handle.h"
#include "tests/support/fake_action_window.h"
#include "tests/win/temp_folder.h"
#include "ui/win32/Unit1.h"
#include "ui/win32/control_ids.h"

namespace ferrox {
namespace {

using win32::FromWide;
using Bytes = std::vector<std::uint8_t>;

// Copies at most 2047 characters plus the terminator; the returned length decides how much of the
// buffer is kept.
std::u16string TextOf(HWND window) {
  wchar_t text[2048] = {};
  const int length = ::GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  return FromWide(text, static_cast<std::size_t>(length));
}

// EnumThreadWindows callback: on the first visible window of the system dialog class it stores the
// handle through the LPARAM and returns FALSE to stop the enumeration; TRUE goes on to the next
// window.
BOOL CALLBACK NoteVisibleBox(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  if (std::wstring(name) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The thread's dialog box, once one is shown.
HWND FindBox(DWORD threadId) {
  // Stays null while the thread shows no such box.
  HWND box = nullptr;
  ::EnumThreadWindows(threadId, NoteVisibleBox, reinterpret_cast<LPARAM>(&box));
  return box;
}

// Waits on a thread of its own for the first message box of `threadId`, notes what it
// shows, and answers it: with the Enter key on the button that has the focus, or by
// clicking Yes.
class BoxAnswerer {
 public:
  enum class Answer { kEnterKey, kClickYes };

  // The thread starts in the constructor and polls every 10 ms for up to 20 s. It has to be
  // running before the test thread clicks Decrypt, because that click blocks the test thread
  // inside the box's modal loop until the box is answered.
  BoxAnswerer(DWORD threadId, Answer answer)
      : thread_([this, threadId, answer] {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          HWND box = nullptr;
          while ((box = FindBox(threadId)) == nullptr && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          // If no box appears, shown stays false and the test's assertion fails instead of
          // hanging.
          if (box == nullptr) return;
          // owner, text and buttons are written only on this thread, and the test reads them after
          // Join.
          owner = ::GetWindow(box, GW_OWNER);
          text = TextOf(::GetDlgItem(box, 0xFFFF));
          for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
            if (::GetDlgItem(box, id) != nullptr) buttons.push_back(id);
          }
          // Posted rather than sent, so this thread never waits on the box's thread.
          if (answer == Answer::kClickYes) {
            ::PostMessageW(::GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
          } else {
            // Enter goes to whatever window holds the focus on the test thread, so this answer is
            // the box's default button; the test expects that to keep the file.
            GUITHREADINFO gui{};
            gui.cbSize = sizeof(gui);
            ::GetGUIThreadInfo(threadId, &gui);
            ::PostMessageW(gui.hwndFocus, WM_KEYDOWN, VK_RETURN, 0x001C0001);
            ::PostMessageW(gui.hwndFocus, WM_KEYUP, VK_RETURN, 0xC01C0001);
          }
          // Set last, after every other field has been filled in.
          shown = true;
        }) {}
  ~BoxAnswerer() { Join(); }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  std::atomic<bool> shown{false};
  HWND owner = nullptr;
  std::u16string text;
  std::vector<int> buttons;

 private:
  std::thread thread_;
};

// Dispatches every queued message without blocking; WM_QUIT is removed from the queue and ignored,
// so it cannot end a later loop on this thread.
void PumpDroppingQuit() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

TEST(PasswordQuestion, TheWindowAsksEnterKeepsTheFileAndYesDecrypts) {
  test::TempFolder folder("question");
  // A PDF header, then filler up to 100 bytes: decrypting with a different password yields bytes
  // that the message says do not look like a .pdf file.
  Bytes plain = {'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'};
  for (std::uint8_t i = 0; plain.size() < 100; ++i) plain.push_back(static_cast<std::uint8_t>(i * 7));
  const std::u16string document = folder.Write(u"отчёт.pdf", plain);
  const std::u16string entry = document + u".fxen";
  {
    // Encrypts the document through the batch action, using the real platform and a fake window;
    // the batch position must end at 1 after the one listed file.
    win32::Win32ActionPlatform platform;
    win32::Win32FileAccess files;
    test::FakeActionWindow window({document}, u"пароль");
    ActionContext context{window, platform, files};
    ButtonCryptClick(context);
    ASSERT_EQ(window.batchPosition, 1u);
  }
  // Kept so the No case can show the file is unchanged.
  const Bytes encrypted = test::TempFolder::Read(entry);

  for (const auto answer : {BoxAnswerer::Answer::kEnterKey, BoxAnswerer::Answer::kClickYes}) {
    const bool yes = answer == BoxAnswerer::Answer::kClickYes;
    SCOPED_TRACE(yes ? "Yes clicked" : "Enter pressed");
    // A new form for each answer.
    TFormFerrox form(::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(form.Create());
    form.Show(SW_SHOWNORMAL);
    PumpDroppingQuit();
    form.AppendEntry(entry);
    ::SetWindowTextW(form.Control(kIdEditPassword), L"пароли");

    // Must be created before the click below, which returns only once the box has been answered.
    BoxAnswerer answerer(::GetCurrentThreadId(), answer);
    ::SendMessageW(form.Control(kIdButtonDecrypt), BM_CLICK, 0, 0);
    answerer.Join();

    ASSERT_TRUE(answerer.shown);
    EXPECT_EQ(answerer.owner, form.Handle());
    EXPECT_EQ(answerer.text, u"Начало расшифрованного файла не похоже на файл .pdf; возможно, пароль неверен. "
                             u"Всё равно расшифровать?\n" + entry);
    EXPECT_EQ(answerer.buttons, (std::vector<int>{IDYES, IDNO}));
    // Yes: the .fxen entry is gone, and its bytes come back under the plain name as 100 bytes that
    // are neither the plain file nor the encrypted one.
    if (yes) {
      // Decrypted with the wrong password, as asked: noise under the plain name.
      EXPECT_EQ(::GetFileAttributesW(win32::Wide(entry)), INVALID_FILE_ATTRIBUTES);
      const Bytes noise = test::TempFolder::Read(document);
      EXPECT_EQ(noise.size(), plain.size());
      EXPECT_NE(noise, plain);
      EXPECT_NE(noise, encrypted);
    } else {
      // No is the default: the file keeps its name and every byte.
      EXPECT_EQ(test::TempFolder::Read(entry), encrypted);
      EXPECT_EQ(::GetFileAttributesW(win32::Wide(document)), INVALID_FILE_ATTRIBUTES);
    }
    // The form reports busy once the click has returned; the pumps drain anything it posted before
    // the next form is built.
    EXPECT_TRUE(form.IsBusy());
    PumpDroppingQuit();
  }
  PumpDroppingQuit();
}

}  // namespace
}  // namespace ferrox
