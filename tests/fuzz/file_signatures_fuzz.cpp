// The wrong-password guard's reading of a listed name and a decrypted first block: any
// name, any sixteen bytes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "actions/file_signatures.h"
#include "tests/fuzz/fuzz_support.h"

namespace ferrox::fuzz {
namespace {

// Only A to Z and a to z are mapped, each by 32; every other code unit, accented letters included,
// stays as it is, so the checks below fold case the same way in both directions.
char16_t LowerLatin(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
char16_t UpperLatin(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Works out the extension without the parser and compares the two.
void CheckName(const std::u16string& name) {
  const std::u16string_view extension = LastExtension(name);
  Require(std::u16string_view(name).ends_with(extension), "the extension ends the name");
  Require(extension.find_first_of(u".\\/:") == std::u16string_view::npos, "the extension holds no stop or separator");
  // The file part starts after the last backslash, slash or colon. For "a.b\\c", fileStart is 4
  // and the stop is at 1, before it, so "c" has no extension.
  const std::size_t fileStart = name.find_last_of(u"\\/:") == std::u16string::npos ? 0 : name.find_last_of(u"\\/:") + 1;
  const std::size_t stop = name.find_last_of(u'.');
  const bool hasStop = stop != std::u16string::npos && stop >= fileStart;
  Require(extension.size() == (hasStop ? name.size() - stop - 1 : 0), "the extension follows the file part's last stop");

  std::u16string lower(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerLatin);
  // If an extension were listed under two signatures, the last one in the list would win, because
  // the loop keeps overwriting listed.
  const FileSignature* listed = nullptr;
  for (const FileSignature& signature : KnownFileSignatures()) {
    if (std::find(signature.extensions.begin(), signature.extensions.end(), lower) != signature.extensions.end()) {
      listed = &signature;
    }
  }
  Require(SignatureForName(name) == listed, "the signature is that of the listed extension, whatever its case");
  // The whole name is upper-cased, the folder part included, and the result must not change.
  std::u16string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperLatin);
  Require(SignatureForName(upper) == listed, "capital letters name the same type");
}

// Each signature is checked both ways. The block's own bytes must decide the answer, and a copy
// with any one form written at the offset must be accepted, whatever the other bytes hold.
void CheckBlock(const std::array<std::uint8_t, kBlockSize>& block) {
  for (const FileSignature& signature : KnownFileSignatures()) {
    bool carries = false;
    for (const std::string_view form : signature.forms) {
      // This must hold before the memcmp and memcpy below, which touch bytes from offset to offset
      // plus the form's size.
      Require(signature.offset + form.size() <= kBlockSize, "every signature lies within the first block");
      carries |= std::memcmp(block.data() + signature.offset, form.data(), form.size()) == 0;
      std::array<std::uint8_t, kBlockSize> marked = block;
      std::memcpy(marked.data() + signature.offset, form.data(), form.size());
      Require(BlockCarriesSignature(signature, marked), "a block with a form at its place carries the signature");
    }
    Require(BlockCarriesSignature(signature, block) == carries,
            "a block carries a signature exactly when a form stands at its place");
  }
}

}  // namespace
}  // namespace ferrox::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ferrox::fuzz::FuzzInput input(data, size);
  // The first kBlockSize input bytes fill the block, with zeros once the input runs out; whatever
  // is left becomes the name, as UTF-16 text.
  std::array<std::uint8_t, ferrox::kBlockSize> block{};
  for (std::uint8_t& b : block) b = input.Byte();
  ferrox::fuzz::CheckBlock(block);
  ferrox::fuzz::CheckName(input.RestAsText());
  return 0;
}
