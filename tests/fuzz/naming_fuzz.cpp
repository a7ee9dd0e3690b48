// The file naming rules over any list entry: a path from the command line, a drop or a
// hand-off can hold any code units.
#include <cstddef>
#include <cstdint>
#include <string>

#include "actions/naming.h"
#include "tests/fuzz/fuzz_support.h"

namespace ferrox::fuzz {
namespace {

void CheckEncryptedName(const std::u16string& entry) {
  const std::u16string encrypted = EncryptedName(entry);
  Require(encrypted.size() == entry.size() + 5, "the encrypted name is five code units longer");
  Require(CarriesEncryptedSuffix(encrypted), "the encrypted name carries the suffix");
  Require(ContainsEncryptedMarker(encrypted), "the encrypted name contains the marker");
  Require(PlainName(encrypted) == entry, "the plain name of the encrypted name is the entry");
}

void CheckPlainName(const std::u16string& entry) {
  const bool carries = entry.size() >= 5 && entry.compare(entry.size() - 5, 5, u".fxen") == 0;
  Require(CarriesEncryptedSuffix(entry) == carries, "the suffix is exactly the last five code units");
  Require(!carries || ContainsEncryptedMarker(entry), "a path with the suffix contains the marker");
  Require(ContainsEncryptedMarker(entry) == (entry.find(u".fxen") != std::u16string::npos),
          "the marker is \".fxen\" anywhere");
  if (carries) Require(EncryptedName(PlainName(entry)) == entry, "the encrypted name of the plain name is the entry");
}

void CheckDuplicateName(const std::u16string& plain) {
  const std::u16string duplicate = DuplicateName(plain);
  const std::size_t separator = plain.find_last_of(u"\\:");
  const std::size_t at = separator == std::u16string::npos ? 0 : separator + 1;
  Require(duplicate.size() == plain.size() + 8, "the duplicate name is eight code units longer");
  Require(duplicate.compare(at, 8, u"DECRYPT_") == 0, "the prefix starts the file's own name");
  Require(duplicate.substr(0, at) + duplicate.substr(at + 8) == plain, "without the prefix it is the plain name");
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ferrox::fuzz::FuzzInput input(data, size);
  const std::u16string entry = input.RestAsText();
  ferrox::fuzz::CheckEncryptedName(entry);
  ferrox::fuzz::CheckPlainName(entry);
  ferrox::fuzz::CheckDuplicateName(entry);
  return 0;
}
