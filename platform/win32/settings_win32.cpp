#include "platform/win32/settings_win32.h"

#include <windows.h>

#include <cwchar>
#include <iterator>
#include <vector>

#include "engine/decimal_text.h"
#include "engine/secure_wipe.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {
namespace {

// Both string types, read as stored: the expansion is done here, where its buffer is
// under this code's control and wiped.
constexpr DWORD kStringTypesAsStored = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
// A value that keeps growing faster than it can be read is given up on after this.
constexpr int kReadAttempts = 16;

// The buffers of a registry read and of the expansion hold the secret too; they are
// wiped on every path.
class WipedBuffer {
 public:
  explicit WipedBuffer(std::size_t units) : units_(units, L'\0') {}
  ~WipedBuffer() { SecureWipe(units_.data(), units_.size() * sizeof(wchar_t)); }
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;
  wchar_t* Data() { return units_.data(); }
  std::size_t Size() const { return units_.size(); }

 private:
  std::vector<wchar_t> units_;
};

std::u16string TypeName(DWORD type) {
  // Indexed by the type's number.
  static constexpr const char16_t* kNames[] = {u"REG_NONE",
                                               u"REG_SZ",
                                               u"REG_EXPAND_SZ",
                                               u"REG_BINARY",
                                               u"REG_DWORD",
                                               u"REG_DWORD_BIG_ENDIAN",
                                               u"REG_LINK",
                                               u"REG_MULTI_SZ",
                                               u"REG_RESOURCE_LIST",
                                               u"REG_FULL_RESOURCE_DESCRIPTOR",
                                               u"REG_RESOURCE_REQUIREMENTS_LIST",
                                               u"REG_QWORD"};
  if (type < std::size(kNames)) return kNames[type];
  return u"с номером " + DecimalText(type);
}

using Problem = std::optional<std::u16string>;

std::u16string Text(const wchar_t* text) { return FromWide(text, wcslen(text)); }

// Names the setting and what is wrong with it, never its content.
Problem Unreadable(const std::u16string& what) {
  return u"Пароль по умолчанию не прочитан: значение " + Text(kDefaultPasswordValueName) +
         u" в разделе реестра HKEY_CURRENT_USER\\" + Text(kSettingsKeyPath) + u" " + what +
         u". Поле пароля оставлено пустым.";
}

// Copied straight into `password`, so that no temporary string holds the text.
void Assign(std::u16string& password, const wchar_t* text, std::size_t length) {
  password.assign(reinterpret_cast<const char16_t*>(text), length);
}

Problem Expand(const wchar_t* stored, std::u16string& password) {
  DWORD units = ::ExpandEnvironmentStringsW(stored, nullptr, 0);
  for (int attempt = 0; attempt < kReadAttempts && units != 0; ++attempt) {
    WipedBuffer expanded(units);
    const DWORD needed = ::ExpandEnvironmentStringsW(stored, expanded.Data(), units);
    if (needed == 0) break;
    if (needed <= units) {
      Assign(password, expanded.Data(), wcsnlen(expanded.Data(), expanded.Size()));
      return std::nullopt;
    }
    units = needed;
  }
  return Unreadable(u"не раскрывается (ExpandEnvironmentStringsW: " + SystemErrorText(::GetLastError()) + u")");
}

// The text of a value read as stored: `bytes` bytes at `buffer`, which has room for one
// more unit. A string value ends at its first zero, as the system reads it, whether or
// not it was stored with one.
Problem TakeStored(DWORD type, WipedBuffer& buffer, DWORD bytes, std::u16string& password) {
  if (bytes % sizeof(wchar_t) != 0) return Unreadable(u"содержит нечётное число байтов");
  wchar_t* text = buffer.Data();
  const std::size_t length = wcsnlen(text, bytes / sizeof(wchar_t));
  text[length] = L'\0';
  if (type == REG_EXPAND_SZ) return Expand(text, password);
  Assign(password, text, length);
  return std::nullopt;
}

LSTATUS ReadValue(DWORD& type, void* data, DWORD& bytes) {
  return ::RegGetValueW(HKEY_CURRENT_USER, kSettingsKeyPath, kDefaultPasswordValueName, kStringTypesAsStored, &type,
                        data, &bytes);
}

Problem Read(std::u16string& password) {
  LSTATUS status = ERROR_MORE_DATA;
  DWORD type = REG_NONE;
  for (int attempt = 0; attempt < kReadAttempts && status == ERROR_MORE_DATA; ++attempt) {
    DWORD bytes = 0;
    status = ReadValue(type, nullptr, bytes);
    if (status != ERROR_SUCCESS) break;
    // One unit more than offered, so that a terminator always fits after the text.
    WipedBuffer buffer(bytes / sizeof(wchar_t) + 2);
    bytes = static_cast<DWORD>((buffer.Size() - 1) * sizeof(wchar_t));
    status = ReadValue(type, buffer.Data(), bytes);
    // ERROR_MORE_DATA: the value grew between the two reads; it is read again.
    if (status == ERROR_SUCCESS) return TakeStored(type, buffer, bytes, password);
  }
  switch (status) {
    case ERROR_FILE_NOT_FOUND:
      password = kBuiltInDefaultPassword;
      return std::nullopt;
    case ERROR_UNSUPPORTED_TYPE:
      return Unreadable(u"имеет тип " + TypeName(type) + u", а не REG_SZ или REG_EXPAND_SZ");
    default:
      return Unreadable(u"не читается (RegGetValueW: " + SystemErrorText(static_cast<DWORD>(status)) + u")");
  }
}

}  // namespace

DefaultPasswordSetting ReadDefaultPassword() {
  DefaultPasswordSetting setting;
  setting.problem = Read(setting.password);
  if (setting.problem) SecureWipe(setting.password);
  return setting;
}

}  // namespace ferrox::win32
