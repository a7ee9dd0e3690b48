#include "platform/win32/full_path_win32.h"

#include <windows.h>

#include <vector>

#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {

std::u16string FullPathName(const std::u16string& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  // Another thread may change the current folder between the calls; each retry asks
  // for the size the last answer needed.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length = ::GetFullPathNameW(Wide(path), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) break;
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    buffer.resize(length);
  }
  return path;
}

}  // namespace ferrox::win32
