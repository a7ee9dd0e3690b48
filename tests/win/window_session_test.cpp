// The main window and the end of the Windows session: while a batch runs, shutdown and
// log-off are held back with a reason; before and after it they are not.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/shutdown_block.h"
#include "platform/win32/unique_handle.h"
#include "ui/session_texts.h"
#include "ui/win32/Unit1.h"
#include "ui/win32/control_ids.h"

namespace ferrox {
namespace {

// What the window asked of the system; Wine implements neither call, so they are
// recorded here instead of made.
struct ShutdownCalls {
  std::vector<std::pair<HWND, std::u16string>> created;
  std::vector<HWND> destroyed;
};
ShutdownCalls& Recorded() {
  static ShutdownCalls calls;
  return calls;
}
BOOL WINAPI RecordCreate(HWND window, LPCWSTR reason) {
  Recorded().created.emplace_back(window, win32::FromWide(reason, wcslen(reason)));
  return TRUE;
}
BOOL WINAPI RecordDestroy(HWND window) {
  Recorded().destroyed.push_back(window);
  return TRUE;
}

// The answers to the session's questions, asked from inside the running action.
struct AskedDuringAction {
  LRESULT shutdown = -1;
  LRESULT logOff = -1;
  ShutdownCalls callsSoFar;
};
AskedDuringAction& Asked() {
  static AskedDuringAction asked;
  return asked;
}
void AskTheSession(ActionContext&) {
  const HWND window = FormFerrox->Handle();
  Asked().shutdown = ::SendMessageW(window, WM_QUERYENDSESSION, 0, 0);
  Asked().logOff = ::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
  Asked().callsSoFar = Recorded();
}

TEST(WindowSession, ShutdownAndLogOffAreHeldBackWithAReasonWhileABatchRuns) {
  Recorded() = {};
  Asked() = {};
  const win32::ShutdownReasonCalls previous = win32::ReplaceShutdownReasonCalls({&RecordCreate, &RecordDestroy});
  {
    TFormFerrox form(::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(form.Create());
    form.Show(SW_SHOWNORMAL);
    const HWND window = form.Handle();
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, 0), TRUE) << "idle";

    form.SetButtonActions({&AskTheSession, &AskTheSession, &AskTheSession});
    ::SendMessageW(form.Control(kIdButtonDecrypt), BM_CLICK, 0, 0);
    EXPECT_EQ(Asked().shutdown, FALSE);
    EXPECT_EQ(Asked().logOff, FALSE);
    const std::vector<std::pair<HWND, std::u16string>> expected{{window, messages::kShutdownBlockReason}};
    EXPECT_EQ(Asked().callsSoFar.created, expected);
    EXPECT_TRUE(Asked().callsSoFar.destroyed.empty());

    // Once the action has returned, the reason is gone and the session may end.
    EXPECT_EQ(Recorded().destroyed, std::vector<HWND>{window});
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, 0), TRUE);
  }
  win32::ReplaceShutdownReasonCalls(previous);
}

}  // namespace
}  // namespace ferrox
