/*
 * Makes names for file calls and for the shell that work at any length. File calls get the
 * system's full form from FullPathName, handed to the shared FileCallPath rule. For the shell, a
 * full name at or above kMaxPathLength is shortened by asking the system for the 8.3 form of its
 * folders only, keeping the file's own name and extension.
 */
#include "platform/win32/long_path_win32.h"

#include <windows.h>

#include <vector>

#include "platform/common/file_call_path.h"
#include "platform/win32/full_path_win32.h"
#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {
namespace {

// The short (8.3) form of an existing path; empty when the system gives none.
std::u16string ShortPathName(const std::u16string& path) {
  // A short form is rarely longer than the long one, so the path's own length plus a terminator
  // usually suffices on the first try.
  std::vector<wchar_t> buffer(path.size() + 1);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length = ::GetShortPathNameW(Wide(path), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) break;
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    buffer.resize(length);
  }
  return {};
}

}  // namespace

std::u16string FileCallPath(const std::u16string& path) { return ::ferrox::FileCallPath(path, FullPathName(path)); }

std::u16string ShellPath(const std::u16string& path) {
  const std::u16string full = FullPathName(path);
  if (full.size() < kMaxPathLength) return path;
  const std::size_t separator = full.find_last_of(u'\\');
  if (separator == std::u16string::npos) return path;
  // The folder goes through FileCallPath so that GetShortPathNameW can reach a folder beyond
  // MAX_PATH; the prefix is stripped again below, since the shell does not take it.
  const std::u16string shortFolder = ShortPathName(FileCallPath(full.substr(0, separator)));
  if (shortFolder.empty()) return path;
  std::u16string shortened = WithoutExtendedPrefix(shortFolder) + full.substr(separator);
  // When even the short folders leave the name too long, the original path is returned unchanged.
  return shortened.size() < kMaxPathLength ? shortened : path;
}

}  // namespace ferrox::win32
