#pragma once
// Names for the file calls and the shell that work at any length (see
// platform/common/file_call_path.h).
#include <string>

namespace ferrox::win32 {

// The name to hand to CreateFileW, MoveFileW, FindFirstFileW and GetFileAttributesW
// for a path of the list: the path itself while its full form is shorter than
// MAX_PATH, otherwise the full form in the extended-length form "\\?\".
std::u16string FileCallPath(const std::u16string& path);

// The name to hand to the shell's "open" verb, which takes no extended-length form: the
// path itself while its full form is shorter than MAX_PATH; otherwise, where the folders
// have short (8.3) names that bring it under MAX_PATH, the folders' short form followed
// by the file's own name (its extension chooses the application); else the path itself.
std::u16string ShellPath(const std::u16string& path);

}  // namespace ferrox::win32
