#pragma once
// The program's one setting: the default password, the text the password field starts
// with. A per-user registry value overrides the built-in text; a value that is there
// but cannot be read as text never lets the built-in text (which is published) stand
// in for it.
#include <optional>
#include <string>
#include <string_view>

#include "engine/default_password.h"

namespace ferrox::win32 {

// HKEY_CURRENT_USER\Software\Ferrox, value "DefaultPassword": REG_SZ, or REG_EXPAND_SZ
// whose %NAME% references are expanded.
inline constexpr wchar_t kSettingsKeyPath[] = L"Software\\Ferrox";
inline constexpr wchar_t kDefaultPasswordValueName[] = L"DefaultPassword";
// Used when the value (or its key) is absent.
using ferrox::kBuiltInDefaultPassword;

struct DefaultPasswordSetting {
  // The text the field starts with; the caller wipes it (SecureWipe) when done with it.
  std::u16string password;
  // Set when the value exists but cannot be read as text: what to tell the user (the
  // setting's place and what is wrong, never its content). The password is then empty.
  std::optional<std::u16string> problem;
};

DefaultPasswordSetting ReadDefaultPassword();

}  // namespace ferrox::win32
