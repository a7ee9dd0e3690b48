#pragma once
// Full paths as the system makes them for this process.
#include <string>

namespace ferrox::win32 {

// The full path that `path` names here: a relative path is taken against the process's
// current folder (or the current folder of the drive it names), and the system's
// normalisation applies ("." and ".." folded, "/" as "\", trailing dots and blanks of
// the last name dropped). `path` itself when the system makes none (the empty text).
std::u16string FullPathName(const std::u16string& path);

}  // namespace ferrox::win32
