#pragma once
// The shell integration as data: the keys written under the classes root, each with its
// default string value, in the order they are written; and the keys removal deletes.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ferrox {

struct ShellKey {
  std::u16string path;   // below the classes root
  std::u16string value;  // the key's default value, REG_SZ

  bool operator==(const ShellKey&) const = default;
};

inline constexpr std::u16string_view kFileTypeExtensionKey = u".fxen";
inline constexpr std::u16string_view kFileTypeKey = u"!fxen";
inline constexpr std::u16string_view kFileTypeIconKey = u"!fxen\\DefaultIcon";
inline constexpr std::u16string_view kFileTypeOpenCommandKey = u"!fxen\\shell\\open\\command";
inline constexpr std::u16string_view kCryptVerbKey = u"*\\Shell\\OpenWithCrypt";
inline constexpr std::u16string_view kCryptVerbCommandKey = u"*\\Shell\\OpenWithCrypt\\command";
inline constexpr std::u16string_view kDecryptVerbKey = u"*\\Shell\\OpenWithDecrypt";
inline constexpr std::u16string_view kDecryptVerbCommandKey = u"*\\Shell\\OpenWithDecrypt\\command";

inline constexpr std::u16string_view kFileTypeDescriptionPrefix = u"Шифрованый файл ";
inline constexpr std::u16string_view kCryptVerbText = u"Шифровать";
inline constexpr std::u16string_view kDecryptVerbText = u"Расшифровать";

// The eight keys for a program at `programPath` (written unchanged, never quoted in the
// icon value) and a file-type description ending in `makerAddress`.
std::vector<ShellKey> ShellKeysToInstall(std::u16string_view programPath, std::u16string_view makerAddress);

// Deleted in this order, each with everything below it; "*" and "*\Shell" stay.
inline constexpr std::array<std::u16string_view, 4> kShellKeysToRemove = {
    kFileTypeExtensionKey, kFileTypeKey, kCryptVerbKey, kDecryptVerbKey};

}  // namespace ferrox
