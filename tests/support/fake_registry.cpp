/*
 * Keeps one map per root, keyed by the ASCII-folded path, with each node holding the name as first
 * created and an optional default value. OpenOrCreateKey records the one open key, and
 * WriteDefaultString writes to that key. Every registry call appends a line to the log, and
 * refusals come from the test's predicates.
 */
#include "tests/support/fake_registry.h"

namespace ferrox::test {
namespace {

// Only ASCII A to Z are lowered; every other code unit is kept, so "Ä" and "ä" stay different
// keys.
std::u16string Folded(std::u16string_view path) {
  std::u16string folded(path);
  for (char16_t& c : folded) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return folded;
}

std::u16string RootTag(RegistryRoot root) { return root == RegistryRoot::kClassesRoot ? u"HKCR " : u"HKCU "; }

}  // namespace

RegistryError FakeRegistry::Error(std::u16string api, RegistryRoot root, std::u16string_view path,
                                  std::u16string message) const {
  return RegistryError{std::move(api), RegistryKeyName(root, path), std::move(message)};
}

// Walks each backslash of the path to make every ancestor first, e.g. "a\b\c" makes "a", "a\b",
// then "a\b\c". try_emplace keeps an existing key's first name and value, and the value is only
// set when given.
void FakeRegistry::Add(RegistryRoot root, std::u16string_view path, std::optional<std::u16string> value) {
  Store& store = StoreOf(root);
  for (std::size_t end = path.find(u'\\'); end != std::u16string_view::npos; end = path.find(u'\\', end + 1)) {
    store.try_emplace(Folded(path.substr(0, end)), Node{std::u16string(path.substr(0, end)), std::nullopt});
  }
  Node& node = store.try_emplace(Folded(path), Node{std::u16string(path), std::nullopt}).first->second;
  if (value) node.value = std::move(value);
}

RegistryStatus FakeRegistry::OpenOrCreateKey(RegistryRoot root, std::u16string_view path) {
  // Cleared first, so a refused open leaves no key open and a later write fails.
  open_.reset();
  if (refuseOpen && refuseOpen(root, path)) {
    log_.push_back(u"open " + RootTag(root) + std::u16string(path) + u" refused");
    // A refused open creates nothing.
    return Error(u"RegCreateKeyExW", root, path, u"Access is denied.");
  }
  log_.push_back(u"open " + RootTag(root) + std::u16string(path));
  Add(root, path);
  open_.emplace(root, std::u16string(path));
  return std::nullopt;
}

RegistryStatus FakeRegistry::WriteDefaultString(std::u16string_view value) {
  if (!open_) {
    log_.push_back(u"write " + std::u16string(value) + u" refused");
    // The key name is empty because no key is open to name.
    return RegistryError{u"RegSetValueExW", u"", u"The handle is invalid."};
  }
  const auto& [root, path] = *open_;
  if (refuseWrite && refuseWrite(root, path)) {
    log_.push_back(u"write " + std::u16string(value) + u" refused");
    return Error(u"RegSetValueExW", root, path, u"Access is denied.");
  }
  log_.push_back(u"write " + std::u16string(value));
  StoreOf(root)[Folded(path)].value = std::u16string(value);
  return std::nullopt;
}

void FakeRegistry::CloseKey() {
  log_.push_back(u"close");
  open_.reset();
}

RegistryStatus FakeRegistry::DeleteTree(RegistryRoot root, std::u16string_view path) {
  Store& store = StoreOf(root);
  const std::u16string key = Folded(path);
  const std::u16string below = key + u"\\";
  // Refusal is checked before existence, so a refused delete of a missing key reports the refusal.
  if (refuseDelete && refuseDelete(root, path)) {
    log_.push_back(u"delete " + RootTag(root) + std::u16string(path) + u" refused");
    return Error(u"RegDeleteTreeW", root, path, u"Access is denied.");
  }
  if (store.erase(key) == 0) {
    log_.push_back(u"delete " + RootTag(root) + std::u16string(path) + u" missing");
    return Error(u"RegDeleteTreeW", root, path, u"The system cannot find the file specified.");
  }
  // Folded paths sort so that every key below `key` is contiguous from lower_bound of key plus a
  // backslash. The trailing backslash keeps "a\bc" out of a delete of "a\b".
  for (auto it = store.lower_bound(below); it != store.end() && it->first.compare(0, below.size(), below) == 0;) {
    it = store.erase(it);
  }
  log_.push_back(u"delete " + RootTag(root) + std::u16string(path));
  return std::nullopt;
}

bool FakeRegistry::Exists(RegistryRoot root, std::u16string_view path) const {
  return StoreOf(root).count(Folded(path)) != 0;
}

std::optional<std::u16string> FakeRegistry::Value(RegistryRoot root, std::u16string_view path) const {
  const Store& store = StoreOf(root);
  auto it = store.find(Folded(path));
  if (it == store.end()) return std::nullopt;
  return it->second.value;
}

std::vector<std::pair<std::u16string, std::u16string>> FakeRegistry::Keys(RegistryRoot root) const {
  std::vector<std::pair<std::u16string, std::u16string>> keys;
  // A key without a value is listed with "".
  for (const auto& [folded, node] : StoreOf(root)) keys.emplace_back(node.name, node.value.value_or(u""));
  return keys;
}

}  // namespace ferrox::test
