#include "app/win32/instance_handoff.h"

#include <windows.h>

#include "app/handoff_record.h"
#include "app/startup_texts.h"
#include "platform/win32/unique_handle.h"
#include "ui/win32/Unit1.h"

namespace ferrox::win32 {
namespace {

// A first instance needs a fraction of a second from creating the mutex to creating
// its window; Explorer starts one instance per selected file at about the same time.
constexpr ULONGLONG kWindowSearchMilliseconds = 2000;
constexpr DWORD kSearchPauseMilliseconds = 50;
// The receiver answers between two blocks of its work at the latest; a receiver that
// does not answer in this time is taken as hung and this instance starts on its own.
constexpr UINT kReplyTimeoutMilliseconds = 10000;

// Held, never waited on, for the life of the process; the system closes it at the end.
UniqueHandle& InstanceMutex() {
  static UniqueHandle mutex;
  return mutex;
}

// Offers the record to one window; true when the window accepted it.
bool Offer(HWND window, COPYDATASTRUCT& record) {
  DWORD_PTR answer = FALSE;
  const LRESULT sent = ::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record),
                                             SMTO_NORMAL | SMTO_ABORTIFHUNG, kReplyTimeoutMilliseconds, &answer);
  return sent != 0 && answer == TRUE;
}

}  // namespace

bool AnotherInstanceRuns() {
  const std::u16string name(kInstanceMutexName);
  ::SetLastError(ERROR_SUCCESS);
  InstanceMutex().Reset(::CreateMutexW(nullptr, FALSE, Wide(name)));
  const DWORD error = ::GetLastError();
  // Access denied means the mutex exists but belongs to someone we may not open.
  return error == ERROR_ALREADY_EXISTS || (!InstanceMutex() && error == ERROR_ACCESS_DENIED);
}

bool HandOverToRunningInstance(const std::u16string& path) {
  std::u16string text = HandOffRecordText(path);
  COPYDATASTRUCT record{};
  record.dwData = 0;
  record.cbData = static_cast<DWORD>(HandOffRecordSize(text));
  record.lpData = text.data();
  if (HandOffRecordSize(text) != record.cbData) return false;  // a path no record can carry

  const ULONGLONG deadline = ::GetTickCount64() + kWindowSearchMilliseconds;
  for (;;) {
    bool found = false;
    for (HWND window = ::FindWindowExW(nullptr, nullptr, kMainWindowClassName, nullptr); window != nullptr;
         window = ::FindWindowExW(nullptr, window, kMainWindowClassName, nullptr)) {
      found = true;
      if (Offer(window, record)) return true;
    }
    if (found || ::GetTickCount64() >= deadline) return false;
    ::Sleep(kSearchPauseMilliseconds);
  }
}

}  // namespace ferrox::win32
