#pragma once
// One timed pass of each way of encrypting a cached file (or its bytes), in seconds. Each
// throws std::runtime_error when the work itself fails, so that no figure of a failed
// pass is ever printed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/block_kernels.h"

namespace ferrox::bench {

// TransformFileInPlace, encrypting, through the POSIX file calls, with a window that
// does nothing.
double TimeFileTransform(const std::filesystem::path& file);

// Reads the file and writes the same bytes back, in 1 MiB runs: the file calls of the
// transform without any cipher, on one thread.
double TimeReadAndWriteBack(const std::filesystem::path& file);

// `openssl enc -aes-128-ecb -nopad -K <key> -in file -out output`, as a user would type
// it; the output is checked for its size and removed afterwards (untimed).
double TimeOpensslCommand(const std::filesystem::path& file, const std::filesystem::path& output);

// `fxen encrypt` of the file, the console tool over the transform above, password from
// the environment; the file gets its name back afterwards (untimed).
double TimeFxenCommand(const std::filesystem::path& fxen, const std::filesystem::path& file);

// A fresh age identity written to `identityFile`; gives its public key (the recipient).
std::string MakeAgeRecipient(const std::filesystem::path& identityFile);
// `age -r recipient -o output file`: X25519 to the recipient, ChaCha20-Poly1305 for the
// bytes; the output is checked and removed afterwards (untimed).
double TimeAgeCommand(const std::string& recipient, const std::filesystem::path& file,
                      const std::filesystem::path& output);

// One form of the bulk block operations over bytes in memory, encrypting.
double TimeKernel(const BlockKernel& kernel, std::vector<std::uint8_t>& bytes);

// The former pattern over the first `bytes` of the file: per block two rounds of message
// processing and a progress step, a 16-byte read, the block operation, a seek back and
// a 16-byte write.
double TimeOneBlockPerCall(const std::filesystem::path& file, std::size_t bytes);

// True when an executable of that name is in one of the PATH folders.
bool CommandOnPath(const char* name);

// Reads the whole file into memory.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& file);

}  // namespace ferrox::bench
