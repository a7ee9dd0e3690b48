#pragma once
// A folder that refuses new files, made from the Linux side (Wine runs Unix programs
// too): chmod 555, and for root, whom no mode stops, the immutable attribute. Tests skip
// when neither took. The folder's path must be ASCII (it is passed to the shell as such).
#include <windows.h>

#include <string>

#include "platform/win32/unique_handle.h"

namespace ferrox::test {

class RefusingFolder {
 public:
  explicit RefusingFolder(const std::u16string& folder) : unixPath_(UnixPath(folder)) {
    if (!unixPath_.empty()) Run("chmod 555 '" + unixPath_ + "'; chattr +i '" + unixPath_ + "' 2>/dev/null");
    // Wine may give back the Unix program's handle before the program has ended.
    const std::u16string probe = folder + u"\\probe";
    for (int attempt = 0; attempt < 100 && !refuses_; ++attempt) {
      win32::UniqueHandle file(::CreateFileW(win32::Wide(probe), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                             FILE_FLAG_DELETE_ON_CLOSE, nullptr));
      refuses_ = !file.Valid();
      if (!refuses_) ::Sleep(50);
    }
  }
  ~RefusingFolder() {
    if (!unixPath_.empty()) Run("chattr -i '" + unixPath_ + "' 2>/dev/null; chmod 755 '" + unixPath_ + "'");
  }
  RefusingFolder(const RefusingFolder&) = delete;
  RefusingFolder& operator=(const RefusingFolder&) = delete;

  bool Refuses() const { return refuses_; }

 private:
  static std::string UnixPath(const std::u16string& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) return {};
    char* unix = toUnix(win32::Wide(path));
    if (unix == nullptr) return {};
    std::string result(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return result;
  }

  // Runs a shell command line and waits for it; its own exit code is not reported by
  // Wine for Unix programs, so callers look at the effect.
  static void Run(const std::string& command) {
    std::wstring line = L"Z:\\bin\\sh -c \"" + std::wstring(command.begin(), command.end()) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      return;
    }
    ::WaitForSingleObject(process.hProcess, 10000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }

  std::string unixPath_;
  bool refuses_ = false;
};

}  // namespace ferrox::test
