#include "platform/win32/settings_win32.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "engine/secure_wipe.h"
#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {
namespace {

// The buffer of a registry read holds the secret too; it is wiped on every path.
class WipedBuffer {
 public:
  explicit WipedBuffer(std::size_t units) : units_(units) {}
  ~WipedBuffer() { SecureWipe(units_.data(), units_.size() * sizeof(wchar_t)); }
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;
  wchar_t* Data() { return units_.data(); }
  std::size_t Size() const { return units_.size(); }

 private:
  std::vector<wchar_t> units_;
};

}  // namespace

std::u16string ReadDefaultPassword() {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_QUERY_VALUE, &opened) == ERROR_SUCCESS) {
    const UniqueRegistryKey key(opened);
    DWORD type = 0;
    DWORD bytes = 0;
    if (::RegQueryValueExW(key.Get(), kDefaultPasswordValueName, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        type == REG_SZ) {
      // One spare unit, since the stored value need not end in a zero.
      WipedBuffer buffer(bytes / sizeof(wchar_t) + 1);
      DWORD size = static_cast<DWORD>((buffer.Size() - 1) * sizeof(wchar_t));
      if (::RegQueryValueExW(key.Get(), kDefaultPasswordValueName, nullptr, &type,
                             reinterpret_cast<BYTE*>(buffer.Data()), &size) == ERROR_SUCCESS &&
          type == REG_SZ) {
        // A string value ends at its first zero, as the system reads it.
        const wchar_t* begin = buffer.Data();
        const wchar_t* end = std::find(begin, begin + size / sizeof(wchar_t), L'\0');
        return FromWide(begin, static_cast<std::size_t>(end - begin));
      }
    }
  }
  return std::u16string(kBuiltInDefaultPassword);
}

}  // namespace ferrox::win32
