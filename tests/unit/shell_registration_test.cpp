/*
 * Tests shell registration against a registry double that logs each open, write, close and delete,
 * and can be told to refuse any of them per root and path. InstallShellKeys writes the keys from
 * ShellKeysToInstall under the classes root, stops there at the first refusal, and then writes
 * everything under the user's classes, reporting each refusal as an error with the full root name,
 * the failing API and a message. RemoveShellKeys deletes whole trees from the user's classes first
 * and then from the classes root, going past missing or refused keys.
 */
#include "app/shell_registration.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/shell_keys.h"
#include "tests/support/fake_registry.h"

namespace ferrox {
namespace {

using test::FakeRegistry;
using Keys = std::vector<std::pair<std::u16string, std::u16string>>;

constexpr RegistryRoot kHkcr = RegistryRoot::kClassesRoot;
constexpr RegistryRoot kHkcu = RegistryRoot::kCurrentUserClasses;
const std::u16string kProgram = u"C:\\Program Files\\Ferrox\\ferrox.exe";
const std::u16string kMaker = u"ferrox.example";

// The keys an installation leaves under one root, with the keys above them that had to
// be created ("*" and "*\Shell" and the inner keys of "!fxen"), sorted as the double does.
Keys InstalledKeys(const std::u16string& program) {
  // The reference is filled with Add, not InstallShellKeys, so the expected keys do not depend on
  // the code under test.
  FakeRegistry reference;
  for (const ShellKey& key : ShellKeysToInstall(program, kMaker)) reference.Add(kHkcr, key.path, key.value);
  return reference.Keys(kHkcr);
}

TEST(InstallShellKeys, WritesEachKeyOpenWriteCloseInOrderUnderTheClassesRoot) {
  FakeRegistry registry;
  const InstallResult result = InstallShellKeys(registry, kProgram, kMaker);
  EXPECT_TRUE(result.installed);
  EXPECT_EQ(result.root, kHkcr);
  EXPECT_TRUE(result.errors.empty());
  std::vector<std::u16string> expectedLog;
  for (const ShellKey& key : ShellKeysToInstall(kProgram, kMaker)) {
    expectedLog.push_back(u"open HKCR " + key.path);
    expectedLog.push_back(u"write " + key.value);
    expectedLog.push_back(u"close");
  }
  // Exactly three log lines per key: a key opened twice, written twice or left unclosed breaks the
  // match.
  EXPECT_EQ(registry.Log(), expectedLog);
  EXPECT_EQ(registry.Keys(kHkcr), InstalledKeys(kProgram));
  EXPECT_TRUE(registry.Keys(kHkcu).empty());
  EXPECT_FALSE(registry.KeyOpen());
}

TEST(InstallShellKeys, InstallingAgainOverwritesAndCreatesNothingNew) {
  FakeRegistry registry;
  InstallShellKeys(registry, u"C:\\Old\\ferrox.exe", kMaker);
  registry.Add(kHkcr, u"*\\Shell\\OtherVerb", u"other");
  InstallShellKeys(registry, kProgram, kMaker);
  Keys expected = InstalledKeys(kProgram);
  FakeRegistry withOtherVerb;
  // Keys reports a key with no value as an empty string, so those entries are added back with no
  // value to compare like with like.
  for (const auto& [path, value] : expected) withOtherVerb.Add(kHkcr, path, value.empty() ? std::nullopt : std::optional(value));
  withOtherVerb.Add(kHkcr, u"*\\Shell\\OtherVerb", u"other");
  EXPECT_EQ(registry.Keys(kHkcr), withOtherVerb.Keys(kHkcr));
}

TEST(InstallShellKeys, FallsBackToTheUsersClassesWhenTheClassesRootRefuses) {
  FakeRegistry registry;
  // Every open under the classes root fails, so the first key, ".fxen", is the one reported;
  // success under the user's classes adds no error.
  registry.refuseOpen = [](RegistryRoot root, std::u16string_view) { return root == kHkcr; };
  const InstallResult result = InstallShellKeys(registry, kProgram, kMaker);
  EXPECT_TRUE(result.installed);
  EXPECT_EQ(result.root, kHkcu);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].key, u"HKEY_CLASSES_ROOT\\.fxen");
  EXPECT_TRUE(registry.Keys(kHkcr).empty());
  EXPECT_EQ(registry.Keys(kHkcu), InstalledKeys(kProgram));
}

TEST(InstallShellKeys, ARefusalPartWayKeepsWhatWasWrittenAndWritesAllEightForTheUser) {
  FakeRegistry registry;
  // The classes root takes the file type but refuses the verbs for all files.
  registry.refuseWrite = [](RegistryRoot root, std::u16string_view path) {
    // Only paths starting with "*" are refused, so the file type keys written earlier stay and the
    // first verb key is the one reported.
    return root == kHkcr && path.substr(0, 1) == u"*";
  };
  const InstallResult result = InstallShellKeys(registry, kProgram, kMaker);
  EXPECT_TRUE(result.installed);
  EXPECT_EQ(result.root, kHkcu);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].api, u"RegSetValueExW");
  EXPECT_EQ(result.errors[0].key, u"HKEY_CLASSES_ROOT\\*\\Shell\\OpenWithCrypt");
  // The open command is the program path in quotes followed by "%1" in quotes.
  EXPECT_EQ(registry.Value(kHkcr, u"!fxen\\shell\\open\\command"), u"\"" + kProgram + u"\" \"%1\"");
  EXPECT_EQ(registry.Value(kHkcr, u"*\\Shell\\OpenWithCrypt\\command"), std::nullopt);
  EXPECT_EQ(registry.Keys(kHkcu), InstalledKeys(kProgram));
  EXPECT_FALSE(registry.KeyOpen());
}

TEST(InstallShellKeys, WhenBothPlacesRefuseItFailsWithBothMessages) {
  FakeRegistry registry;
  registry.refuseOpen = [](RegistryRoot root, std::u16string_view path) {
    // The DefaultIcon refusal applies in both roots, so the user's classes fail too, after the
    // keys written before it.
    return root == kHkcr || path == u"!fxen\\DefaultIcon";
  };
  const InstallResult result = InstallShellKeys(registry, kProgram, kMaker);
  EXPECT_FALSE(result.installed);
  ASSERT_EQ(result.errors.size(), 2u);
  // InstallErrorText puts each error's key on one line and "api: message" on the next, with a
  // newline between errors and none at the end.
  EXPECT_EQ(InstallErrorText(result.errors),
            u"HKEY_CLASSES_ROOT\\.fxen\nRegCreateKeyExW: Access is denied.\n"
            u"HKEY_CURRENT_USER\\Software\\Classes\\!fxen\\DefaultIcon\nRegCreateKeyExW: Access is denied.");
  // What the user's classes took before the refusal stays; nothing after it is written.
  EXPECT_EQ(registry.Value(kHkcu, u".fxen"), u"!fxen");
  EXPECT_EQ(registry.Value(kHkcu, u"!fxen"), u"Шифрованый файл ferrox.example");
  EXPECT_FALSE(registry.Exists(kHkcu, u"!fxen\\shell"));
  EXPECT_FALSE(registry.Exists(kHkcu, u"*"));
}

TEST(RemoveShellKeys, DeletesTheFourTreesFromBothPlacesAndLeavesTheRest) {
  FakeRegistry registry;
  for (RegistryRoot root : {kHkcr, kHkcu}) {
    for (const ShellKey& key : ShellKeysToInstall(kProgram, kMaker)) registry.Add(root, key.path, key.value);
    // Subkeys added by something else go too; other verbs and other types stay.
    registry.Add(root, u"!FXEN\\shell\\edit\\command", u"notepad \"%1\"");
    registry.Add(root, u"*\\Shell\\OpenWithCrypt\\DropTarget\\x", u"y");
    registry.Add(root, u"*\\Shell\\OtherVerb\\command", u"other");
    registry.Add(root, u".txt", u"txtfile");
  }
  // Clearing the log leaves only what RemoveShellKeys does.
  registry.ClearLog();
  RemoveShellKeys(registry);
  for (RegistryRoot root : {kHkcr, kHkcu}) {
    // "*" and "*\Shell" are never deleted, so other verbs under them keep working.
    EXPECT_EQ(registry.Keys(root), (Keys{{u"*", u""},
                                         {u"*\\Shell", u""},
                                         {u"*\\Shell\\OtherVerb", u""},
                                         {u"*\\Shell\\OtherVerb\\command", u"other"},
                                         {u".txt", u"txtfile"}}));
  }
  // The user's own keys first: the classes root shows them in front of the machine's.
  EXPECT_EQ(registry.Log(), (std::vector<std::u16string>{
                                u"delete HKCU .fxen", u"delete HKCU !fxen", u"delete HKCU *\\Shell\\OpenWithCrypt",
                                u"delete HKCU *\\Shell\\OpenWithDecrypt", u"delete HKCR .fxen", u"delete HKCR !fxen",
                                u"delete HKCR *\\Shell\\OpenWithCrypt", u"delete HKCR *\\Shell\\OpenWithDecrypt"}));
}

TEST(RemoveShellKeys, PassesOverMissingAndUndeletableKeys) {
  FakeRegistry nothing;
  RemoveShellKeys(nothing);
  EXPECT_TRUE(nothing.Keys(kHkcr).empty());
  EXPECT_TRUE(nothing.Keys(kHkcu).empty());
  // Every delete is still attempted and logged when nothing is there.
  EXPECT_EQ(nothing.Log().size(), 8u);

  FakeRegistry registry;
  for (const ShellKey& key : ShellKeysToInstall(kProgram, kMaker)) registry.Add(kHkcr, key.path, key.value);
  // Refusing "!fxen" leaves its whole tree, DefaultIcon included, while the deletes after it still
  // run.
  registry.refuseDelete = [](RegistryRoot, std::u16string_view path) { return path == u"!fxen"; };
  RemoveShellKeys(registry);
  EXPECT_FALSE(registry.Exists(kHkcr, u".fxen"));
  EXPECT_TRUE(registry.Exists(kHkcr, u"!fxen\\DefaultIcon"));
  EXPECT_FALSE(registry.Exists(kHkcr, u"*\\Shell\\OpenWithCrypt"));
  EXPECT_FALSE(registry.Exists(kHkcr, u"*\\Shell\\OpenWithDecrypt"));
  EXPECT_TRUE(registry.Exists(kHkcr, u"*\\Shell"));
}

}  // namespace
}  // namespace ferrox
