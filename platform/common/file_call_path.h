#pragma once
// Windows file calls refuse a name of MAX_PATH (260) code units or more unless it is in
// the extended-length form "\\?\", which the system passes on as it stands, without
// making it full or turning "/" into "\". So a long name is made full first (by the
// system), then given that form; shorter names go to the calls as the user gave them.
#include <cstddef>
#include <string>
#include <string_view>

namespace ferrox {

inline constexpr std::size_t kMaxPathLength = 260;

// The name to hand to the file calls for `path`, given `fullPath`, its full form as
// GetFullPathNameW gives it: `path` itself when the full path is shorter than
// kMaxPathLength, when `path` is already in the extended-length or the device form, or
// when the full path is neither a drive path nor a UNC path; otherwise the full path in
// the extended-length form: "\\?\C:\..." for a drive path, "\\?\UNC\server\share\..."
// for a UNC path.
std::u16string FileCallPath(std::u16string_view path, std::u16string_view fullPath);

// The ordinary form of a path that may be in the extended-length form: "\\?\C:\..."
// becomes "C:\...", "\\?\UNC\server\..." becomes "\\server\..."; any other path stays.
std::u16string WithoutExtendedPrefix(std::u16string_view path);

}  // namespace ferrox
