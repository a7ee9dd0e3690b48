#pragma once
// A folder of one test's own under the system's temporary folder, with the few file
// calls the Windows tests need; removed with everything in it when the test ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/unique_handle.h"

namespace ferrox::test {

// Removes a folder with everything below it; read-only files too.
inline void RemoveTree(const std::u16string& dir) {
  WIN32_FIND_DATAW found{};
  win32::UniqueFindHandle find(::FindFirstFileW(win32::Wide(dir + u"\\*"), &found));
  if (find) {
    do {
      const std::u16string name = win32::FromWide(found.cFileName, wcslen(found.cFileName));
      if (name == u"." || name == u"..") continue;
      const std::u16string path = dir + u"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        ::SetFileAttributesW(win32::Wide(path), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(win32::Wide(path));
      }
    } while (::FindNextFileW(find.Get(), &found));
  }
  find.Reset();
  ::RemoveDirectoryW(win32::Wide(dir));
}

class TempFolder {
 public:
  // `tag` names the folder together with the process id, so parallel runs keep apart.
  explicit TempFolder(const std::string& tag) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    EXPECT_GT(length, 0u);
    const std::string leaf = "ferrox-" + tag + "-" + std::to_string(::GetCurrentProcessId());
    path_ = win32::FromWide(temp, length) + std::u16string(leaf.begin(), leaf.end());
    RemoveTree(path_);
    EXPECT_TRUE(::CreateDirectoryW(win32::Wide(path_), nullptr));
  }
  ~TempFolder() { RemoveTree(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::u16string& Path() const { return path_; }
  std::u16string Child(const std::u16string& name) const { return path_ + u"\\" + name; }

  // Writes a file of the folder and gives its full path.
  std::u16string Write(const std::u16string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::u16string path = Child(name);
    win32::UniqueHandle file(::CreateFileW(win32::Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    EXPECT_TRUE(file.Valid());
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
    return path;
  }

  static std::vector<std::uint8_t> Read(const std::u16string& path) {
    win32::UniqueHandle file(::CreateFileW(win32::Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(file.Valid());
    LARGE_INTEGER size{};
    ::GetFileSizeEx(file.Get(), &size);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    EXPECT_TRUE(bytes.empty() ||
                ::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr));
    EXPECT_EQ(got, bytes.size());
    return bytes;
  }

 private:
  std::u16string path_;
};

}  // namespace ferrox::test
