/*
 * Keeps one journal per data file, plus a per-user registry list of unfinished work. Every journal
 * name is first made full with GetFullPathNameW and then put in the "\\?\" long form. Create puts
 * a new journal beside the data file; it falls back to a mirrored path under the per-user folder
 * only when that fails for a reason other than an existing journal. Open looks beside the file
 * first, then per user. Remove deletes both and prunes emptied per-user folders. Remember, Forget
 * and ListPending keep the registry list, and Remember flushes before it returns.
 */
#include "platform/win32/journal_store_win32.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/common/pending_record.h"
#include "platform/win32/file_access_win32.h"
#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {
namespace {

constexpr char16_t kLongPathPrefix[] = u"\\\\?\\";
constexpr char16_t kLongUncPrefix[] = u"\\\\?\\UNC\\";
constexpr wchar_t kPerUserSubfolder[] = L"\\Ferrox\\journals";

bool StartsWith(const std::u16string& text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

// The full path of `path` (GetFullPathNameW: relative parts resolved, '/' made '\').
std::u16string FullPath(const std::u16string& path) {
  // A name with an embedded NUL would be cut short by the system and name another file, so it gets
  // no full path, like the empty name.
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return {};
  // A name already in "\\?\" form is returned as it stands, since the system does no normalisation
  // of such names.
  if (StartsWith(path, kLongPathPrefix)) return path;
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetFullPathNameW(Wide(path), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return {};
    if (length < buffer.size()) return FromWide(buffer.data(), length);
    // When the buffer is too small, the returned length counts the terminating NUL, so one more
    // unit is added only as a margin for a name that changes between calls.
    buffer.resize(length + 1);
  }
}

// The same full path in the form that lifts the MAX_PATH limit.
std::u16string LongForm(const std::u16string& full) {
  if (full.empty() || StartsWith(full, kLongPathPrefix)) return full;
  // A UNC name keeps its server and share after the prefix: "\\server\share\a" becomes
  // "\\?\UNC\server\share\a", while "C:\x" becomes "\\?\C:\x".
  if (StartsWith(full, u"\\\\")) return kLongUncPrefix + full.substr(2);
  return kLongPathPrefix + full;
}

// The data file's full path as a relative path below the per-user folder: the drive's
// letter or "UNC" first, then the path's own folders and name. Empty for a path that has
// no such form (a device, a name with a stream).
std::u16string MirrorOf(const std::u16string& full) {
  std::u16string rest;
  if (StartsWith(full, kLongUncPrefix)) {
    // Already in long UNC form: "\\?\UNC\srv\sh\a.txt" gives "UNC\srv\sh\a.txt".
    rest = u"UNC\\" + full.substr(std::char_traits<char16_t>::length(kLongUncPrefix));
  } else {
    // The plain "\\?\" prefix is four units long; dropping it lets one test serve both forms.
    const std::u16string plain = StartsWith(full, kLongPathPrefix) ? full.substr(4) : full;
    if (StartsWith(plain, u"\\\\")) {
      rest = u"UNC\\" + plain.substr(2);
    } else if (plain.size() > 3 && plain[1] == u':' && plain[2] == u'\\' &&
               ((plain[0] >= u'A' && plain[0] <= u'Z') || (plain[0] >= u'a' && plain[0] <= u'z'))) {
      // The colon is dropped, so "C:\dir\a.txt" gives "C\dir\a.txt".
      rest = std::u16string(1, plain[0]) + plain.substr(2);
    }
  }
  // Any colon left after the drive letter is gone (such as "a.txt:s") yields no mirror, and so
  // does a name ending in a folder separator. Either would make the per-user name point somewhere
  // other than a plain file.
  if (rest.empty() || rest.find(u':') != std::u16string::npos || rest.back() == u'\\') return {};
  return rest;
}

std::u16string LocalAppDataFolder() {
  PWSTR folder = nullptr;
  std::u16string result;
  // On failure the result stays empty; the constructor then keeps an empty per-user folder, and
  // PerUserPath gives nothing.
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) {
    result = FromWide(folder, wcslen(folder)) + FromWide(kPerUserSubfolder, wcslen(kPerUserSubfolder));
  }
  ::CoTaskMemFree(folder);
  return result;
}

std::u16string ParentOf(const std::u16string& path) {
  const std::size_t slash = path.rfind(u'\\');
  // A name without a separator has no parent; the empty result stops both the folder creation and
  // the folder removal.
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// Creates `folder` and every missing folder above it.
bool CreateFolders(const std::u16string& folder) {
  if (folder.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(Wide(folder));
  // A name that exists counts as success only when it is a folder; a file of that name makes
  // creation fail.
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const std::u16string parent = ParentOf(folder);
  // The climb stops below the long-name prefix: once the parent ends in "?" (the "\\?" of
  // "\\?\C:"), no further parent is created.
  if (parent.size() < folder.size() && !parent.empty() && parent.back() != u'?' && !CreateFolders(parent)) {
    return false;
  }
  // Another process may create the same folder between the check and this call, so
  // ERROR_ALREADY_EXISTS counts as success.
  return ::CreateDirectoryW(Wide(folder), nullptr) != FALSE || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The journal is written by one process at a time; others may read it.
UniqueHandle OpenJournal(const std::u16string& path, DWORD disposition, DWORD attributes) {
  // With read sharing only, a second process that asks for write access while one holds the
  // journal fails with a sharing violation, not with "missing".
  return UniqueHandle(::CreateFileW(Wide(path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                    attributes, nullptr));
}

bool Exists(const std::u16string& path) {
  return !path.empty() && ::GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

Win32JournalStore::Win32JournalStore()
    : Win32JournalStore(LocalAppDataFolder(), FromWide(kPendingWorkKeyPath, wcslen(kPendingWorkKeyPath))) {}

// The per-user folder is stored in the same full, long form as the journal names, so that Remove
// can compare lengths along the same prefix.
Win32JournalStore::Win32JournalStore(std::u16string perUserFolder, std::u16string listKeyPath)
    : perUserFolder_(LongForm(FullPath(perUserFolder))), listKeyPath_(std::move(listKeyPath)) {}

std::u16string Win32JournalStore::BesidePath(const std::u16string& dataPath) const {
  const std::u16string full = FullPath(dataPath);
  // A full name ending in "\" is a folder and gets no journal. "C:\dir\a.txt" gives
  // "\\?\C:\dir\a.txt.fxjournal".
  return full.empty() || full.back() == u'\\' ? std::u16string() : LongForm(full) + kJournalSuffix;
}

std::u16string Win32JournalStore::PerUserPath(const std::u16string& dataPath) const {
  const std::u16string mirror = MirrorOf(FullPath(dataPath));
  if (perUserFolder_.empty() || mirror.empty()) return {};
  return perUserFolder_ + u"\\" + mirror + kJournalSuffix;
}

std::unique_ptr<OpenedFile> Win32JournalStore::Create(const std::u16string& dataPath) {
  const std::u16string beside = BesidePath(dataPath);
  const std::u16string perUser = PerUserPath(dataPath);
  // One journal per file: an existing one, in either place, is never replaced.
  if (beside.empty() || Exists(perUser)) return nullptr;
  // CREATE_NEW fails rather than truncate, so an existing journal beside the file is detected
  // here, through the error code.
  if (UniqueHandle handle = OpenJournal(beside, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN)) {
    return WrapOpenedFile(std::move(handle));
  }
  const DWORD error = ::GetLastError();
  // An existing journal, or no per-user name to fall back to, ends the attempt. Any other failure
  // moves on to the per-user folder.
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || perUser.empty()) return nullptr;
  // The data file's folder refuses new files (read-only medium, no rights).
  if (!CreateFolders(ParentOf(perUser))) return nullptr;
  return WrapOpenedFile(OpenJournal(perUser, CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
}

FoundJournal Win32JournalStore::Open(const std::u16string& dataPath) {
  FoundJournal found;
  // The place beside the file is tried first, matching the order in which Create prefers it.
  for (const std::u16string& path : {BesidePath(dataPath), PerUserPath(dataPath)}) {
    if (path.empty()) continue;
    UniqueHandle handle = OpenJournal(path, OPEN_EXISTING, 0);
    if (handle) {
      found.state = FoundJournal::State::kOpened;
      found.file = WrapOpenedFile(std::move(handle));
      return found;
    }
    // Only "not found" moves on to the next place. Any other error, such as a sharing violation
    // while another process writes the journal, reports it as unreadable instead of looking
    // further, so that a second journal is not mistaken for the first.
    if (!IsMissing(::GetLastError())) {
      found.state = FoundJournal::State::kUnreadable;
      return found;
    }
  }
  // Neither place holds a journal: the result stays as default-constructed.
  return found;
}

bool Win32JournalStore::Remove(const std::u16string& dataPath) {
  bool gone = true;
  for (const std::u16string& path : {BesidePath(dataPath), PerUserPath(dataPath)}) {
    if (path.empty()) continue;
    // A journal that is already missing counts as removed; any other failed delete makes the
    // result false, but the other place is still tried.
    if (!::DeleteFileW(Wide(path)) && !IsMissing(::GetLastError())) gone = false;
  }
  // Folders of the per-user tree that are left empty go too; the first that is not
  // empty (or is the tree's root) stops the climb.
  const std::u16string perUser = PerUserPath(dataPath);
  // The climb stops once the folder is no longer longer than the root. With
  // ...\journals\C\dir\a.txt.fxjournal it tries ...\journals\C\dir, then ...\journals\C. An empty
  // per-user name gives an empty parent, so the loop does not run.
  for (std::u16string folder = ParentOf(perUser); folder.size() > perUserFolder_.size(); folder = ParentOf(folder)) {
    // RemoveDirectoryW fails on a folder that still holds entries, which ends the climb.
    if (!::RemoveDirectoryW(Wide(folder))) break;
  }
  return gone;
}

bool Win32JournalStore::Remember(const PendingWork& work) {
  // The value name is the data path handed over as a NUL-terminated string, so an empty name or
  // one with an embedded NUL is refused.
  if (work.dataPath.empty() || work.dataPath.find(u'\0') != std::u16string::npos) return false;
  HKEY opened = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, Wide(listKeyPath_), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &opened, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const UniqueRegistryKey key(opened);
  const std::vector<std::uint8_t> record = EncodePendingRecord(work);
  if (::RegSetValueExW(key.Get(), Wide(work.dataPath), 0, REG_BINARY, record.data(),
                       static_cast<DWORD>(record.size())) != ERROR_SUCCESS) {
    return false;
  }
  // The system writes registry changes to the disk on its own time; the entry must be
  // there before the first data write.
  return ::RegFlushKey(key.Get()) == ERROR_SUCCESS;
}

bool Win32JournalStore::Forget(const std::u16string& dataPath) {
  HKEY opened = nullptr;
  const LSTATUS status = ::RegOpenKeyExW(HKEY_CURRENT_USER, Wide(listKeyPath_), 0, KEY_SET_VALUE, &opened);
  // With no list key there is nothing to forget, which counts as success.
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_SUCCESS) return false;
  const UniqueRegistryKey key(opened);
  const LSTATUS deleted = ::RegDeleteValueW(key.Get(), Wide(dataPath));
  // A value that is already gone also counts as forgotten.
  if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) return false;
  return ::RegFlushKey(key.Get()) == ERROR_SUCCESS;
}

std::vector<PendingWork> Win32JournalStore::ListPending() {
  std::vector<PendingWork> list;
  HKEY opened = nullptr;
  // A missing or unopenable key gives an empty list rather than an error.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, Wide(listKeyPath_), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
    return list;
  }
  const UniqueRegistryKey key(opened);
  DWORD count = 0;
  DWORD longestName = 0;
  DWORD longestData = 0;
  if (::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
    return list;
  }
  // The longest value name comes back in characters without its terminator, hence one more; the
  // data buffer is at least one byte, so its pointer is never null.
  std::vector<wchar_t> name(longestName + 1);
  std::vector<std::uint8_t> data(std::max<DWORD>(longestData, 1));
  for (DWORD index = 0; index < count; ++index) {
    // RegEnumValueW overwrites both sizes on each call, so they are reset to the full buffers
    // every time.
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (::RegEnumValueW(key.Get(), index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) !=
            ERROR_SUCCESS ||
        type != REG_BINARY || nameLength == 0) {
      continue;
    }
    std::optional<PendingWork> work = DecodePendingRecord(data.data(), dataSize);
    if (!work) continue;
    // The stored record does not carry the path; it is taken from the value's name, whose returned
    // length excludes the terminator.
    work->dataPath = FromWide(name.data(), nameLength);
    list.push_back(std::move(*work));
  }
  return list;
}

}  // namespace ferrox::win32
