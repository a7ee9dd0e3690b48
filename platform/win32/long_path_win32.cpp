#include "platform/win32/long_path_win32.h"

#include <windows.h>

#include <vector>

#include "platform/rules/file_call_path.h"
#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {
namespace {

// Calls a system function that fills a buffer and gives the length written, or the
// size needed (terminating zero included) when the buffer is too small, or 0 on failure.
template <typename Fill>
std::u16string FilledBy(std::size_t firstGuess, Fill fill) {
  std::vector<wchar_t> buffer(firstGuess);
  for (;;) {
    const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    buffer.resize(length);
  }
}

// The full form of the path as the system makes it ("." and ".." resolved, "/" turned
// into "\", trailing dots and spaces of names dropped); empty when the system refuses.
std::u16string FullPath(const std::u16string& path) {
  return FilledBy(path.size() + MAX_PATH, [&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(Wide(path), size, buffer, nullptr);
  });
}

}  // namespace

std::u16string FileCallPath(const std::u16string& path) { return ::ferrox::FileCallPath(path, FullPath(path)); }

std::u16string ShellPath(const std::u16string& path) {
  const std::u16string full = FullPath(path);
  if (full.size() < kMaxPathLength) return path;
  const std::size_t separator = full.find_last_of(u'\\');
  if (separator == std::u16string::npos) return path;
  const std::u16string folder = FileCallPath(full.substr(0, separator));
  const std::u16string shortFolder = FilledBy(folder.size() + 1, [&](wchar_t* buffer, DWORD size) {
    return ::GetShortPathNameW(Wide(folder), buffer, size);
  });
  if (shortFolder.empty()) return path;
  std::u16string shortened = WithoutExtendedPrefix(shortFolder) + full.substr(separator);
  return shortened.size() < kMaxPathLength ? shortened : path;
}

}  // namespace ferrox::win32
