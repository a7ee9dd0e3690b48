#include "platform/win32/file_access_win32.h"

#include <algorithm>

#include "platform/win32/long_path_win32.h"
#include "platform/win32/unique_handle.h"

namespace ferrox::win32 {
namespace {

// ReadFile and WriteFile count in DWORDs; larger transfers go in pieces of this size.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

// The offset of a positional transfer. On a handle opened without FILE_FLAG_OVERLAPPED
// the call still completes before it returns; the structure only says where.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

class Win32OpenedFile : public OpenedFile {
 public:
  explicit Win32OpenedFile(UniqueHandle handle) : handle_(std::move(handle)) {}

  std::optional<std::uint64_t> Size() override {
    LARGE_INTEGER size{};
    if (!handle_ || !::GetFileSizeEx(handle_.Get(), &size) || size.QuadPart < 0) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) override {
    if (!handle_) return std::nullopt;
    std::size_t done = 0;
    while (done < length) {
      const auto chunk = static_cast<DWORD>(std::min(length - done, kLargestTransfer));
      OVERLAPPED where = At(offset + done);
      DWORD got = 0;
      if (!::ReadFile(handle_.Get(), buffer + done, chunk, &got, &where)) {
        // A positional read that starts at or past the end fails with this code
        // instead of giving zero bytes.
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        return std::nullopt;
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  bool WriteAt(std::uint64_t offset, const std::uint8_t* buffer, std::size_t length) override {
    if (!handle_) return false;
    std::size_t done = 0;
    while (done < length) {
      const auto chunk = static_cast<DWORD>(std::min(length - done, kLargestTransfer));
      OVERLAPPED where = At(offset + done);
      DWORD put = 0;
      if (!::WriteFile(handle_.Get(), buffer + done, chunk, &put, &where) || put == 0) return false;
      done += put;
    }
    return true;
  }

  bool Flush() override { return handle_ && ::FlushFileBuffers(handle_.Get()) != FALSE; }

  std::optional<FileIdentity> Identity() override {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!handle_ || !::GetFileInformationByHandle(handle_.Get(), &information)) return std::nullopt;
    FileIdentity identity;
    identity.volume = information.dwVolumeSerialNumber;
    std::uint64_t index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    for (std::size_t i = 0; i < 8; ++i, index >>= 8) identity.fileId[i] = static_cast<std::uint8_t>(index);
    return identity;
  }

  bool Close() override {
    if (!handle_) return false;
    return ::CloseHandle(handle_.Release()) != FALSE;
  }

 private:
  UniqueHandle handle_;
};

}  // namespace

std::unique_ptr<OpenedFile> WrapOpenedFile(UniqueHandle handle) {
  if (!handle) return nullptr;
  return std::make_unique<Win32OpenedFile>(std::move(handle));
}

std::unique_ptr<OpenedFile> Win32FileAccess::OpenReadWrite(const std::u16string& path) {
  // The system reads the name up to its first NUL, which would name another file.
  if (path.find(u'\0') != std::u16string::npos) return nullptr;
  UniqueHandle handle(::CreateFileW(Wide(FileCallPath(path)), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  return WrapOpenedFile(std::move(handle));
}

}  // namespace ferrox::win32
