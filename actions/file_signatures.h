#pragma once
// File types whose files always begin with a fixed signature, by the extension of the
// file's name. Only signatures that every file of the type carries at a fixed place
// within the first 16 bytes are listed, so that a decrypted first block that lacks
// its type's signature points to a wrong password rather than to an unusual file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/rc6.h"

namespace ferrox {

struct FileSignature {
  // Lower-case extensions without the full stop.
  std::span<const std::u16string_view> extensions;
  std::size_t offset;
  // Any one of these at `offset` is the signature; bytes written as they stand in the file.
  std::span<const std::string_view> forms;
};

std::span<const FileSignature> KnownFileSignatures();

// The last extension of the file part of `name` (after the last "\", "/" or ":"),
// without its full stop; empty when the file part has none.
std::u16string_view LastExtension(std::u16string_view name);

// The signature of files named like `name` (extension compared without regard to the
// case of Latin letters); null when the type has none listed.
const FileSignature* SignatureForName(std::u16string_view name);

// One of the signature's forms stands at its offset in the block.
bool BlockCarriesSignature(const FileSignature& signature, std::span<const std::uint8_t, kBlockSize> block);

}  // namespace ferrox
