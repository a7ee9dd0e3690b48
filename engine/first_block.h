#pragma once
// A look at what decrypting a file would give, before anything is written: its first
// block, decrypted in memory with the keys the transform would use.
#include <cstdint>
#include <span>
#include <string>

#include "engine/file_access.h"
#include "engine/rc6.h"
#include "engine/transform_host.h"

namespace ferrox {

// Opens the file, reads its first 16 bytes into `block`, derives the keys from the
// password field and decrypts the block in place; the file is closed unwritten. False
// when the file cannot be opened or holds no whole block; `block` is then all zero.
// The caller wipes `block` when done with it: it may hold the start of the plain text.
bool DecryptFirstBlock(const std::u16string& path, TransformHost& host, FileAccess& files,
                       std::span<std::uint8_t, kBlockSize> block);

}  // namespace ferrox
