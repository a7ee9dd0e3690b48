/*
 * Checks the shell keys the program installs: eight name/value pairs in a fixed order, built from
 * the program path and a name put into the file type's description. It also checks the four keys
 * removed on uninstall. The program path is quoted in every command but never in the icon value.
 */
#include "app/shell_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferrox {
namespace {

TEST(ShellKeys, TheEightKeysInOrderForAPathWithoutBlanks) {
  const std::vector<ShellKey> expected = {
      {u".fxen", u"!fxen"},
      {u"!fxen", u"Шифрованый файл ferrox.example"},
      {u"!fxen\\DefaultIcon", u"C:\\Ferrox\\ferrox.exe, 0"},
      {u"!fxen\\shell\\open\\command", u"\"C:\\Ferrox\\ferrox.exe\" \"%1\""},
      {u"*\\Shell\\OpenWithCrypt", u"Шифровать"},
      {u"*\\Shell\\OpenWithCrypt\\command", u"\"C:\\Ferrox\\ferrox.exe\" /c \"%1\""},
      {u"*\\Shell\\OpenWithDecrypt", u"Расшифровать"},
      {u"*\\Shell\\OpenWithDecrypt\\command", u"\"C:\\Ferrox\\ferrox.exe\" /d \"%1\""},
  };
  EXPECT_EQ(ShellKeysToInstall(u"C:\\Ferrox\\ferrox.exe", u"ferrox.example"), expected);
}

// Commands quote the path whether or not it has blanks, and the icon value is the bare path
// followed by ", 0".
TEST(ShellKeys, APathWithBlanksIsQuotedInTheCommandsButNotInTheIcon) {
  const std::u16string path = u"C:\\Program Files (x86)\\Моя программа\\ferrox.exe";
  const std::vector<ShellKey> expected = {
      {u".fxen", u"!fxen"},
      {u"!fxen", u"Шифрованый файл example.org"},
      {u"!fxen\\DefaultIcon", path + u", 0"},
      {u"!fxen\\shell\\open\\command", u"\"" + path + u"\" \"%1\""},
      {u"*\\Shell\\OpenWithCrypt", u"Шифровать"},
      {u"*\\Shell\\OpenWithCrypt\\command", u"\"" + path + u"\" /c \"%1\""},
      {u"*\\Shell\\OpenWithDecrypt", u"Расшифровать"},
      {u"*\\Shell\\OpenWithDecrypt\\command", u"\"" + path + u"\" /d \"%1\""},
  };
  EXPECT_EQ(ShellKeysToInstall(path, u"example.org"), expected);
  // The fixed texts are exactly as long as they must be (odd spellings included).
  EXPECT_EQ(kFileTypeDescriptionPrefix.size(), 16u);
  // The open command adds 7 code units to the path: two quotes, a space and the quoted "%1". Crypt
  // and Decrypt add 10, because " /c " or " /d " takes four units where the open command has one
  // space.
  EXPECT_EQ(expected[3].value.size(), path.size() + 7);
  EXPECT_EQ(expected[5].value.size(), path.size() + 10);
}

// Removal names only the four top-level keys, in this order.
TEST(ShellKeys, RemovalDeletesFourKeysInOrder) {
  EXPECT_EQ(kShellKeysToRemove,
            (std::array<std::u16string_view, 4>{u".fxen", u"!fxen", u"*\\Shell\\OpenWithCrypt",
                                                u"*\\Shell\\OpenWithDecrypt"}));
}

}  // namespace
}  // namespace ferrox
