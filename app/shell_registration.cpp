/*
 * Writes, deletes and reports the shell keys through a RegistryLayer. InstallShellKeys tries the
 * classes root and then the user's classes, stopping at the first root where WriteKeys stores
 * every key. RemoveShellKeys deletes the trees from both roots. WriteKeys opens one key, writes it
 * and closes it before moving to the next, so the layer holds at most one open key at a time.
 */
#include "app/shell_registration.h"


#include "app/shell_keys.h"

namespace ferrox {
namespace {

RegistryStatus WriteKeys(RegistryLayer& registry, RegistryRoot root, const std::vector<ShellKey>& keys) {
  for (const ShellKey& key : keys) {
    // A failed open returns at once, without calling CloseKey.
    if (RegistryStatus status = registry.OpenOrCreateKey(root, key.path)) return status;
    RegistryStatus status = registry.WriteDefaultString(key.value);
    // Closed before the write's status is checked, so a failed write still leaves no key open.
    registry.CloseKey();
    if (status) return status;
  }
  return std::nullopt;
}

}  // namespace

std::u16string RegistryKeyName(RegistryRoot root, std::u16string_view path) {
  // Only kClassesRoot maps to HKEY_CLASSES_ROOT; any other root maps to the user's
  // Software\Classes.
  std::u16string name = root == RegistryRoot::kClassesRoot ? u"HKEY_CLASSES_ROOT\\"
                                                            : u"HKEY_CURRENT_USER\\Software\\Classes\\";
  name += path;
  return name;
}

InstallResult InstallShellKeys(RegistryLayer& registry, std::u16string_view programPath,
                               std::u16string_view makerAddress) {
  const std::vector<ShellKey> keys = ShellKeysToInstall(programPath, makerAddress);
  InstallResult result;
  for (RegistryRoot root : {RegistryRoot::kClassesRoot, RegistryRoot::kCurrentUserClasses}) {
    RegistryStatus status = WriteKeys(registry, root, keys);
    if (!status) {
      // When the fallback root succeeds, errors still holds the classes root's refusal.
      result.installed = true;
      result.root = root;
      return result;
    }
    // When both roots refuse, the result holds two errors and installed stays false.
    result.errors.push_back(std::move(*status));
  }
  return result;
}

void RemoveShellKeys(RegistryLayer& registry) {
  for (RegistryRoot root : {RegistryRoot::kCurrentUserClasses, RegistryRoot::kClassesRoot}) {
    // The status of each deletion is ignored, so a missing key or a refusal does not stop the
    // rest.
    for (std::u16string_view key : kShellKeysToRemove) registry.DeleteTree(root, key);
  }
}

std::u16string InstallErrorText(const std::vector<RegistryError>& errors) {
  std::u16string text;
  for (const RegistryError& error : errors) {
    // Each error takes two lines, the key and then "api: message"; errors after the first begin on
    // a new line.
    if (!text.empty()) text += u"\n";
    text += error.key;
    text += u"\n";
    text += error.api;
    text += u": ";
    text += error.message;
  }
  return text;
}

}  // namespace ferrox
