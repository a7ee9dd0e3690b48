#pragma once
// The fixed texts of start-up, as the program shows them (odd spellings included).
#include <string_view>

namespace ferrox {

// Followed by the maker's web address.
inline constexpr std::u16string_view kApplicationTitlePrefix = u"Прграмма для шифрования файлов от ";
inline constexpr std::u16string_view kInstalledMessage = u"Программа установлена!";

// Names the instance mutex, a bare name in the session's namespace.
inline constexpr std::u16string_view kInstanceMutexName = u"Ferrox";

}  // namespace ferrox
