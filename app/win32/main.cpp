// The main sequence of ferrox.exe.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/handoff_record.h"
#include "app/startup_mode.h"
#include "app/startup_texts.h"
#include "app/win32/instance_handoff.h"
#include "app/win32/startup_hooks.h"
#include "build_config.h"
#include "engine/key_state.h"
#include "platform/win32/application.h"
#include "platform/win32/full_path_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/unique_handle.h"
#include "ui/win32/Unit1.h"
#include "ui/win32/style.h"

namespace ferrox::win32 {
namespace {

// The program's own file, whatever the command line says its name is: a caller may put
// anything (a relative name, no extension, another name) in the command line's first
// word, and the shell keys must name the real file.
std::u16string ProgramPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

// The shell's "open" verb may hand the file to a handler that needs COM on this thread.
class ComApartment {
 public:
  ComApartment() : initialised_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (initialised_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  const bool initialised_;
};

std::u16string CommandLineText() {
  const wchar_t* text = ::GetCommandLineW();
  return text == nullptr ? std::u16string() : FromWide(text, wcslen(text));
}

int Run(HINSTANCE instance, int showCommand) {
  // A relative path names a file in this process's current folder, not in that of a
  // running instance: it is made full before it is listed or handed over.
  const StartupPlan plan = PlanStartup(TakeStartupArguments(SplitArguments(CommandLineText())), &FullPathName);

  // A later instance gives the path it would list to the running window and ends; one
  // that would install, remove or stop runs its own mode.
  if (AnotherInstanceRuns()) {
    if (const auto path = HandOffPath(plan); path && HandOverToRunningInstance(*path)) return 0;
  }

  const ComApartment com;
  INITCOMMONCONTROLSEX controls{static_cast<DWORD>(sizeof(controls)), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  // The main window has no owner, so it carries the taskbar button itself.
  TrySetStyle(kAmakritsStyleName, true);
  SetApplicationTitle(std::u16string(kApplicationTitlePrefix) + FERROX_MAKER_ADDRESS);

  StartupHooks hooks(plan, ProgramPath());
  TFormFerrox form(instance, &hooks);
  // FormCreate runs inside and may end the program there.
  if (!form.Create()) {
    ShowErrorMessage(u"CreateWindowExW: " + SystemErrorText(::GetLastError()));
    return 1;
  }
  form.Show(showCommand);
  hooks.AnnounceUnfinishedWork(form);
  RunMessageLoop();
  return 0;
}

}  // namespace
}  // namespace ferrox::win32

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  const int code = ferrox::win32::Run(instance, showCommand);
  ferrox::WipeEngineState();
  return code;
}
