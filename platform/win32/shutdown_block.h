#pragma once
// Holds back the end of the Windows session while it lives: the window's reason is shown
// on the shutdown screen (ShutdownBlockReasonCreate) and taken away again at the end
// (ShutdownBlockReasonDestroy). The window itself answers WM_QUERYENDSESSION.
#include <windows.h>

#include <string>

namespace ferrox::win32 {

class ShutdownBlock {
 public:
  ShutdownBlock(HWND window, const std::u16string& reason);
  ~ShutdownBlock();
  ShutdownBlock(const ShutdownBlock&) = delete;
  ShutdownBlock& operator=(const ShutdownBlock&) = delete;

 private:
  HWND window_;
  // Whether the system took the reason. One without the call (Wine answers
  // ERROR_CALL_NOT_IMPLEMENTED) still gets FALSE from WM_QUERYENDSESSION.
  bool shown_;
};

// The two system calls, replaceable so that tests can see what the window asks for
// (Wine implements neither). Gives back the pair it replaces; null members restore the
// system's.
struct ShutdownReasonCalls {
  BOOL(WINAPI* create)(HWND window, LPCWSTR reason) = nullptr;
  BOOL(WINAPI* destroy)(HWND window) = nullptr;
};
ShutdownReasonCalls ReplaceShutdownReasonCalls(ShutdownReasonCalls replacement);

}  // namespace ferrox::win32
