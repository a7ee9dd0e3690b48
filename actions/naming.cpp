/*
 * Builds and tests the names of encrypted, plain and duplicate files from the one suffix and
 * prefix, working on code units and case-sensitive throughout.
 */
#include "actions/naming.h"

namespace ferrox {

bool CarriesEncryptedSuffix(std::u16string_view path) { return path.ends_with(kEncryptedSuffix); }

bool ContainsEncryptedMarker(std::u16string_view path) {
  return path.find(kEncryptedSuffix) != std::u16string_view::npos;
}

std::u16string EncryptedName(std::u16string_view entry) {
  std::u16string name(entry);
  name += kEncryptedSuffix;
  return name;
}

// Callers check the suffix first; the last five code units are cut whatever they hold.
std::u16string PlainName(std::u16string_view encryptedEntry) {
  return std::u16string(encryptedEntry.substr(0, encryptedEntry.size() - kEncryptedSuffix.size()));
}

// For example, "C:\a\b.txt" gives "C:\a\DECRYPT_b.txt", and "C:b.txt" gives "C:DECRYPT_b.txt".
std::u16string DuplicateName(std::u16string_view plainName, std::u16string_view folderSeparators) {
  const auto separator = plainName.find_last_of(folderSeparators);
  const std::size_t fileStart = separator == std::u16string_view::npos ? 0 : separator + 1;
  std::u16string name(plainName.substr(0, fileStart));
  name += kDuplicatePrefix;
  name += plainName.substr(fileStart);
  return name;
}

}  // namespace ferrox
