/*
 * Implements the helpers that drive a real ferrox.exe from the test process, such as file and
 * folder scaffolding, starting and watching the child process, reading its window's controls, and
 * reading and writing the registry. The window helpers find the child's top-level windows by
 * process id and class, then query them with messages. Each message waits at most
 * kMessageTimeoutMs, and each wait on the process has a deadline. A failed query is reported to
 * the running test as a nonfatal failure and yields an empty or zero result, so the test goes on
 * and reports what it saw.
 */
#include "tests/e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <utility>

#include "ui/win32/Unit1.h"
#include "ui/win32/control_ids.h"

namespace ferrox::e2e {
namespace {

// Bound on each sent message, so a hung window fails the test instead of blocking it.
constexpr DWORD kMessageTimeoutMs = 5000;

// Deletes depth first, so each folder is already empty when RemoveDirectoryW reaches it. Errors
// are ignored, and the folder itself is still tried when it cannot be listed.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      // Skipping these two entries keeps the recursion from climbing back into the same or the
      // parent folder.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(path.c_str());
}

// GetClassNameW returns 0 on failure, which gives an empty name that matches no class sought.
// Longer names are cut to 255 characters.
std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  const int length = ::GetClassNameW(window, name, 256);
  return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

// Carried through EnumWindows' LPARAM into CollectWindow.
struct WindowSearch {
  DWORD processId;
  const wchar_t* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == search.processId && ::IsWindowVisible(window) && ClassOf(window) == search.className) {
    search.found.push_back(window);
  }
  // TRUE keeps the enumeration going, so every matching window is collected, in enumeration order.
  return TRUE;
}

// On a timeout or failure the test gets a nonfatal failure and the caller gets 0. WindowText and
// ListEntries therefore see a length or count of zero.
LRESULT SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kMessageTimeoutMs, &result)) {
    ADD_FAILURE() << "no answer to message " << message;
    return 0;
  }
  return static_cast<LRESULT>(result);
}

}  // namespace

// Each byte becomes one wide character. A leading "/" gets the Z: drive, so "/tmp/a" gives
// "Z:\tmp\a" and "C:/a" gives "C:\a".
std::wstring WindowsPath(const std::string& path) {
  std::wstring wide(path.begin(), path.end());
  if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

std::wstring FerroxExe() { return WindowsPath(FERROX_EXE_PATH); }

TempFolder::TempFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  std::wstring base = temp;
  // GetTempPathW ends its result with a backslash, and the separator is added again below.
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  // Up to 102 names are tried (attempts 0 to 101). The attempt number makes each retry differ even
  // within one tick.
  for (unsigned attempt = 0;; ++attempt) {
    path_ = base + L"\\" + name + L" " + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(attempt);
    if (::CreateDirectoryW(path_.c_str(), nullptr)) break;
    if (attempt > 100) {
      ADD_FAILURE() << "cannot create a temporary folder";
      break;
    }
  }
}

TempFolder::~TempFolder() { RemoveTree(path_); }

// A xorshift32 sequence, so one seed always gives the same bytes, each the low byte of the state.
// For seed 0 the state starts at 1 and becomes 0x2001, then 0x2001, then 0x42021, so the first
// byte is 0x21.
std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b = static_cast<std::uint8_t>(state);
  }
  return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
  // CREATE_ALWAYS replaces any existing file. A failed ASSERT only leaves this helper, which is
  // why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
  ASSERT_TRUE(ok && written == bytes.size());
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::wstring& path) {
  // The sharing flags let a file that another process still holds open be read.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER size{};
  ::GetFileSizeEx(file, &size);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  // For an empty file ReadFile is skipped, and read stays 0, which equals the size, so an empty
  // vector is returned rather than nothing.
  const BOOL ok = bytes.empty() || ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  ::CloseHandle(file);
  if (!ok || read != bytes.size()) return std::nullopt;
  return bytes;
}

// Also true for a folder.
bool FileExists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

FerroxProcess::FerroxProcess(const std::wstring& arguments, const std::wstring& exe, const std::wstring& currentFolder) {
  // The program path is quoted so that a path with blanks stays a single first argument.
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Under load Wine now and then refuses a process start with ERROR_INTERNAL_ERROR; a
  // second attempt goes through.
  BOOL started = FALSE;
  DWORD error = 0;
  // Only ERROR_INTERNAL_ERROR is retried, at most three tries 200 ms apart. Any other error stops
  // at once.
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt != 0) ::Sleep(200);
    // CreateProcessW may write into the command line, hence the string's own buffer.
    started = ::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               currentFolder.empty() ? nullptr : currentFolder.c_str(), &startup, &info);
    error = started ? 0 : ::GetLastError();
    if (!started && error != ERROR_INTERNAL_ERROR) break;
  }
  if (!started) {
    ADD_FAILURE() << "CreateProcessW failed: " << error;
    // process_ stays null, so Started() is false and the other methods do nothing.
    return;
  }
  ::CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
}

// Nulling the source's handle leaves exactly one owner to close it.
FerroxProcess::FerroxProcess(FerroxProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), id_(other.id_) {}

FerroxProcess::~FerroxProcess() {
  if (process_ == nullptr) return;
  // A child still running is ended with code 99, so it does not outlive the test.
  if (Running()) {
    ::TerminateProcess(process_, 99);
    ::WaitForSingleObject(process_, 5000);
  }
  ::CloseHandle(process_);
}

std::optional<DWORD> FerroxProcess::WaitForExit(DWORD ms) {
  // A zero wait only polls. Nothing is returned for a process that never started or is still
  // running.
  if (process_ == nullptr || ::WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  ::GetExitCodeProcess(process_, &code);
  return code;
}

void FerroxProcess::Kill() {
  if (process_ == nullptr) return;
  ::TerminateProcess(process_, 1);
  ::WaitForSingleObject(process_, kExitTimeoutMs);
}

bool FerroxProcess::Running() { return process_ != nullptr && ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

// Windows are checked every 5 ms, and once either kind is seen it stays flagged. exitCode stays
// empty when the deadline passes first.
FerroxProcess::Ending FerroxProcess::WatchUntilExit(DWORD ms) {
  Ending ending;
  const ULONGLONG deadline = ::GetTickCount64() + ms;
  while (process_ != nullptr) {
    if (VisibleMainWindowOf(id_) != nullptr) ending.windowShown = true;
    if (!VisibleWindowsOf(id_, L"#32770").empty()) ending.messageBoxShown = true;
    if (::WaitForSingleObject(process_, 5) == WAIT_OBJECT_0) {
      ending.exitCode = WaitForExit(0);
      break;
    }
    if (::GetTickCount64() >= deadline) break;
  }
  return ending;
}

HWND FerroxProcess::WaitForMainWindow(DWORD ms) {
  HWND window = nullptr;
  // Also stops when the process ends without a window, returning null.
  WaitUntil([&] { return (window = VisibleMainWindowOf(id_)) != nullptr || !Running(); }, ms);
  return window;
}

HWND FerroxProcess::WaitForMessageBox(DWORD ms) {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        // "#32770" is the dialog class used by message boxes. The first one found is returned.
        const auto boxes = VisibleWindowsOf(id_, L"#32770");
        box = boxes.empty() ? nullptr : boxes.front();
        return box != nullptr || !Running();
      },
      ms);
  return box;
}

// EnumWindows lists top-level windows only, so child controls are never found.
std::vector<HWND> VisibleWindowsOf(DWORD processId, const wchar_t* className) {
  WindowSearch search{processId, className, {}};
  ::EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND VisibleMainWindowOf(DWORD processId) {
  const auto windows = VisibleWindowsOf(processId, kMainWindowClassName);
  return windows.empty() ? nullptr : windows.front();
}

std::wstring WindowText(HWND window) {
  const auto length = static_cast<std::size_t>(SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0));
  // One more character for the terminating NUL, which WM_GETTEXT counts in its buffer size.
  std::wstring text(length + 1, L'\0');
  const auto copied = static_cast<std::size_t>(
      SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  // Keeping the smaller count stays within the first reported length even if the text changed
  // between the two messages.
  text.resize(copied < length ? copied : length);
  return text;
}

HWND Control(HWND mainWindow, int id) { return ::GetDlgItem(mainWindow, id); }

std::vector<std::wstring> ListEntries(HWND mainWindow) {
  HWND list = Control(mainWindow, kIdListBoxFiles);
  std::vector<std::wstring> entries;
  const LRESULT count = SendWithTimeout(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendWithTimeout(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // LB_ERR is negative; such an entry is reported and left out of the result.
    if (length < 0) {
      ADD_FAILURE() << "entry " << i << " cannot be read";
      continue;
    }
    std::wstring entry(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendWithTimeout(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry.data()));
    // A failed copy gives an empty entry, so the entry count still matches the list.
    entry.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
    entries.push_back(entry);
  }
  return entries;
}

ButtonStates Buttons(HWND mainWindow) {
  // Same order as the fields of ButtonStates: crypt, decrypt, open.
  return {::IsWindowEnabled(Control(mainWindow, kIdButtonCrypt)) != FALSE,
          ::IsWindowEnabled(Control(mainWindow, kIdButtonDecrypt)) != FALSE,
          ::IsWindowEnabled(Control(mainWindow, kIdButtonOpen)) != FALSE};
}

void TypePasswordAndPressEnter(HWND mainWindow, const std::wstring& password) {
  HWND edit = Control(mainWindow, kIdEditPassword);
  ASSERT_NE(edit, nullptr);
  SendWithTimeout(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password.c_str()));
  // Reading the text back confirms the field holds the password before Enter is sent.
  ASSERT_EQ(WindowText(edit), password);
  // Posted: the action runs inside the key's handling until the batch is through.
  const LPARAM enterDown = 0x001C0001;  // scan code of Enter, one repeat
  ASSERT_TRUE(::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, enterDown));
}

// Posted, so the test is not held while the window handles its closing.
void CloseMainWindow(HWND mainWindow) { ::PostMessageW(mainWindow, WM_CLOSE, 0, 0); }

std::wstring MessageBoxText(HWND box) {
  HWND text = ::GetDlgItem(box, 0xFFFF);
  // Empty text when the box has no such control.
  return text == nullptr ? std::wstring() : WindowText(text);
}

// Acts as pressing OK; posted, so this call does not wait for the box.
void CloseMessageBox(HWND box) { ::PostMessageW(box, WM_COMMAND, IDOK, 0); }

std::optional<LRESULT> SendRecord(HWND window, const void* data, DWORD size) {
  COPYDATASTRUCT record{};
  record.dwData = 0;
  record.cbData = size;
  // The structure's field is not const, so the cast is needed to pass read-only data.
  record.lpData = const_cast<void*>(data);
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), SMTO_NORMAL,
                             kMessageTimeoutMs, &answer)) {
    // No answer within the timeout is kept apart from the window answering FALSE.
    return std::nullopt;
  }
  return static_cast<LRESULT>(answer);
}

std::optional<std::wstring> DefaultValue(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  // A null name means the default value. This first call only asks for its size in bytes.
  LSTATUS status = ::RegQueryValueExW(opened, nullptr, nullptr, &type, nullptr, &size);
  std::wstring value;
  if (status == ERROR_SUCCESS) {
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    status = ::RegQueryValueExW(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    // Every byte of the reported size is kept, the NUL included. "abc" stored with its NUL is 8
    // bytes, giving "abc\0" here and "abc" after the checks below.
    value.assign(buffer.data(), size / sizeof(wchar_t));
  }
  ::RegCloseKey(opened);
  if (status != ERROR_SUCCESS) return std::nullopt;
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << "value type of " << std::string(key.begin(), key.end());
  EXPECT_TRUE(!value.empty() && value.back() == L'\0') << "the size must count the terminating NUL";
  if (!value.empty() && value.back() == L'\0') value.pop_back();
  EXPECT_EQ(value.find(L'\0'), std::wstring::npos) << "one NUL only";
  return value;
}

bool KeyExists(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  ::RegCloseKey(opened);
  return true;
}

void DeleteKeyTree(HKEY root, const std::wstring& key) {
  // An empty key would name root itself, so nothing is deleted then.
  if (!key.empty()) ::RegDeleteTreeW(root, key.c_str());
}

void SetDefaultValue(HKEY root, const std::wstring& key, const std::wstring& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(opened);
}

std::vector<std::wstring> DumpTree(HKEY root, const std::wstring& key) {
  std::vector<std::wstring> lines;
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return lines;
  const std::optional<std::wstring> value = DefaultValue(root, key);
  lines.push_back(value ? key + L"=" + *value : key);
  std::vector<std::wstring> children;
  // Enumeration stops at the first failure, ERROR_NO_MORE_ITEMS included. On success the returned
  // length leaves out the NUL.
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD length = 256;
    if (::RegEnumKeyExW(opened, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, length);
  }
  ::RegCloseKey(opened);
  for (const std::wstring& child : children) {
    const auto below = DumpTree(root, key + L"\\" + child);
    lines.insert(lines.end(), below.begin(), below.end());
  }
  return lines;
}

}  // namespace ferrox::e2e
