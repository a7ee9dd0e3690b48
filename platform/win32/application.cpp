#include "platform/win32/application.h"

#include <utility>

#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {
namespace {

std::u16string& Title() {
  static std::u16string title;
  return title;
}

MessageBoxFunction& ReplacedMessageBox() {
  static MessageBoxFunction replacement;
  return replacement;
}

int ShowMessageBox(HWND owner, const std::u16string& text, UINT type) {
  const std::u16string& caption = Title();
  if (const MessageBoxFunction& replacement = ReplacedMessageBox()) return replacement(owner, text, caption, type);
  return ::MessageBoxW(owner, Wide(text), Wide(caption), type);
}

}  // namespace

void SetApplicationTitle(const std::u16string& title) { Title() = title; }

const std::u16string& ApplicationTitle() { return Title(); }

MessageBoxFunction ReplaceMessageBox(MessageBoxFunction replacement) {
  return std::exchange(ReplacedMessageBox(), std::move(replacement));
}

void ShowSimpleMessage(HWND owner, const std::u16string& text) { ShowMessageBox(owner, text, MB_OK); }

bool AskYesNo(HWND owner, const std::u16string& text) {
  // A slip of the Enter key must not choose the answer that writes.
  return ShowMessageBox(owner, text, MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

void ShowErrorMessage(const std::u16string& text) {
  // Owned by the active window of this thread, if any, so that it stays above it.
  ShowMessageBox(::GetActiveWindow(), text, MB_OK | MB_ICONERROR);
}

void ProcessPendingMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Taken out of the queue here, it would be lost to the main loop.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

int RunMessageLoop() {
  MSG message;
  for (;;) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return 0;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace ferrox::win32
