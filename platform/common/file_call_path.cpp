/*
 * Turns a user's path into the name given to Windows file calls, and back again. FileCallPath adds
 * the extended-length prefix only when the full path reaches kMaxPathLength and is a drive or UNC
 * path. WithoutExtendedPrefix removes that prefix again.
 */
#include "platform/common/file_call_path.h"

namespace ferrox {
namespace {

constexpr std::u16string_view kExtendedPrefix = u"\\\\?\\";
constexpr std::u16string_view kDevicePrefix = u"\\\\.\\";
constexpr std::u16string_view kUncPrefix = u"\\\\";
constexpr std::u16string_view kExtendedUncPrefix = u"\\\\?\\UNC\\";

bool IsLatinLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsDrivePath(std::u16string_view path) {
  return path.size() >= 3 && IsLatinLetter(path[0]) && path[1] == u':' && path[2] == u'\\';
}

}  // namespace

std::u16string FileCallPath(std::u16string_view path, std::u16string_view fullPath) {
  // The device form "\\.\" counts as already prefixed, so it is passed on unchanged however long
  // it is.
  const bool alreadyExtended = path.starts_with(kExtendedPrefix) || path.starts_with(kDevicePrefix);
  if (alreadyExtended || fullPath.size() < kMaxPathLength) return std::u16string(path);
  if (IsDrivePath(fullPath)) return std::u16string(kExtendedPrefix) + std::u16string(fullPath);
  // "\\?\" and "\\.\" also begin with "\\", so both are ruled out before the path is taken as UNC.
  // For example, "\\server\share\f" becomes "\\?\UNC\server\share\f".
  if (fullPath.starts_with(kUncPrefix) && !fullPath.starts_with(kExtendedPrefix) &&
      !fullPath.starts_with(kDevicePrefix)) {
    return std::u16string(kExtendedUncPrefix) + std::u16string(fullPath.substr(kUncPrefix.size()));
  }
  return std::u16string(path);
}

std::u16string WithoutExtendedPrefix(std::u16string_view path) {
  if (path.starts_with(kExtendedUncPrefix)) {
    return std::u16string(kUncPrefix) + std::u16string(path.substr(kExtendedUncPrefix.size()));
  }
  // Any other extended-length path, one not followed by a drive path, is returned as it stands.
  if (path.starts_with(kExtendedPrefix) && IsDrivePath(path.substr(kExtendedPrefix.size()))) {
    return std::u16string(path.substr(kExtendedPrefix.size()));
  }
  return std::u16string(path);
}

}  // namespace ferrox
