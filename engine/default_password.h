#pragma once
// The password the desktop program starts with when the user has set none of their
// own; files encrypted without changing it need exactly this text.
#include <string_view>

namespace ferrox {

inline constexpr std::u16string_view kBuiltInDefaultPassword = u"парольпоумолчанию";

}  // namespace ferrox
