/*
 * Carries out the registry layer's calls with the Win32 registry functions, keeping at most one
 * key open at a time. Each root resolves either to HKEY_CLASSES_ROOT itself or to the user's own
 * classes under HKEY_CURRENT_USER. Every failure becomes a RegistryError naming the API, the key
 * as RegistryKeyName shows it, and the system's text for the status. OpenOrCreateKey must come
 * before WriteDefaultString, which writes to the key opened last.
 */
#include "platform/win32/registry_win32.h"

#include <limits>

#include "engine/decimal_text.h"

namespace ferrox::win32 {
namespace {

// The classes root's view for this user is merged from the user's own part (under
// HKEY_CURRENT_USER) and the machine's; the user's part is reached as a subkey.
constexpr std::u16string_view kUserClassesPath = u"Software\\Classes\\";

struct RootKey {
  HKEY handle;
  std::u16string subkey;
};

RootKey Resolve(RegistryRoot root, std::u16string_view path) {
  // Any root other than the classes root is taken as the user's part: path "x" becomes
  // HKEY_CURRENT_USER\Software\Classes\x.
  if (root == RegistryRoot::kClassesRoot) return {HKEY_CLASSES_ROOT, std::u16string(path)};
  std::u16string subkey(kUserClassesPath);
  subkey += path;
  return {HKEY_CURRENT_USER, std::move(subkey)};
}

RegistryError Failure(const wchar_t* api, std::u16string key, LSTATUS status) {
  const std::u16string apiName = FromWide(api, wcslen(api));
  return RegistryError{apiName, std::move(key), SystemErrorText(static_cast<DWORD>(status))};
}

}  // namespace

std::u16string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (length != 0 && buffer != nullptr) text = FromWide(buffer, length);
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text, which must be released with
  // LocalFree.
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
  // A code for which the system has no text still gets a message, such as "error 1234".
  if (text.empty()) text = u"error " + DecimalText(code);
  return text;
}

RegistryStatus RegistryWin32::OpenOrCreateKey(RegistryRoot root, std::u16string_view path) {
  // The previous key is closed first, so after a failed open no stale key remains for
  // WriteDefaultString.
  CloseKey();
  const RootKey key = Resolve(root, path);
  HKEY opened = nullptr;
  const LSTATUS status = RegCreateKeyExW(key.handle, Wide(key.subkey), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_ALL_ACCESS, nullptr, &opened, nullptr);
  if (status != ERROR_SUCCESS) return Failure(L"RegCreateKeyExW", RegistryKeyName(root, path), status);
  open_.Reset(opened);
  openName_ = RegistryKeyName(root, path);
  return std::nullopt;
}

RegistryStatus RegistryWin32::WriteDefaultString(std::u16string_view value) {
  // Without an open key the call fails with an empty key name, because there is none to report.
  if (!open_) return Failure(L"RegSetValueExW", u"", ERROR_INVALID_HANDLE);
  const std::u16string text(value);
  // The size counts the terminating NUL.
  const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
  // RegSetValueExW takes a DWORD size, so a larger text is refused instead of being silently
  // truncated. "abc" gives (3 + 1) * 2 = 8 bytes.
  if (bytes > std::numeric_limits<DWORD>::max()) return Failure(L"RegSetValueExW", openName_, ERROR_INVALID_PARAMETER);
  const LSTATUS status = RegSetValueExW(open_.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                        static_cast<DWORD>(bytes));
  if (status != ERROR_SUCCESS) return Failure(L"RegSetValueExW", openName_, status);
  return std::nullopt;
}

void RegistryWin32::CloseKey() {
  open_.Reset();
  openName_.clear();
}

RegistryStatus RegistryWin32::DeleteTree(RegistryRoot root, std::u16string_view path) {
  // An empty path is refused before any call, so RegDeleteTreeW is never aimed at a whole root or
  // at the user's whole classes key.
  if (path.empty()) return Failure(L"RegDeleteTreeW", RegistryKeyName(root, path), ERROR_INVALID_PARAMETER);
  const RootKey key = Resolve(root, path);
  // Deletes the subkeys depth-first, then the key itself.
  const LSTATUS status = RegDeleteTreeW(key.handle, Wide(key.subkey));
  if (status != ERROR_SUCCESS) return Failure(L"RegDeleteTreeW", RegistryKeyName(root, path), status);
  return std::nullopt;
}

}  // namespace ferrox::win32
