#pragma once
// The file calls the in-place transform makes: open for reading and writing (sharing
// read and write with other programs), 64-bit size, positional read and write, flush to
// the disk, the file's identity, close.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ferrox {

// What tells one file from every other on the machine, whatever its name: the volume it
// lies on and its number within that volume. It stays the same across renames and moves
// within the volume, and changes when the file is replaced by a copy.
// On Windows: the volume serial number and the file ID of GetFileInformationByHandle
// (the 64-bit index in the low eight bytes) or of FILE_ID_INFO (all sixteen); one build
// uses one form throughout. On POSIX: st_dev and st_ino, st_ino in the low eight bytes.
// Byte order of `fileId`: little-endian.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::array<std::uint8_t, 16> fileId{};

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class OpenedFile {
 public:
  // Closes the file when Close() has not been called, without reporting.
  virtual ~OpenedFile() = default;
  virtual std::optional<std::uint64_t> Size() = 0;
  // Reads up to `length` bytes at `offset`. Gives the count read (less than `length`
  // at the end of the file), or nothing when the read failed.
  virtual std::optional<std::size_t> ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) = 0;
  // True when all `length` bytes were written at `offset`.
  virtual bool WriteAt(std::uint64_t offset, const std::uint8_t* buffer, std::size_t length) = 0;
  // Returns once everything written through this handle is on the disk itself (the
  // system's cache and the drive's cache flushed: FlushFileBuffers, fsync); false when
  // the system reports a failure. What was written before a successful Flush survives a
  // power cut; what was written after it may survive in part, in any order.
  virtual bool Flush() = 0;
  // The file's identity; nothing when the system will not tell it.
  virtual std::optional<FileIdentity> Identity() = 0;
  // Closes the file once; false when the system reports a failure.
  virtual bool Close() = 0;
};

class FileAccess {
 public:
  virtual ~FileAccess() = default;
  // Opens an existing file for reading and writing; nullptr when that fails.
  virtual std::unique_ptr<OpenedFile> OpenReadWrite(const std::u16string& path) = 0;
};

}  // namespace ferrox
