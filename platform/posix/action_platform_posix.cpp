#include "platform/posix/action_platform_posix.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <fcntl.h>
#endif

#include "engine/utf8.h"

namespace ferrox::posix {
namespace {

// The exclusive rename where the system has one; otherwise a new link that fails on an
// existing name, then the old name removed. EINVAL from the exclusive call means the
// file system does not offer it.
int RenameExclusive(const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#elif defined(__APPLE__) && defined(RENAME_EXCL)
  if (::renamex_np(from, to, RENAME_EXCL) == 0) return 0;
  if (errno != ENOTSUP) return errno;
#endif
  if (::link(from, to) != 0) return errno;
  if (::unlink(from) != 0) {
    const int error = errno;
    ::unlink(to);
    return error;
  }
  return 0;
}

}  // namespace

bool PosixActionPlatform::MoveWithoutReplace(const std::u16string& from, const std::u16string& to) {
  const std::optional<std::string> source = Utf16ToUtf8(from);
  const std::optional<std::string> target = Utf16ToUtf8(to);
  const int error = source && target ? RenameExclusive(source->c_str(), target->c_str()) : EINVAL;
  // The caller may ask errno why.
  errno = error;
  return error == 0;
}

bool PosixActionPlatform::FileExists(const std::u16string& path) {
  const std::optional<std::string> name = Utf16ToUtf8(path);
  struct stat status {};
  return name && ::stat(name->c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool PosixActionPlatform::NameTaken(const std::u16string& path) {
  const std::optional<std::string> name = Utf16ToUtf8(path);
  if (!name) return true;  // no file could be given this name
  struct stat status {};
  // Anything but a plain "no such entry" may hide one (a folder without search right).
  return ::lstat(name->c_str(), &status) == 0 || errno != ENOENT;
}

std::optional<std::uint64_t> PosixActionPlatform::ProbeSize(const std::u16string& path) {
  const std::optional<std::string> name = Utf16ToUtf8(path);
  struct stat status {};
  if (!name || ::stat(name->c_str(), &status) != 0 || status.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

void PosixActionPlatform::ShellOpen(const std::u16string&) {}

}  // namespace ferrox::posix
