// Installing and removing the shell integration through the real program, read back
// from the registry of the test prefix. Every test leaves the four keys removed.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace ferrox::e2e {
namespace {

const std::wstring kClassesSubkey = L"Software\\Classes\\";
const std::vector<std::wstring> kRemovedKeys = {L".fxen", L"!fxen", L"*\\Shell\\OpenWithCrypt",
                                                L"*\\Shell\\OpenWithDecrypt"};

// The eight keys and values for a program at `exe`.
std::vector<std::pair<std::wstring, std::wstring>> ExpectedKeys(const std::wstring& exe) {
  return {
      {L".fxen", L"!fxen"},
      {L"!fxen", L"Шифрованый файл ferrox.example"},
      {L"!fxen\\DefaultIcon", exe + L", 0"},
      {L"!fxen\\shell\\open\\command", L"\"" + exe + L"\" \"%1\""},
      {L"*\\Shell\\OpenWithCrypt", L"Шифровать"},
      {L"*\\Shell\\OpenWithCrypt\\command", L"\"" + exe + L"\" /c \"%1\""},
      {L"*\\Shell\\OpenWithDecrypt", L"Расшифровать"},
      {L"*\\Shell\\OpenWithDecrypt\\command", L"\"" + exe + L"\" /d \"%1\""},
  };
}

void ExpectInstalled(HKEY root, const std::wstring& prefix, const std::wstring& exe) {
  for (const auto& [key, value] : ExpectedKeys(exe)) EXPECT_EQ(DefaultValue(root, prefix + key), value) << "key " << testing::PrintToString(key);
}

void ExpectNoneOfTheKeys(HKEY root, const std::wstring& prefix) {
  for (const std::wstring& key : kRemovedKeys) EXPECT_FALSE(KeyExists(root, prefix + key)) << testing::PrintToString(key);
}

std::vector<std::wstring> DumpInstalled() {
  std::vector<std::wstring> lines;
  for (const std::wstring& key : kRemovedKeys) {
    const auto tree = DumpTree(HKEY_CLASSES_ROOT, key);
    lines.insert(lines.end(), tree.begin(), tree.end());
  }
  return lines;
}

// Runs ferrox.exe without arguments: the confirmation, with the application title as
// caption, then the end with exit code 0; the main window never shows.
void InstallWith(const std::wstring& exe) {
  FerroxProcess ferrox(L"", exe);
  HWND box = ferrox.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"Программа установлена!");
  EXPECT_EQ(WindowText(box), L"Прграмма для шифрования файлов от ferrox.example");
  EXPECT_EQ(VisibleMainWindowOf(ferrox.Id()), nullptr);
  CloseMessageBox(box);
  const FerroxProcess::Ending ending = ferrox.WatchUntilExit();
  EXPECT_EQ(ending.exitCode, 0u);
  EXPECT_FALSE(ending.windowShown);
}

void RemoveWith(const std::wstring& arguments) {
  FerroxProcess ferrox(arguments);
  const FerroxProcess::Ending ending = ferrox.WatchUntilExit();
  EXPECT_EQ(ending.exitCode, 0u);
  EXPECT_FALSE(ending.windowShown);
  EXPECT_FALSE(ending.messageBoxShown);
}

class Registration : public testing::Test {
 protected:
  void SetUp() override {
    hadShell_ = KeyExists(HKEY_CLASSES_ROOT, L"*\\Shell");
    hadUserStar_ = KeyExists(HKEY_CURRENT_USER, kClassesSubkey + L"*");
    Clean();
  }
  void TearDown() override {
    Clean();
    if (!hadShell_) DeleteKeyTree(HKEY_CLASSES_ROOT, L"*\\Shell");
    if (!hadUserStar_) DeleteKeyTree(HKEY_CURRENT_USER, kClassesSubkey + L"*");
  }
  static void Clean() {
    for (const std::wstring& key : kRemovedKeys) {
      DeleteKeyTree(HKEY_CURRENT_USER, kClassesSubkey + key);
      DeleteKeyTree(HKEY_CLASSES_ROOT, key);
    }
    DeleteKeyTree(HKEY_CLASSES_ROOT, L"*\\Shell\\FerroxE2EOtherVerb");
  }

  bool hadShell_ = false;
  bool hadUserStar_ = false;
};

TEST_F(Registration, InstallWritesTheEightValuesAndAgainFromAnotherFolderOnlyMovesThePath) {
  ASSERT_NO_FATAL_FAILURE(InstallWith(FerroxExe()));
  ExpectInstalled(HKEY_CLASSES_ROOT, L"", FerroxExe());
  const std::vector<std::wstring> first = DumpInstalled();
  // The eight keys and the two inner keys of the open command.
  ASSERT_EQ(first.size(), 10u);

  TempFolder folder;
  const std::wstring blanks = folder / L"Папка с пробелами";
  ASSERT_TRUE(::CreateDirectoryW(blanks.c_str(), nullptr));
  const std::wstring copy = blanks + L"\\ferrox.exe";
  ASSERT_TRUE(::CopyFileW(FerroxExe().c_str(), copy.c_str(), FALSE));
  ASSERT_NO_FATAL_FAILURE(InstallWith(copy));
  ExpectInstalled(HKEY_CLASSES_ROOT, L"", copy);
  const std::vector<std::wstring> moved = DumpInstalled();
  ASSERT_EQ(moved.size(), first.size());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < first.size(); ++i) changed += first[i] != moved[i];
  EXPECT_EQ(changed, 4u) << "the icon and the three commands";

  // Installing again writes the same values over the old ones and creates nothing new.
  ASSERT_NO_FATAL_FAILURE(InstallWith(FerroxExe()));
  EXPECT_EQ(DumpInstalled(), first);
  ExpectNoneOfTheKeys(HKEY_CURRENT_USER, kClassesSubkey);
}

TEST_F(Registration, RemovalDeletesTheFourTreesFromBothPlacesAndLeavesOtherVerbs) {
  ASSERT_NO_FATAL_FAILURE(InstallWith(FerroxExe()));
  SetDefaultValue(HKEY_CLASSES_ROOT, L"!fxen\\shell\\edit\\command", L"added by another program");
  SetDefaultValue(HKEY_CLASSES_ROOT, L"*\\Shell\\OpenWithCrypt\\extra\\deeper", L"x");
  SetDefaultValue(HKEY_CLASSES_ROOT, L"*\\Shell\\FerroxE2EOtherVerb\\command", L"keep");
  SetDefaultValue(HKEY_CURRENT_USER, kClassesSubkey + L"!fxen\\shell\\open\\command", L"user's copy");
  SetDefaultValue(HKEY_CURRENT_USER, kClassesSubkey + L"*\\Shell\\OpenWithDecrypt\\command", L"user's copy");

  ASSERT_NO_FATAL_FAILURE(RemoveWith(L"/u anything after it"));
  ExpectNoneOfTheKeys(HKEY_CLASSES_ROOT, L"");
  ExpectNoneOfTheKeys(HKEY_CURRENT_USER, kClassesSubkey);
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"*\\Shell"));
  EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, L"*\\Shell\\FerroxE2EOtherVerb\\command"), L"keep");
}

TEST_F(Registration, RemovalWithNothingInstalledChangesNothing) {
  SetDefaultValue(HKEY_CLASSES_ROOT, L"*\\Shell\\FerroxE2EOtherVerb\\command", L"keep");
  const std::vector<std::wstring> before = DumpTree(HKEY_CLASSES_ROOT, L"*\\Shell");
  ASSERT_NO_FATAL_FAILURE(RemoveWith(L"/u"));
  EXPECT_EQ(DumpTree(HKEY_CLASSES_ROOT, L"*\\Shell"), before);
  ExpectNoneOfTheKeys(HKEY_CLASSES_ROOT, L"");
}

TEST_F(Registration, InstallAndRemoveRunTheirOwnModeWhileAnotherInstanceIsOpen) {
  FerroxProcess running(L"/c C:\\first.txt");
  HWND window = running.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(InstallWith(FerroxExe()));
  ExpectInstalled(HKEY_CLASSES_ROOT, L"", FerroxExe());
  ASSERT_NO_FATAL_FAILURE(RemoveWith(L"/u"));
  ExpectNoneOfTheKeys(HKEY_CLASSES_ROOT, L"");
  EXPECT_EQ(ListEntries(window), std::vector<std::wstring>{L"C:\\first.txt"});
  CloseMainWindow(window);
  EXPECT_EQ(running.WaitForExit(), 0u);
}

// Makes a place refuse the installation the way the classes root refuses a user without
// administrator rights: ".fxen" is put there beforehand with writing its value and
// creating keys below it denied to everyone, so that opening it with full access fails
// with "access denied". (A Wine prefix does not refuse whole roots to its user, who is an
// administrator; a denying ACL on the key itself it does honour.)
class LockedFileTypeKey {
 public:
  // `classes` is HKEY_LOCAL_MACHINE (the machine's part of the classes root) or
  // HKEY_CURRENT_USER (the user's part).
  explicit LockedFileTypeKey(HKEY classes) : classes_(classes) {
    PSECURITY_DESCRIPTOR refusing = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x6;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1,
                                                                &refusing, nullptr)) {
      return;
    }
    // Wine takes no security from the creation call, only from setting it afterwards.
    HKEY key = nullptr;
    if (::RegCreateKeyExW(classes_, kKey, 0, nullptr, 0, WRITE_DAC, nullptr, &key, nullptr) == ERROR_SUCCESS) {
      created_ = true;
      ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, refusing);
      ::RegCloseKey(key);
    }
    ::LocalFree(refusing);
  }
  ~LockedFileTypeKey() {
    if (!created_) return;
    HKEY key = nullptr;
    PSECURITY_DESCRIPTOR open = nullptr;
    if (::RegOpenKeyExW(classes_, kKey, 0, WRITE_DAC, &key) == ERROR_SUCCESS &&
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;KA;;;WD)", SDDL_REVISION_1, &open, nullptr)) {
      ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, open);
      ::LocalFree(open);
    }
    if (key != nullptr) ::RegCloseKey(key);
    ::RegDeleteTreeW(classes_, kKey);
  }
  // Whether the key now refuses to be opened for writing, also through `view`.
  bool Refuses(HKEY view, const std::wstring& key) const {
    if (!created_) return false;
    HKEY probe = nullptr;
    const LSTATUS status =
        ::RegCreateKeyExW(view, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &probe, nullptr);
    if (status == ERROR_SUCCESS) ::RegCloseKey(probe);
    return status == ERROR_ACCESS_DENIED;
  }

 private:
  static constexpr const wchar_t* kKey = L"Software\\Classes\\.fxen";
  HKEY classes_;
  bool created_ = false;
};

TEST_F(Registration, WhenTheClassesRootRefusesTheKeysGoToTheUsersClasses) {
  {
    LockedFileTypeKey refused(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(refused.Refuses(HKEY_CLASSES_ROOT, L".fxen"));
    ASSERT_NO_FATAL_FAILURE(InstallWith(FerroxExe()));
    ExpectInstalled(HKEY_CURRENT_USER, kClassesSubkey, FerroxExe());
    // Nothing was written past the refusal at the first key.
    EXPECT_EQ(DefaultValue(HKEY_LOCAL_MACHINE, kClassesSubkey + L".fxen"), std::nullopt);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kClassesSubkey + L"!fxen"));
  }
  ASSERT_NO_FATAL_FAILURE(RemoveWith(L"/u"));
  ExpectNoneOfTheKeys(HKEY_CURRENT_USER, kClassesSubkey);
}

TEST_F(Registration, WhenBothPlacesRefuseTheErrorIsShownAndTheWindowOpensEmpty) {
  LockedFileTypeKey machine(HKEY_LOCAL_MACHINE);
  LockedFileTypeKey user(HKEY_CURRENT_USER);
  ASSERT_TRUE(machine.Refuses(HKEY_CLASSES_ROOT, L".fxen"));
  ASSERT_TRUE(user.Refuses(HKEY_CURRENT_USER, kClassesSubkey + L".fxen"));

  FerroxProcess ferrox(L"");
  HWND box = ferrox.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  const std::wstring text = MessageBoxText(box);
  EXPECT_NE(text.find(L"HKEY_CLASSES_ROOT\\.fxen"), std::wstring::npos) << testing::PrintToString(text);
  EXPECT_NE(text.find(L"HKEY_CURRENT_USER\\Software\\Classes\\.fxen"), std::wstring::npos);
  EXPECT_NE(text.find(L"RegCreateKeyExW: "), std::wstring::npos);
  EXPECT_EQ(WindowText(box), L"Прграмма для шифрования файлов от ferrox.example");
  EXPECT_EQ(VisibleMainWindowOf(ferrox.Id()), nullptr) << "the error comes before the window";
  CloseMessageBox(box);

  HWND window = ferrox.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(ListEntries(window).empty());
  EXPECT_EQ(Buttons(window), (ButtonStates{true, true, false}));
  CloseMainWindow(window);
  EXPECT_EQ(ferrox.WaitForExit(), 0u);
}

}  // namespace
}  // namespace ferrox::e2e
