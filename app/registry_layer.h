#pragma once
// What the shell registration needs of the registry: open or create a key, write its
// default string, close it, delete a key with everything below it. At most one key is
// open at a time. A failure names the system call and carries the system's own text.
#include <optional>
#include <string>
#include <string_view>

namespace ferrox {

enum class RegistryRoot {
  kClassesRoot,         // HKEY_CLASSES_ROOT
  kCurrentUserClasses,  // HKEY_CURRENT_USER\Software\Classes: the user's own part of that view
};

struct RegistryError {
  std::u16string api;      // the failing call, e.g. u"RegSetValueExW"
  std::u16string key;      // the key's full name, root included
  std::u16string message;  // the system's text for the error

  bool operator==(const RegistryError&) const = default;
};

// Empty on success.
using RegistryStatus = std::optional<RegistryError>;

class RegistryLayer {
 public:
  virtual ~RegistryLayer() = default;
  // Opens the key with full access, creating it (non-volatile) when missing; closes any
  // key still open first.
  virtual RegistryStatus OpenOrCreateKey(RegistryRoot root, std::u16string_view path) = 0;
  // Writes the open key's default value as REG_SZ; fails when no key is open.
  virtual RegistryStatus WriteDefaultString(std::u16string_view value) = 0;
  virtual void CloseKey() = 0;
  // Deletes the key and all its subkeys. A key that does not exist is an error too
  // (callers that do not care pass over it).
  virtual RegistryStatus DeleteTree(RegistryRoot root, std::u16string_view path) = 0;
};

// "HKEY_CLASSES_ROOT\<path>" and the like, for messages.
std::u16string RegistryKeyName(RegistryRoot root, std::u16string_view path);

}  // namespace ferrox
