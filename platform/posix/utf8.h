#pragma once
// Paths are UTF-16 in the program and bytes on POSIX systems; UTF-8 stands between.
#include <optional>
#include <string>

namespace ferrox::posix {

// Nothing when the text is not well-formed UTF-16 (an unpaired surrogate) or holds a
// NUL: either would name some other file than the one meant.
std::optional<std::string> Utf16ToUtf8(const std::u16string& text);

}  // namespace ferrox::posix
