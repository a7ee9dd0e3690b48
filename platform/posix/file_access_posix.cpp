/*
 * Wraps an open POSIX descriptor as an OpenedFile and opens existing files for reading and writing
 * from UTF-16 paths. PosixFileAccess::OpenReadWrite converts the path to UTF-8, opens it with
 * retries on EINTR, and hands the descriptor to WrapOpenedFile. The resulting PosixOpenedFile owns
 * the descriptor and closes it on destruction unless Close already has. Reads and writes go
 * through pread and pwrite at explicit offsets, so they share no file position, and large lengths
 * are split into chunks of at most 1 GiB.
 */
#include "platform/posix/file_access_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "engine/utf8.h"

namespace ferrox::posix {
namespace {

// With a narrower off_t, the casts of offset + done in ReadAt and WriteAt would wrap past 2 GiB;
// the build stops here instead.
static_assert(sizeof(off_t) >= 8, "files over 2 GiB need 64-bit offsets (_FILE_OFFSET_BITS=64)");

// Keeps each call well inside what every system accepts in one go (Linux moves at most
// about 2 GiB per call); the loops below continue past it.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

// True when every byte in [offset, offset + length) has an off_t offset; comparing against max -
// offset avoids overflowing offset + length. For example, offset = max with length 1 is refused,
// while length 0 at max passes.
bool OffsetFits(std::uint64_t offset, std::size_t length) {
  constexpr auto kLargestOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  return offset <= kLargestOffset && length <= kLargestOffset - offset;
}

class PosixOpenedFile : public OpenedFile {
 public:
  explicit PosixOpenedFile(int fd) : fd_(fd) {}
  // A descriptor of -1 marks one that Close has already released, so it is not closed twice.
  ~PosixOpenedFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixOpenedFile(const PosixOpenedFile&) = delete;
  PosixOpenedFile& operator=(const PosixOpenedFile&) = delete;

  std::optional<std::uint64_t> Size() override {
    struct stat status {};
    // A negative st_size is refused rather than cast to a huge unsigned size.
    if (fd_ < 0 || ::fstat(fd_, &status) != 0 || status.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
  }

  // Returns the count read, which is short only when end of file comes first; a failure partway
  // discards what was read and gives nothing.
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) override {
    if (fd_ < 0 || !OffsetFits(offset, length)) return std::nullopt;
    std::size_t done = 0;
    while (done < length) {
      const std::size_t chunk = std::min(length - done, kLargestTransfer);
      const ssize_t got = ::pread(fd_, buffer + done, chunk, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        return std::nullopt;
      }
      if (got == 0) break;  // end of file
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  // True only when all length bytes were written; on failure a leading part may already be in the
  // file.
  bool WriteAt(std::uint64_t offset, const std::uint8_t* buffer, std::size_t length) override {
    if (fd_ < 0 || !OffsetFits(offset, length)) return false;
    std::size_t done = 0;
    while (done < length) {
      const std::size_t chunk = std::min(length - done, kLargestTransfer);
      const ssize_t put = ::pwrite(fd_, buffer + done, chunk, static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (put == 0) return false;  // no progress: the device takes no more
      done += static_cast<std::size_t>(put);
    }
    return true;
  }

  bool Flush() override {
    if (fd_ < 0) return false;
    int result;
    do {
      result = ::fsync(fd_);
    } while (result != 0 && errno == EINTR);
    return result == 0;
  }

  std::optional<FileIdentity> Identity() override {
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0) return std::nullopt;
    FileIdentity identity;
    identity.volume = static_cast<std::uint64_t>(status.st_dev);
    auto inode = static_cast<std::uint64_t>(status.st_ino);
    // Stores the inode low byte first in fileId[0..7], so a 64-bit inode fills all eight bytes.
    for (std::size_t i = 0; i < 8; ++i, inode >>= 8) identity.fileId[i] = static_cast<std::uint8_t>(inode);
    return identity;
  }

  bool Close() override {
    if (fd_ < 0) return false;
    // Not retried on EINTR: on Linux the descriptor is gone either way, and a retry
    // could close a descriptor that another thread has just been given.
    const int result = ::close(fd_);
    // Cleared even when close fails, so later calls see a closed file and the destructor closes
    // nothing.
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<OpenedFile> WrapOpenedFile(int fd) {
  // A negative descriptor, such as a failed open returns, yields no file.
  if (fd < 0) return nullptr;
  return std::make_unique<PosixOpenedFile>(fd);
}

std::unique_ptr<OpenedFile> PosixFileAccess::OpenReadWrite(const std::u16string& path) {
  const std::optional<std::string> name = Utf16ToUtf8(path);
  if (!name) return nullptr;
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of child processes, and O_NOCTTY keeps a terminal from
    // becoming the controlling terminal; without O_CREAT a missing file fails.
    fd = ::open(name->c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return WrapOpenedFile(fd);
}

}  // namespace ferrox::posix
