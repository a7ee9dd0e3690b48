#pragma once
// An in-memory registry layer for tests: keys compared without regard to ASCII case as
// the real registry does, refusals placed where a test wants them, and a log of calls.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/registry_layer.h"

namespace ferrox::test {

class FakeRegistry : public RegistryLayer {
 public:
  // Refuse creating or opening a key (as HKEY_CLASSES_ROOT does for a user without
  // administrator rights), or writing its value.
  std::function<bool(RegistryRoot, std::u16string_view path)> refuseOpen;
  std::function<bool(RegistryRoot, std::u16string_view path)> refuseWrite;
  std::function<bool(RegistryRoot, std::u16string_view path)> refuseDelete;

  RegistryStatus OpenOrCreateKey(RegistryRoot root, std::u16string_view path) override;
  RegistryStatus WriteDefaultString(std::u16string_view value) override;
  void CloseKey() override;
  RegistryStatus DeleteTree(RegistryRoot root, std::u16string_view path) override;

  // Puts a key (and the keys above it) in place, with a value when given.
  void Add(RegistryRoot root, std::u16string_view path, std::optional<std::u16string> value = std::nullopt);
  bool Exists(RegistryRoot root, std::u16string_view path) const;
  // The key's default value; nothing when the key or its value is missing.
  std::optional<std::u16string> Value(RegistryRoot root, std::u16string_view path) const;
  // Every key under the root as it was first created, with its value ("" for none), in
  // the order of the case-folded names.
  std::vector<std::pair<std::u16string, std::u16string>> Keys(RegistryRoot root) const;

  // "open HKCR .fxen", "write <value>", "close", "delete HKCU !fxen", with "refused" or
  // "missing" appended to a failed call.
  const std::vector<std::u16string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  bool KeyOpen() const { return open_.has_value(); }

 private:
  struct Node {
    std::u16string name;  // as first created
    std::optional<std::u16string> value;
  };
  using Store = std::map<std::u16string, Node>;  // by case-folded path
  Store& StoreOf(RegistryRoot root) { return root == RegistryRoot::kClassesRoot ? classesRoot_ : userClasses_; }
  const Store& StoreOf(RegistryRoot root) const {
    return root == RegistryRoot::kClassesRoot ? classesRoot_ : userClasses_;
  }
  RegistryError Error(std::u16string api, RegistryRoot root, std::u16string_view path, std::u16string message) const;

  Store classesRoot_;
  Store userClasses_;
  std::optional<std::pair<RegistryRoot, std::u16string>> open_;
  std::vector<std::u16string> log_;
};

}  // namespace ferrox::test
