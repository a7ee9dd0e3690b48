#pragma once
// The file calls the in-place transform makes: open for reading and writing (sharing
// read and write with other programs), 64-bit size, positional read and write, close.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ferrox {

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
