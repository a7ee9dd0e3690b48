#pragma once
// Text is UTF-16 inside the program; UTF-8 stands at the boundaries where the system
// speaks bytes (POSIX paths, the console tool's arguments, passwords read from files).
#include <optional>
#include <string>
#include <string_view>

namespace ferrox {

// Nothing when the text is not well-formed UTF-16 (an unpaired surrogate) or holds a
// NUL: either would name some other file than the one meant.
std::optional<std::string> Utf16ToUtf8(const std::u16string& text);

// The code units exactly as encoded, with no normalisation. Nothing when the bytes are
// not well-formed UTF-8 (overlong forms, encoded surrogates, values beyond U+10FFFF,
// cut-off sequences) or hold a NUL.
std::optional<std::u16string> Utf8ToUtf16(std::string_view bytes);

}  // namespace ferrox
