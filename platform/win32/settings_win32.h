#pragma once
// The program's one setting: the default password, the text the password field starts
// with. A per-user registry value overrides the built-in text.
#include <string>
#include <string_view>

#include "engine/default_password.h"

namespace ferrox::win32 {

// HKEY_CURRENT_USER\Software\Ferrox, value "DefaultPassword" (REG_SZ).
inline constexpr wchar_t kSettingsKeyPath[] = L"Software\\Ferrox";
inline constexpr wchar_t kDefaultPasswordValueName[] = L"DefaultPassword";
// Used when the value is absent or not a string.
using ferrox::kBuiltInDefaultPassword;

// The default password; the caller wipes the result (SecureWipe) when done with it.
std::u16string ReadDefaultPassword();

}  // namespace ferrox::win32
