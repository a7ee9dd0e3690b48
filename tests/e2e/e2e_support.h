#pragma once
// Driving the real ferrox.exe from another process: starting it, finding its window and
// message boxes, reading its controls, and reading the registry and files it leaves.
// Every wait is bounded, so no test can hang.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferrox::e2e {

// Generous for a loaded machine; a passing run takes a fraction of these.
inline constexpr DWORD kStartTimeoutMs = 20000;
inline constexpr DWORD kExitTimeoutMs = 20000;

// A Linux path as Wine shows it (Z:\...); a Windows path unchanged.
std::wstring WindowsPath(const std::string& path);
// ferrox.exe as built.
std::wstring FerroxExe();

// A fresh folder under the user's temporary folder, removed with everything in it.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& name = L"ferrox e2e");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::wstring& Path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint32_t seed);
void WriteFileBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);

struct ButtonStates {
  bool crypt;
  bool decrypt;
  bool open;
  bool operator==(const ButtonStates&) const = default;
};

// One started ferrox.exe; ended by force if a test leaves it running.
class FerroxProcess {
 public:
  // Starts `exe` with the command line `"exe" arguments`, in `currentFolder` (when
  // empty, in this process's current folder).
  explicit FerroxProcess(const std::wstring& arguments, const std::wstring& exe = FerroxExe(),
                         const std::wstring& currentFolder = L"");
  ~FerroxProcess();
  FerroxProcess(FerroxProcess&& other) noexcept;
  FerroxProcess(const FerroxProcess&) = delete;
  FerroxProcess& operator=(const FerroxProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  DWORD Id() const { return id_; }
  // The exit code, or nothing when the process still runs after `ms`.
  std::optional<DWORD> WaitForExit(DWORD ms = kExitTimeoutMs);
  bool Running();
  // Ends the process at once (TerminateProcess), as Task Manager would, and waits until
  // it is gone.
  void Kill();

  // Waits for the process to end, watching whether it ever showed its main window or
  // a message box on the way.
  struct Ending {
    std::optional<DWORD> exitCode;
    bool windowShown = false;
    bool messageBoxShown = false;
  };
  Ending WatchUntilExit(DWORD ms = kExitTimeoutMs);

  // The process's visible main window or message box, waiting up to `ms` for it.
  HWND WaitForMainWindow(DWORD ms = kStartTimeoutMs);
  HWND WaitForMessageBox(DWORD ms = kStartTimeoutMs);

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// Visible top-level windows of the process with the class.
std::vector<HWND> VisibleWindowsOf(DWORD processId, const wchar_t* className);
HWND VisibleMainWindowOf(DWORD processId);

std::wstring WindowText(HWND window);
std::vector<std::wstring> ListEntries(HWND mainWindow);
ButtonStates Buttons(HWND mainWindow);
HWND Control(HWND mainWindow, int id);
// Types the password into the field and presses Enter there.
void TypePasswordAndPressEnter(HWND mainWindow, const std::wstring& password);
void CloseMainWindow(HWND mainWindow);

// The text of a message box (its STATIC with id 0xFFFF) and closing it with OK.
std::wstring MessageBoxText(HWND box);
void CloseMessageBox(HWND box);

// Sends a WM_COPYDATA record as another instance would; gives the answer, or nothing
// when the window did not answer.
std::optional<LRESULT> SendRecord(HWND window, const void* data, DWORD size);

// A key's default value when it is a REG_SZ whose size counts exactly one terminating
// NUL; nothing when the key or value is missing. A value of another shape fails the
// calling test.
std::optional<std::wstring> DefaultValue(HKEY root, const std::wstring& key);
bool KeyExists(HKEY root, const std::wstring& key);
void DeleteKeyTree(HKEY root, const std::wstring& key);
void SetDefaultValue(HKEY root, const std::wstring& key, const std::wstring& value);
// The key and everything below it as "path=value" lines ("path" alone for no value),
// in enumeration order; empty when the key is missing.
std::vector<std::wstring> DumpTree(HKEY root, const std::wstring& key);

// A document type whose "open" command notes the file it was given.
class RecordingDocumentType {
 public:
  explicit RecordingDocumentType(const std::wstring& log) {
    SetDefaultValue(HKEY_CLASSES_ROOT, kExtension, kType);
    SetDefaultValue(HKEY_CLASSES_ROOT, kType + L"\\shell\\open\\command",
                    L"C:\\windows\\system32\\cmd.exe /c echo %1>>\"" + log + L"\"");
  }
  ~RecordingDocumentType() {
    DeleteKeyTree(HKEY_CLASSES_ROOT, kExtension);
    DeleteKeyTree(HKEY_CLASSES_ROOT, kType);
  }
  inline static const std::wstring kExtension = L".ferroxe2e";
  inline static const std::wstring kType = L"FerroxE2E.Document";
};

// Polls `done` every few milliseconds for up to `ms`; gives its last answer.
template <typename Done>
bool WaitUntil(Done done, DWORD ms) {
  const ULONGLONG deadline = ::GetTickCount64() + ms;
  for (;;) {
    if (done()) return true;
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(10);
  }
}

}  // namespace ferrox::e2e
