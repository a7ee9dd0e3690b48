#include "platform/win32/action_platform_win32.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/long_path_win32.h"
#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {
namespace {

bool IsDirectory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// A link leads to a file when that file can be opened for reading, or when another
// program holds it so that the open fails with a sharing violation. A link to a folder
// cannot be opened this way (that would need FILE_FLAG_BACKUP_SEMANTICS), so it does
// not count.
bool LinkLeadsToFile(const std::u16string& path) {
  const UniqueHandle file(::CreateFileW(Wide(FileCallPath(path)), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) return true;
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

bool FindEntry(const std::u16string& path, WIN32_FIND_DATAW& found) {
  const UniqueFindHandle search(::FindFirstFileW(Wide(FileCallPath(path)), &found));
  return search.Valid();
}

}  // namespace

bool Win32ActionPlatform::MoveWithoutReplace(const std::u16string& from, const std::u16string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the call fails when anything bears the new name.
  return ::MoveFileW(Wide(FileCallPath(from)), Wide(FileCallPath(to))) != 0;
}

bool Win32ActionPlatform::FileExists(const std::u16string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(FileCallPath(path)));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Some files held open by the system refuse even their attributes; the directory
    // search still lists them.
    const DWORD error = ::GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return false;
    WIN32_FIND_DATAW found{};
    return FindEntry(path, found) && !IsDirectory(found.dwFileAttributes);
  }
  if (IsDirectory(attributes)) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return LinkLeadsToFile(path);
  return true;
}

bool Win32ActionPlatform::NameTaken(const std::u16string& path) {
  // A dangling link has attributes of its own, and the search lists it as well.
  if (::GetFileAttributesW(Wide(FileCallPath(path))) != INVALID_FILE_ATTRIBUTES) return true;
  WIN32_FIND_DATAW found{};
  return FindEntry(path, found);
}

std::optional<std::uint64_t> Win32ActionPlatform::ProbeSize(const std::u16string& path) {
  WIN32_FIND_DATAW found{};
  if (!FindEntry(path, found)) return std::nullopt;
  return (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
}

void Win32ActionPlatform::ShellOpen(const std::u16string& path) {
  const std::u16string name = ShellPath(path);
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof(request);
  // The program ends soon after the last file: without this the shell may still be
  // handing the file over (DDE, delegate-execute handlers) when the process is gone,
  // and the launch is lost. The caller has initialised COM on this thread.
  request.fMask = SEE_MASK_NOASYNC;
  request.lpVerb = L"open";
  request.lpFile = Wide(name);
  request.nShow = SW_SHOWNORMAL;
  // Whether an application took the file is not the action's concern.
  ::ShellExecuteExW(&request);
}

}  // namespace ferrox::win32
