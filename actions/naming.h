#pragma once
// The file naming rules: the encrypted-file suffix and the names built on it.
#include <string>
#include <string_view>

namespace ferrox {

inline constexpr std::u16string_view kEncryptedSuffix = u".fxen";
inline constexpr std::u16string_view kDuplicatePrefix = u"DECRYPT_";
// What ends the folder part of a path for the desktop program: "\" and ":", not "/".
inline constexpr std::u16string_view kWindowsFolderSeparators = u"\\:";

// The last five code units are exactly ".fxen" (case-sensitive).
bool CarriesEncryptedSuffix(std::u16string_view path);
// ".fxen" stands anywhere in the path (case-sensitive); the test of dropped files.
bool ContainsEncryptedMarker(std::u16string_view path);

// The entry with ".fxen" appended, also when it carries the suffix already.
std::u16string EncryptedName(std::u16string_view entry);
// An entry that carries the suffix, without its last five code units.
std::u16string PlainName(std::u16string_view encryptedEntry);
// "DECRYPT_" inserted after the last folder separator of the plain name (at its start
// when it has none); by default "\" and ":" count and a forward slash does not.
std::u16string DuplicateName(std::u16string_view plainName,
                             std::u16string_view folderSeparators = kWindowsFolderSeparators);

}  // namespace ferrox
