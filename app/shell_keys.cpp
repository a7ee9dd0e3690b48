/*
 * Builds the eight registry keys of the shell integration, each with its default value, in the
 * order they are written: the extension naming the file type, then the type's description, icon
 * and open command, then the two verbs on every file with their commands. Command quotes the
 * program path and "%1"; Joined concatenates two pieces.
 */
#include "app/shell_keys.h"

#include "app/command_line.h"

namespace ferrox {
namespace {

// "<path>" "%1", with the switch between the two when there is one.
std::u16string Command(std::u16string_view programPath, std::u16string_view switchText) {
  std::u16string command = u"\"";
  command += programPath;
  command += u"\" ";
  // For a program C:\p\f.exe and a switch S this gives "C:\p\f.exe" S "%1". An empty switch leaves
  // a single space before "%1".
  if (!switchText.empty()) {
    command += switchText;
    command += u" ";
  }
  command += u"\"%1\"";
  return command;
}

std::u16string Joined(std::u16string_view a, std::u16string_view b) {
  std::u16string text(a);
  text += b;
  return text;
}

}  // namespace

std::vector<ShellKey> ShellKeysToInstall(std::u16string_view programPath, std::u16string_view makerAddress) {
  // The order matters: the extension and type keys come before their subkeys, and the caller
  // writes them in this sequence.
  return {
      {std::u16string(kFileTypeExtensionKey), std::u16string(kFileTypeKey)},
      {std::u16string(kFileTypeKey), Joined(kFileTypeDescriptionPrefix, makerAddress)},
      {std::u16string(kFileTypeIconKey), Joined(programPath, u", 0")},
      {std::u16string(kFileTypeOpenCommandKey), Command(programPath, u"")},
      {std::u16string(kCryptVerbKey), std::u16string(kCryptVerbText)},
      {std::u16string(kCryptVerbCommandKey), Command(programPath, kSwitchCrypt)},
      {std::u16string(kDecryptVerbKey), std::u16string(kDecryptVerbText)},
      {std::u16string(kDecryptVerbCommandKey), Command(programPath, kSwitchDecrypt)},
  };
}

}  // namespace ferrox
